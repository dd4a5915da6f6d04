// The text view on a shown window, as the table page uses it: N cards of
// about 80 bytes (fields ended by 0x02) inserted one Insert call at a time
// (the card, then its line feed), up to the first paint; then the offset
// operations at N lines and the erase. Peers timed in the same run: the
// floor (the same bytes appended to a std::string) and Qt's own plain text
// editor fed the same way.
//
//   textview_bench [--lines N] [--peer-lines M] [--shot file.png]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb).

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/GenData.h"
#include "platform/app/Looper.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TestInput.h"
#include "platform/interface/TextView.h"
#include "platform/interface/Window.h"

namespace {

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The second number of statm counts resident pages, hence the page size: 2500 pages of 4096 bytes
// are 10240000 bytes. Answers 0 when the file cannot be read.
long ResidentBytes()
{
    FILE* f = fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    long size = 0, resident = 0;
    if (fscanf(f, "%ld %ld", &size, &resident) != 2)
        resident = 0;
    fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

// The cards as the table page shows them: fields ended by 0x02, about 80
// bytes each, made before the clock starts.
class Cards
{
  public:
    // The fixed seed gives the same cards in each run. A card takes whole fields until it has at
    // least 72 bytes, so one at 71 still gets another.
    explicit Cards(long count)
    {
        gendata::XorShift random(7);
        std::string line;
        for (long i = 0; i < count; i++) {
            line.clear();
            while (line.size() < 72) {
                line += gendata::kWords[random.Next() % gendata::kWordCount];
                char number[16];
                snprintf(number, sizeof number, " %u", random.Next() % 100000);
                line += number;
                line += '\x02';
            }
            // An offset and not a pointer, as fBytes may move while it grows. The append below
            // takes the ending NUL as well, so At can hand out a plain C string.
            fStarts.push_back(fBytes.size());
            fBytes.append(line.c_str(), line.size() + 1);
        }
    }
    const char* At(long i) const { return fBytes.data() + fStarts[size_t(i)]; }

  private:
    std::string fBytes;
    std::vector<size_t> fStarts;
};

class Window : public BWindow
{
  public:
    Window() : BWindow(BRect(40, 40, 640, 520), "textview_bench", B_TITLED_WINDOW, 0)
    {
        // The table page's text view in its scroll view.
        BRect frame(7, 29, 560, 460);
        // The same size moved to the view's own origin: 0, 0, 553, 431. FillQtEditor gives its
        // editor that size too, so that both have about the same area to paint.
        BRect textRect = frame.OffsetToCopy(0, 0);
        text = new BTextView(frame, "TMTextView", textRect, B_FOLLOW_ALL,
                             B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE);
        text->MakeEditable(true);
        text->SetStylable(false);
        text->SetWordWrap(false);
        AddChild(new BScrollView("Tabelle", text, B_FOLLOW_ALL, 0, false, true, B_FANCY_BORDER));
    }
    BTextView* text;
};

// Serves the event loop once and paints the window now.
void Paint(BWindow* window)
{
    process_pending_messages(0);
    window->Sync();
}

// Five runs give the third shortest time, so one slow run does not shift the result. An even count
// gives the upper of the two middle times; runs must be at least 1.
template <typename F> double Median(int runs, F f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        double t0 = Now();
        f();
        times.push_back(Now() - t0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Makes two appends per card where the text view gets two inserts, with no room reserved, so the
// string's own growing is in the time.
double FillFloor(const Cards& cards, long lines, size_t* bytes)
{
    std::string all;
    double t0 = Now();
    for (long i = 0; i < lines; i++) {
        const char* card = cards.At(i);
        all.append(card);
        all.append("\n");
    }
    double t = Now() - t0;
    *bytes = all.size();
    return t;
}

double FillQtEditor(const Cards& cards, long lines)
{
    QPlainTextEdit editor;
    editor.resize(553, 431);
    // Without this the editor would record the inserts for undo, and that work would be timed.
    editor.setUndoRedoEnabled(false);
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.show();
    QApplication::processEvents();
    // The clock starts once the empty editor is shown and stops after its repaint. The conversion
    // from UTF-8 counts too, as insertText takes a QString.
    double t0 = Now();
    QTextCursor cursor(editor.document());
    for (long i = 0; i < lines; i++) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString::fromUtf8(cards.At(i)));
        cursor.insertText(QStringLiteral("\n"));
    }
    QApplication::processEvents();
    editor.repaint();
    return Now() - t0;
}

// The ratio is the measured time over the peer's: 30 ms against 10 ms prints 3.00. A peer time of
// 0 drops the comparison, as it cannot be divided by.
void Report(const char* what, double seconds, double peer = 0, const char* peerName = nullptr)
{
    if (peerName != nullptr && peer > 0)
        printf("%-44s %10.2f ms   %s %.2f ms, ratio %.2f\n", what, seconds * 1e3, peerName,
               peer * 1e3, seconds / peer);
    else
        printf("%-44s %10.2f ms\n", what, seconds * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    long lines = 100000;
    long peerLines = 100000;
    const char* shot = nullptr;
    for (int i = 1; i < argc; i++) {
        // An option that is the last word has no value, so it fails the test of i + 1 and ends in
        // the usage message.
        if (strcmp(argv[i], "--lines") == 0 && i + 1 < argc)
            lines = atol(argv[++i]);
        else if (strcmp(argv[i], "--peer-lines") == 0 && i + 1 < argc)
            peerLines = atol(argv[++i]);
        else if (strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else {
            fprintf(stderr, "usage: %s [--lines N] [--peer-lines M] [--shot file.png]\n", argv[0]);
            return 2;
        }
    }
    // The last argument, 0, keeps a platform the caller has set. This must stand before
    // QApplication, which reads the variable when it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps references to argc and argv, so they must live as long as it does. It
    // sees only a program name and none of the options parsed above.
    static int qtArgc = 1;
    static char arg0[] = "textview_bench";
    static char* qtArgv[] = {arg0, nullptr};
    new QApplication(qtArgc, qtArgv);

    auto* window = new Window();
    window->Show();
    window->Lock();
    // The empty window is painted before a clock starts, so opening it is in none of the times.
    Paint(window);
    BTextView* text = window->text;
    text->MakeFocus(true);

    // Enough cards for the longer of the two fills, made before the memory is first read so that
    // they do not count as growth.
    Cards cards(std::max(lines, peerLines));

    size_t floorBytes = 0;
    double floor = FillFloor(cards, lines, &floorBytes);
    long before = ResidentBytes();
    double t0 = Now();
    for (long i = 0; i < lines; i++) {
        text->Insert(cards.At(i));
        text->Insert("\n");
    }
    // inserted is a part of fill: both count from t0, and fill goes on through the paint.
    double inserted = Now() - t0;
    Paint(window);
    double fill = Now() - t0;
    long grown = ResidentBytes() - before;
    int32 length = text->TextLength();

    printf("text view: %ld lines, %d bytes (%s)\n", lines, length,
           getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "");
    char label[96];
    snprintf(label, sizeof label, "%ld inserts up to the first paint", lines);
    Report(label, fill, floor, "floor (std::string)");
    Report("   of which the inserts", inserted);
    printf("%-44s %10.1f MB   text %.1f MB, ratio %.2f\n", "memory resident (grown)", grown / 1e6,
           length / 1e6, double(grown) / double(length));
    // Taken after the memory is read and outside the timed stretches, while the text is still as
    // it was filled.
    if (shot != nullptr)
        window->WriteImage(shot);

    const int runs = 5;
    Report("ScrollToOffset(TextLength()) + paint", Median(runs, [&] {
               // Back to the top first: otherwise the view would already be at the end from the
               // second run on.
               text->ScrollToOffset(0);
               text->ScrollToOffset(text->TextLength());
               Paint(window);
           }));
    int32 middle = length / 2;
    int32 turn = 0;
    Report("Select in the middle + paint", Median(runs, [&] {
               // The five runs start at 0, 200, 0, 200 and 0 bytes from the middle, so each has to
               // move the selection.
               int32 at = middle + (turn++ % 2) * 200;
               text->Select(at, at + 40);
               Paint(window);
           }));
    int32 line = 0;
    Report("line of the selection (GetSelection, CurrentLine)", Median(runs, [&] {
               int32 start = 0, end = 0;
               text->GetSelection(&start, &end);
               line = text->CurrentLine();
           }));
    size_t cut = 0;
    Report("text of the selected line (Text() + offset)", Median(runs, [&] {
               int32 start = 0, end = 0;
               text->GetSelection(&start, &end);
               const char* from = text->Text() + start;
               const char* nl = strchr(from, '\n');
               cut = nl ? size_t(nl - from) : strlen(from);
           }));
    printf("   (line %d, %zu bytes to its end)\n", line, cut);
    text->Select(0, 0);
    Report("a key typed at the start + paint", Median(runs, [&] {
               testinput::Type(text, "x");
               Paint(window);
           }));
    Report("a key typed at the end + paint", Median(runs, [&] {
               // The caret is set again in each run, to the length the text has by then, since the
               // key before made it longer.
               text->Select(text->TextLength(), text->TextLength());
               testinput::Type(text, "x");
               Paint(window);
           }));
    // Each erase of a full text (filled again, untimed, in between).
    std::vector<double> erases, erasePaints;
    // The first run erases the text left by the steps above, with the typed keys in it; the later
    // ones fill it again before their clock starts.
    for (int run = 0; run < runs; run++) {
        if (run > 0) {
            for (long i = 0; i < lines; i++) {
                text->Insert(cards.At(i));
                text->Insert("\n");
            }
            Paint(window);
        }
        double e0 = Now();
        text->SelectAll();
        text->Clear();
        text->ScrollToOffset(text->TextLength());
        double e1 = Now();
        Paint(window);
        erases.push_back(Now() - e0);
        erasePaints.push_back(Now() - e1);
    }
    std::sort(erases.begin(), erases.end());
    std::sort(erasePaints.begin(), erasePaints.end());
    // The two lists are sorted apart, so these two medians may come from different runs.
    Report("erase: SelectAll, Clear, ScrollToOffset + paint", erases[runs / 2]);
    Report("   of which the paint", erasePaints[runs / 2]);
    usleep(300000); // large blocks are given back by another thread
    printf("%-44s %10.1f MB\n", "memory resident after the erase (grown)",
           (ResidentBytes() - before) / 1e6);

    if (peerLines > 0) {
        double qt = FillQtEditor(cards, peerLines);
        snprintf(label, sizeof label, "peer: Qt plain text editor, %ld lines", peerLines);
        Report(label, qt);
        // Only equal line counts can be set against each other: 50 ms against the editor's 5 s
        // prints 0.0100 and 100 times.
        if (peerLines == lines)
            printf("%-44s %10.4f (the editor takes %.0f times as long)\n",
                   "ratio text view / Qt editor", fill / qt, qt / fill);
    }
    window->Quit();
    return 0;
}
