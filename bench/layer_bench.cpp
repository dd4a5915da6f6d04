// The drawing layer on a shown window: filling a list view and showing it,
// many invalidations of one view in one turn, and a drag loop that moves a
// box of a 40-view window every 25 ms. Runs on whatever display Qt is given
// (QT_QPA_PLATFORM=offscreen, or DISPLAY of an X server such as Xvfb).
//
//   layer_bench [--items N] [--invalidations N] [--drag-seconds S] [--quick]
//
// Prints one line per measurement; --quick runs small sizes to keep it working.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/support/OS.h"

namespace {

double WallMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double CpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A view that counts its Draw calls and draws what a card cell draws: a
// filled face, a frame and a line of text.
class Cell : public BView
{
  public:
    Cell(BRect frame, const char* label)
        : BView(frame, label, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW), fLabel(label)
    {
    }
    void Draw(BRect) override
    {
        draws++;
        BRect b = Bounds();
        SetHighColor(230, 230, 210);
        FillRect(b);
        SetHighColor(96, 96, 96);
        StrokeRect(b);
        SetHighColor(0, 0, 0);
        DrawString(fLabel.c_str(), BPoint(4, b.bottom - 5));
    }
    int draws = 0;

  private:
    std::string fLabel;
};

BWindow* ShownWindow(BRect frame, const char* title)
{
    auto* window = new BWindow(frame, title, B_TITLED_WINDOW, 0);
    window->Show();
    process_pending_messages(50000);
    return window;
}

void Close(BWindow* window)
{
    window->Lock();
    window->Quit();
    process_pending_messages(20000);
}

void ListFill(int items)
{
    BWindow* window = ShownWindow(BRect(100, 100, 499, 399), "list");
    auto* list = new BListView(BRect(0, 0, 380, 299), "list");
    window->AddChild(new BScrollView("scroll", list, B_FOLLOW_ALL, 0, false, true));
    window->Sync();
    process_pending_messages(20000);
    char text[80];
    double wall = WallMs(), cpu = CpuMs();
    for (int i = 0; i < items; i++) {
        snprintf(text, sizeof text, "Card %d: Walnut, Oslo, 12 Elm Street", i);
        list->AddItem(new BStringItem(text));
    }
    double added = WallMs() - wall;
    window->Sync();
    double wallUsed = WallMs() - wall, cpuUsed = CpuMs() - cpu;
    printf("list fill: %d items and one redraw: %.1f ms wall (%.1f adding, %.1f the redraw), "
           "%.1f ms CPU (%.2f us per item)\n",
           items, wallUsed, added, wallUsed - added, cpuUsed, wallUsed * 1000 / items);
    for (int i = list->CountItems(); i-- > 0;)
        delete list->RemoveItem(i);
    Close(window);
}

void Invalidations(int count)
{
    BWindow* window = ShownWindow(BRect(100, 100, 399, 299), "invalidate");
    auto* cell = new Cell(BRect(10, 10, 209, 39), "invalidated");
    window->AddChild(cell);
    window->Sync();
    process_pending_messages(20000);
    int before = cell->draws;
    double wall = WallMs();
    for (int i = 0; i < count; i++)
        cell->Invalidate();
    double calls = WallMs() - wall;
    // The turn ends: what was invalidated is drawn and shown.
    process_pending_messages();
    window->Sync();
    double all = WallMs() - wall;
    printf("invalidate: %d calls in one turn: %d Draw, %.2f ms for the calls, %.2f ms with the "
           "redraw\n",
           count, cell->draws - before, calls, all);
    Close(window);
}

// The card editor's loop: while the button is held the pointer is read, the
// box moved, its bounds stroked, the drawing flushed and the loop pauses
// for 25 ms.
void Drag(double seconds)
{
    BWindow* window = ShownWindow(BRect(100, 100, 739, 579), "drag");
    Cell* cells[40];
    char label[32];
    for (int i = 0; i < 40; i++) {
        snprintf(label, sizeof label, "Field %d", i);
        float x = float(10 + (i % 5) * 125), y = float(10 + (i / 5) * 55);
        cells[i] = new Cell(BRect(x, y, x + 110, y + 40), label);
        window->AddChild(cells[i]);
    }
    window->Sync();
    process_pending_messages(50000);
    Cell* box = cells[12];
    BPoint start = box->Frame().LeftTop();
    int steps = 0;
    double wall = WallMs(), cpu = CpuMs();
    while (WallMs() - wall < seconds * 1000) {
        BPoint where;
        uint32 buttons;
        box->GetMouse(&where, &buttons, true);
        float dx = float((steps % 40) < 20 ? steps % 20 : 20 - steps % 20) * 3;
        box->MoveTo(start.x + dx, start.y + dx / 3);
        box->SetHighColor(255, 0, 0);
        box->StrokeRect(box->Bounds());
        box->Invalidate();
        window->Sync();
        steps++;
        snooze(25000);
    }
    double wallUsed = WallMs() - wall, cpuUsed = CpuMs() - cpu;
    printf("drag: %d steps of a box in a 40-view window over %.2f s: %.1f%% of a core "
           "(%.2f ms CPU per step)\n",
           steps, wallUsed / 1000, 100 * cpuUsed / wallUsed, cpuUsed / steps);
    Close(window);
}

} // namespace

int main(int argc, char** argv)
{
    int items = 10000, invalidations = 1000;
    double dragSeconds = 3;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--items") == 0 && i + 1 < argc)
            items = atoi(argv[++i]);
        else if (strcmp(argv[i], "--invalidations") == 0 && i + 1 < argc)
            invalidations = atoi(argv[++i]);
        else if (strcmp(argv[i], "--drag-seconds") == 0 && i + 1 < argc)
            dragSeconds = atof(argv[++i]);
        else if (strcmp(argv[i], "--quick") == 0) {
            items = 500;
            invalidations = 100;
            dragSeconds = 0.3;
        } else {
            fprintf(stderr, "usage: layer_bench [--items N] [--invalidations N] [--drag-seconds S] "
                            "[--quick]\n");
            return 2;
        }
    }
    const char* platform = getenv("QT_QPA_PLATFORM");
    const char* display = getenv("DISPLAY");
    printf("platform: %s\n", platform != nullptr && *platform ? platform
                             : display != nullptr && *display ? display
                                                              : "default");
    Close(ShownWindow(BRect(0, 0, 9, 9), "start"));
    if (items > 0)
        ListFill(items);
    if (invalidations > 0)
        Invalidations(invalidations);
    if (dragSeconds > 0)
        Drag(dragSeconds);
    return 0;
}
