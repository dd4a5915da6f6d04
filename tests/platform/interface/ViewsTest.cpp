// The view tree, the standard views and the window, through real input.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Box.h"
#include "platform/interface/Control.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/StatusBar.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TestInput.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "platform/tracker/FilePanel.h"
#include "tests/support/TestEnv.h"

namespace {
// Drives the view tree, the standard views, menus, dialogs and the window with synthetic input and
// checks what comes out. Most tests open a recording window, add views to it, queue events through
// testinput, and call Settle so that they are served before anything is checked. The window copies
// the messages it receives and notes its moves and resizes, so a test can compare them afterwards;
// drawing is checked by reading pixels back. Popups and alerts wait for an answer, so that answer
// is queued before they open.
class Recorder : public BWindow
{
  public:
    // Both edges of a BRect are inclusive: 50 to 449 is 400 pixels, yet the width reads 399. The
    // tests rely on the corner at (50, 50) when they compute screen coordinates.
    explicit Recorder(BRect frame = BRect(50, 50, 449, 349))
        : BWindow(frame, "views", B_TITLED_WINDOW, 0)
    {
    }
    // The message is copied because the tests look at it long after this call has returned. The
    // base class is not called, so a message that gets here ends here.
    void MessageReceived(BMessage* m) override { messages.push_back(*m); }
    void FrameMoved(BPoint p) override { moved.push_back(p); }
    void FrameResized(float w, float h) override { resized.push_back(BPoint(w, h)); }
    std::vector<BMessage> messages;
    std::vector<BPoint> moved;
    std::vector<BPoint> resized;
};

// Opens a recording window for one scope. A local declared before it outlives the window, which
// matters for list items that a test keeps on the stack.
struct Shown
{
    Recorder* w = new Recorder();
    Shown() { w->Show(); }
    // Runs on a failed ASSERT too, since that returns from the test early, so no window leaks into
    // the next one. Quit is called with the looper locked and disposes of the window, so w is not
    // deleted here.
    ~Shown()
    {
        w->Lock();
        w->Quit();
    }
    Recorder* operator->() const { return w; }
};

// A view of ours that keeps its drops, and one that counts its drawings.
class Keeper : public BView
{
  public:
    Keeper(BRect frame) : BView(frame, "keeper", B_FOLLOW_NONE, B_WILL_DRAW) {}
    // Keeps a copy and does not call the base, so the message climbs no further. That is why the
    // window's own list stays empty when a drop lands in this view.
    void MessageReceived(BMessage* m) override { kept.push_back(*m); }
    // Misbehaves on purpose: it paints into a child and then invalidates itself while being drawn.
    // An update must still end after one pass.
    void Draw(BRect) override
    {
        draws++;
        // Draws into its child box, as the info pages do.
        if (box != nullptr) {
            // The rectangle is in the box's own coordinates, 5 by 5 pixels around (22, 22), which
            // is the pixel the test reads back.
            box->SetHighColor(200, 0, 0);
            box->FillRect(BRect(20, 20, 24, 24));
        }
        SetViewColor(ViewColor()); // no new update from inside Draw
        // If this queued a fresh update, every drawing would cause another one and the count would
        // run on.
        Invalidate();
    }
    std::vector<BMessage> kept;
    // Not owned: the box is a child in the view tree. Null means that only the counting and
    // invalidating happen.
    BBox* box = nullptr;
    int draws = 0;
};
} // namespace

TEST(ViewTree, FramesBoundsResizingAndScrolling)
{
    Shown s;
    BView* parent = new BView(BRect(10, 10, 109, 109), "parent", B_FOLLOW_ALL, B_WILL_DRAW);
    BView* left = new BView(BRect(0, 0, 9, 9), "l", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
    BView* right = new BView(BRect(80, 0, 89, 9), "r", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, 0);
    BView* wide =
        new BView(BRect(10, 10, 89, 19), "w", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM, 0);
    BView* none = new BView(BRect(30, 30, 39, 39), "n", 0, 0);
    // The children join before the parent has a window, so adding the parent must attach the whole
    // subtree at once.
    for (BView* v : {left, right, wide, none})
        parent->AddChild(v);
    s->AddChild(parent);
    EXPECT_EQ(parent->Window(), s.w);
    EXPECT_EQ(parent->Parent(), nullptr); // straight in the window
    EXPECT_EQ(left->Parent(), parent);
    EXPECT_EQ(s->FindView("r"), right);

    // The parent follows all sides and grows by the same 20 and 10. Inside it the right-bottom
    // child shifts from (80, 0) to (100, 10), while the stretched one keeps its left top and moves
    // its right bottom from (89, 19) to (109, 29).
    s->ResizeBy(20, 10);
    EXPECT_EQ(parent->Frame(), BRect(10, 10, 129, 119));
    EXPECT_EQ(left->Frame(), BRect(0, 0, 9, 9));
    EXPECT_EQ(right->Frame(), BRect(100, 10, 109, 19));
    EXPECT_EQ(wide->Frame(), BRect(10, 10, 109, 29));
    EXPECT_EQ(none->Frame(), BRect(30, 30, 39, 39)); // no rule: left and top

    // Scrolling moves the origin; children appear lower.
    for (int i = 0; i < 25; i++)
        parent->ScrollBy(0, -1);
    // Twenty-five steps of -1 add up. A child at y = 0 then shows at 10 + 25 = 35 in the window,
    // and at 50 + 35 = 85 on the screen.
    EXPECT_EQ(parent->Bounds().top, -25);
    EXPECT_EQ(parent->ConvertToParent(left->Frame().LeftTop()), BPoint(10, 35));
    EXPECT_EQ(left->ConvertToScreen(BPoint(0, 0)), BPoint(50 + 10, 50 + 10 + 25));

    // Hide and Show do not nest.
    left->Hide();
    left->Hide();
    left->Show();
    EXPECT_FALSE(left->IsHidden());

    // State set before attachment stays; the focus comes when attached.
    BView* later = new BView(BRect(0, 0, 5, 5), "later", 0, B_WILL_DRAW);
    later->SetViewColor(10, 20, 30);
    // There is no window to hold the focus yet, so the wish has to be remembered until AddChild
    // attaches the view.
    later->MakeFocus(true);
    // Text must be measurable without a window, since callers lay out views before they add them.
    EXPECT_GT(later->StringWidth("abc"), 0);
    parent->AddChild(later);
    EXPECT_TRUE(later->IsFocus());
    // The view draws nothing itself, so this pixel shows that its background is filled with the
    // colour set before attachment.
    EXPECT_EQ(later->PixelAt(0, 0), make_color(10, 20, 30));
    delete parent; // removes itself
    EXPECT_EQ(s->CountChildren(), 0);
}

TEST(ViewTree, DrawingIntoAChildStaysAndInvalidateInDrawJoins)
{
    Shown s;
    Keeper* page = new Keeper(BRect(0, 0, 199, 149));
    BBox* box = new BBox(BRect(10, 10, 109, 79), "box", B_FOLLOW_ALL);
    page->box = box;
    page->AddChild(box);
    s->AddChild(page);
    // Runs the pending drawing at once. Parent and child must be erased before the parent's Draw
    // runs; a box erased afterwards would wipe out the red square.
    s->UpdateIfNeeded();
    // The box was erased before the page drew into it.
    EXPECT_EQ(box->PixelAt(22, 22), make_color(200, 0, 0));
    EXPECT_EQ(page->draws, 1);
    page->Invalidate();
    s->UpdateIfNeeded();
    // One request gives exactly one more drawing, so the Invalidate inside Draw neither adds a
    // pass nor blocks later ones.
    EXPECT_EQ(page->draws, 2);
}

TEST(Drops, GoToTheDeepestViewAndUpThroughPlatformViews)
{
    Shown s;
    Keeper* keeper = new Keeper(BRect(0, 0, 99, 99));
    BBox* box = new BBox(BRect(10, 10, 59, 59), "box");
    keeper->AddChild(box);
    s->AddChild(keeper);
    BBox* loose = new BBox(BRect(200, 10, 259, 59), "loose");
    s->AddChild(loose);
    testinput::Settle(s.w);

    // Colour on a box inside our view: the box passes it up to the view.
    testinput::DropColor(s.w, BPoint(30, 30), make_color(1, 2, 3, 255));
    // The drop at (30, 30) hits the box, which spans 10 to 59 in both directions. The box has no
    // use for a colour, so its parent gets the message.
    testinput::Settle(s.w);
    ASSERT_EQ(keeper->kept.size(), 1u);
    const void* data = nullptr;
    ssize_t size = 0;
    ASSERT_EQ(keeper->kept[0].FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size), B_OK);
    // The comparison below reads four bytes, so a shorter field has to stop the test here.
    ASSERT_GE(size, 4);
    EXPECT_EQ(memcmp(data, "\x01\x02\x03\xff", 4), 0);
    EXPECT_EQ(keeper->kept[0].what, uint32(B_SIMPLE_DATA));
    EXPECT_TRUE(s->messages.empty());

    // Files on a text field inside our view (a cell's content field) reach
    // the view, not the field's text.
    auto* field = new BTextControl(BRect(10, 65, 90, 84), "SSNa", "", "text", nullptr);
    keeper->AddChild(field);
    // The point is inside the field, which covers 65 to 84 vertically, and below the box, which
    // ends at 59. A text widget left to itself would insert the path as text.
    testinput::DropFiles(s.w, BPoint(50, 75), {"/tmp/dropped"});
    testinput::Settle(s.w);
    // The colour drop is still the first entry, so the files are at index 1.
    ASSERT_EQ(keeper->kept.size(), 2u);
    entry_ref dropped;
    ASSERT_EQ(keeper->kept[1].FindRef("refs", &dropped), B_OK);
    EXPECT_EQ(dropped.Path(), "/tmp/dropped");
    EXPECT_STREQ(field->Text(), "text");

    // On the window's background a drop reaches the window.
    testinput::DropColor(s.w, BPoint(300, 200), make_color(9, 9, 9, 255));
    // The point (300, 200) lies outside both the keeper, which ends at 99, and the loose box,
    // which ends at (259, 59).
    testinput::Settle(s.w);
    ASSERT_EQ(s->messages.size(), 1u);
    // Emptied so that the file drop below is again message 0.
    s->messages.clear();

    // Files on a platform view alone reach the window, one "refs" each.
    testinput::DropFiles(s.w, BPoint(220, 30), {"/tmp/a file", "/tmp/b"});
    testinput::Settle(s.w);
    // Two files make one message with two refs, not two messages. The first path contains a space,
    // which must survive the trip through the drop data.
    ASSERT_EQ(s->messages.size(), 1u);
    entry_ref ref;
    ASSERT_EQ(s->messages[0].FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(ref.Path(), "/tmp/b");
    ASSERT_EQ(s->messages[0].FindRef("refs", 0, &ref), B_OK);
    EXPECT_STREQ(ref.name, "a file");
}

TEST(Window, FrameLimitsAndHooks)
{
    Shown s;
    EXPECT_EQ(s->Bounds(), BRect(0, 0, 399, 299));
    s->SetSizeLimits(300, 500, 100, 400);
    s->ResizeTo(250, 90); // clamped to the limits
    // 250 and 90 are both under the minimum, so the window becomes 300 by 100. These are distances
    // between edges: 50 + 300 = 350 and 50 + 100 = 150.
    EXPECT_EQ(s->Frame(), BRect(50, 50, 350, 150));
    s->MoveTo(120, 80);
    // The hooks are checked only after the queue has been served. Reading the last entry tolerates
    // earlier reports, such as those from showing the window.
    testinput::Settle(s.w);
    ASSERT_FALSE(s->resized.empty());
    EXPECT_EQ(s->resized.back(), BPoint(300, 100));
    ASSERT_FALSE(s->moved.empty());
    EXPECT_EQ(s->moved.back(), BPoint(120, 80));
    // Not resizable by the user; the program still resizes it.
    s->SetFlags(B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
    s->SetSizeLimits(300, 500, 2, 90);
    // The width is still held at the minimum of 300, while 13 lies within the new height range of
    // 2 to 90 and is taken as asked.
    s->ResizeTo(287, 13);
    EXPECT_EQ(s->Frame().Width(), 300);
    EXPECT_EQ(s->Frame().Height(), 13);
    EXPECT_EQ(s->TopView()->Bounds(), BRect(0, 0, 300, 13));
    s->SetTitle("Liste");
    EXPECT_STREQ(s->Title(), "Liste");
    // Qt hides a widget when its window flags change, so a change of look has to leave the window
    // shown again.
    s->SetLook(B_FLOATING_WINDOW_LOOK);
    EXPECT_FALSE(s->IsHidden());
    EXPECT_TRUE(
        s->WriteImage((std::string(getenv("DRAVO_TEST_ROOT") ? getenv("DRAVO_TEST_ROOT") : "/tmp") +
                       "/window.png")
                          .c_str()));
}

TEST(TextView, KeepsBytesAndInsertsAtTheCaret)
{
    Shown s;
    auto* text = new BTextView(BRect(10, 10, 209, 109), "btv", BRect(0, 0, 199, 99), B_FOLLOW_ALL);
    s->AddChild(text);
    // The field separator, a Latin-1 byte and UTF-8 come back as they went.
    const char bytes[] = "Name\x02M\xfcller\x02\xc3\xa9t\xc3\xa9\nzwei";
    // The text has to be held as raw bytes: a lone 0xFC is not valid UTF-8, and a round trip
    // through a Unicode string would alter it or change the length.
    text->SetText(bytes);
    EXPECT_STREQ(text->Text(), bytes);
    EXPECT_EQ(text->TextLength(), int32(strlen(bytes)));
    EXPECT_EQ(text->CountLines(), 2);
    // Offsets count bytes, not characters. Bytes 5 to 11 are the M, the 0xFC, \"ller\" and the
    // second separator; the end offset 12 is exclusive.
    text->Select(5, 12);
    int32 start = 0, end = 0;
    text->GetSelection(&start, &end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 12);

    text->SelectAll();
    text->Clear();
    EXPECT_STREQ(text->Text(), "");
    // Each insert leaves the caret behind the new text, so the three calls line up in order
    // without any Select between them.
    text->Insert("one");
    text->Insert("\n");
    text->Insert("two");
    EXPECT_STREQ(text->Text(), "one\ntwo");

    // Typing goes in too.
    text->MakeFocus(true);
    // The caret is still behind \"two\", and taking the focus must not move it, so the mark lands
    // at the very end.
    testinput::Type(text, "!");
    testinput::Settle(s.w);
    EXPECT_STREQ(text->Text(), "one\ntwo!");

    // The text rect's margins follow the view.
    text->SetTextRect(BRect(0, 0, 189, 99));
    // The view grows from 200 to 250 pixels. The text rect's right edge goes from 189 to 239,
    // which keeps the gap of 10 to the view's edge.
    text->ResizeBy(50, 0);
    EXPECT_EQ(text->TextRect(), BRect(0, 0, 239, 99));
}

TEST(TextControl, EnterAndLeavingPostTheMessage)
{
    Shown s;
    auto* field =
        new BTextControl(BRect(10, 10, 209, 29), "STX", "Find:", "v*", new BMessage('tyST'));
    // The divider is the x position where the label ends and the input begins: here the width of
    // the label plus 5 pixels of space.
    field->SetDivider(field->StringWidth("Find:") + 5);
    auto* other = new BTextControl(BRect(10, 40, 209, 59), "btc", "", "", nullptr);
    s->AddChild(field);
    s->AddChild(other);
    EXPECT_STREQ(field->Text(), "v*");
    field->MakeFocus(true);
    // The newline acts as Enter. The typed x replaces the old \"v*\", so taking the focus must
    // have selected the whole text.
    testinput::Type(field, "x\n");
    testinput::Settle(s.w);
    ASSERT_EQ(s->messages.size(), 1u);
    EXPECT_EQ(s->messages[0].what, uint32('tyST'));
    EXPECT_STREQ(field->Text(), "x");
    // No message: nothing posted.
    other->MakeFocus(true);
    testinput::Type(other, "y\n");
    testinput::Settle(s.w);
    // Focus also left the first field here. Its text had not changed since Enter, so leaving must
    // not post the same edit again.
    EXPECT_EQ(s->messages.size(), 1u);
    // The literal is split because b is a hex digit: written together, \\x02b would be read as one
    // escape and not as the separator and a letter.
    field->SetText("a\x02"
                   "b");
    EXPECT_STREQ(field->Text(), "a\x02"
                                "b");
    // Lead bytes that no UTF-8 character starts with stay bytes.
    field->SetText("\xf8\x80\x80 \xfe\xbf\xbf");
    // The bytes 0xF8 and 0xFE cannot start a character in UTF-8, so the bytes behind them must not
    // be gathered into one either.
    EXPECT_STREQ(field->Text(), "\xf8\x80\x80 \xfe\xbf\xbf");
    // Disabled: greyed label, no input.
    field->SetEnabled(false);
    EXPECT_FALSE(field->IsEnabled());
}

TEST(ListView, SelectionMessagesCarryTheIndex)
{
    Shown s;
    auto* list = new BListView(BRect(10, 10, 109, 109), "DbList");
    list->SetSelectionMessage(new BMessage('tyLS'));
    auto* scroll = new BScrollView("Tabelle", list, B_FOLLOW_ALL, 0, false, true);
    s->AddChild(scroll);
    // The frame is drawn around the list, 2 pixels out on each side: 10 becomes 8 and 109 becomes
    // 111. The vertical bar's width is then added on the right.
    EXPECT_EQ(scroll->Frame(), BRect(8, 8, 111 + B_V_SCROLL_BAR_WIDTH, 111));
    BStringItem* a = new BStringItem("alpha");
    BStringItem* b = new BStringItem("beta");
    list->AddItem(a);
    list->AddItem(b);
    list->Select(1);
    list->Select(1); // no change, no message
    testinput::Settle(s.w);
    // A click on the first item, then on empty space.
    testinput::Click(list, BPoint(20, 2));
    testinput::Settle(s.w);
    // A click below the last row clears the selection, which counts as a change and is reported
    // with index -1.
    testinput::Click(list, BPoint(20, 90));
    testinput::Settle(s.w);
    std::vector<int32> indexes;
    for (const BMessage& m : s->messages) {
        EXPECT_EQ(m.what, uint32('tyLS'));
        // The start value is no valid index here, so a message without the field shows up as 99 in
        // the comparison.
        int32 i = 99;
        m.FindInt32("index", &i);
        indexes.push_back(i);
    }
    // One entry per real change: Select(1), the click on the first row, and the click on empty
    // space. The repeated Select(1) left no trace.
    EXPECT_EQ(indexes, (std::vector<int32>{1, 0, -1}));
    EXPECT_LT(list->CurrentSelection(), 0);
    // Removing the selected item removes the selection.
    list->Select(0);
    // RemoveItem hands the item back and the caller deletes it. The item was selected, so the list
    // has to report the loss as index -1.
    delete list->RemoveItem(int32(0));
    testinput::Settle(s.w);
    int32 last = 0;
    s->messages.back().FindInt32("index", &last);
    EXPECT_EQ(last, -1);
    // With alpha gone, b has moved up to index 0.
    b->SetText("gamma");
    EXPECT_STREQ(static_cast<BStringItem*>(list->ItemAt(0))->Text(), "gamma");
    delete b;
}

namespace {
// An item of a given height that counts its drawings.
class CountedItem : public BStringItem
{
  public:
    CountedItem(const char* text, float height) : BStringItem(text), fFixed(height) {}
    // The base class sets the height from the font, so the fixed height has to be put back after
    // it each time.
    void Update(BView* owner, const BFont* font) override
    {
        BStringItem::Update(owner, font);
        SetHeight(fFixed);
    }
    void DrawItem(BView* owner, BRect frame, bool complete) override
    {
        draws++;
        BStringItem::DrawItem(owner, frame, complete);
    }
    int draws = 0;

  private:
    float fFixed;
};
} // namespace

TEST(ListView, ItemPlacesFollowInsertsAndRemovesAndOnlyVisibleRowsDraw)
{
    Shown s;
    auto* list = new BListView(BRect(10, 10, 109, 109), "list");
    s->AddChild(list);
    std::vector<CountedItem*> items;
    for (int i = 0; i < 3000; i++) {
        // Heights run from 10 to 16 in turn. Uneven rows make a list that multiplies an index by
        // one common height fail.
        items.push_back(new CountedItem("row", float(10 + i % 7)));
        list->AddItem(items.back());
    }
    // Inserted and removed in the middle and at both ends.
    auto* wide = new CountedItem("wide", 40);
    list->AddItem(wide, 1500);
    auto* first = new CountedItem("first", 3);
    list->AddItem(first, 0);
    // The first pass removes index 700, the second the last row. Neither is the wide or the first
    // item, so both must be found in the vector; the ASSERT keeps erase from being given end().
    for (bool last : {false, true}) {
        BListItem* item = list->RemoveItem(last ? list->CountItems() - 1 : 700);
        auto at = std::find(items.begin(), items.end(), item);
        ASSERT_NE(at, items.end());
        items.erase(at);
        delete item;
    }
    s->UpdateIfNeeded();
    // Adds the heights up independently of the list, so every row's place is compared with the sum
    // of all rows above it.
    float top = 0;
    for (int32 i = 0; i < list->CountItems(); i++) {
        BListItem* item = list->ItemAt(i);
        BRect frame = list->ItemFrame(i);
        ASSERT_EQ(frame.top, top) << i;
        // Frames are inclusive: a row of height 3 at 0 covers 0 to 2 and the next one starts at 3.
        ASSERT_EQ(frame.bottom, top + item->Height() - 1) << i;
        ASSERT_EQ(list->IndexOf(BPoint(5, top)), i);
        // Half a pixel below the bottom edge is still this row, as at 2.5 for rows 0 to 2 and 3
        // on. Without that, points between two rows would hit neither.
        ASSERT_EQ(list->IndexOf(BPoint(5, frame.bottom + 0.5f)), i);
        top += item->Height();
    }
    // After the loop top is the total height, one past the last row, so it belongs to no item.
    EXPECT_EQ(list->IndexOf(BPoint(5, top)), -1);
    EXPECT_EQ(list->IndexOf(BPoint(5, -1)), -1);

    // Only the rows in sight were drawn, each about once.
    int drawn = first->draws + wide->draws;
    for (CountedItem* item : items)
        drawn += item->draws;
    // The view is 100 pixels high. Rows of 3 and 10 to 16 reach 94, so the ninth is the last one
    // in sight; the limits leave room for a few repeated drawings but not for 3000.
    EXPECT_GT(drawn, 5);
    EXPECT_LT(drawn, 40);
    // Adding below the view draws nothing again.
    for (CountedItem* item : items)
        item->draws = 0;
    list->AddItem(new CountedItem("late", 12));
    s->UpdateIfNeeded();
    int again = 0;
    for (CountedItem* item : items)
        again += item->draws;
    EXPECT_EQ(again, 0);
    // Goes from the back so that the remaining indexes stay valid. This also deletes the wide,
    // first and late items, which are not in the vector.
    for (int32 i = list->CountItems(); i-- > 0;)
        delete list->RemoveItem(i);
}

// A name wider than a narrow list ends in an ellipsis inside the row, not
// cut at its edge; one that fits is drawn whole.
TEST(ListView, ATooLongTextEndsInAnEllipsis)
{
    Shown s;
    auto* list = new BListView(BRect(5, 7, 75, 100), "DbList");
    s->AddChild(list);
    list->AddItem(new BStringItem("Kundenadressen-Muenchen-2026"));
    list->AddItem(new BStringItem("Termine"));
    testinput::Settle(s.w);
    list->Invalidate();
    testinput::Settle(s.w);
    // Counts dark pixels by their red part, which tells text from a light background. Both edges
    // of the area are included.
    auto inkIn = [&](BRect area) {
        int n = 0;
        for (int y = int(area.top); y <= int(area.bottom); y++)
            for (int x = int(area.left); x <= int(area.right); x++)
                n += list->PixelAt(float(x), float(y)).red < 100;
        return n;
    };
    const BRect first = list->ItemFrame(0);
    const float right = list->Bounds().right;
    // The last two pixel columns must stay empty: text cut off at the edge would leave ink there.
    // The next check looks for the ellipsis just to the left.
    EXPECT_EQ(inkIn(BRect(right - 1, first.top, right, first.bottom)), 0);
    EXPECT_GT(inkIn(BRect(right - 12, first.top, right - 2, first.bottom)), 0); // the ellipsis
    EXPECT_GT(inkIn(BRect(4, first.top, right, first.bottom)), 20);
    // Only the drawing is shortened; the item keeps its full text for whoever reads it.
    EXPECT_STREQ(static_cast<BStringItem*>(list->ItemAt(0))->Text(),
                 "Kundenadressen-Muenchen-2026");
    // The items are the caller's, as the list's owner keeps them.
    while (list->CountItems() > 0)
        delete list->RemoveItem(list->CountItems() - 1);
}

TEST(ListView, SelectWithExtendKeepsTheOthersInAMultipleList)
{
    Shown s;
    struct Case
    {
        list_view_type type;
        std::vector<int32> selected; // after Select(1), Select(3, true), Select(0, true)
    } cases[] = {
        {B_SINGLE_SELECTION_LIST, {0}},
        {B_MULTIPLE_SELECTION_LIST, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type == B_SINGLE_SELECTION_LIST ? "single" : "multiple");
        auto* list = new BListView(BRect(10, 10, 109, 109), "list", c.type);
        list->SetSelectionMessage(new BMessage('tySL'));
        s->AddChild(list);
        for (const char* text : {"a", "b", "c", "d", "e"})
            list->AddItem(new BStringItem(text));
        // In a single list each call replaces the last choice, ending with 0. In a multiple list
        // the extending calls add to it, giving 0, 1 and 3. Both ways there are three changes.
        list->Select(1);
        list->Select(3, true);
        list->Select(0, true);
        list->Select(0, true); // no change, no message
        std::vector<int32> selected;
        // Asks for the selected items by rank, in list order; a negative answer marks the end.
        for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
            selected.push_back(list->CurrentSelection(i));
        EXPECT_EQ(selected, c.selected);
        for (int32 i = 0; i < 5; i++)
            EXPECT_EQ(list->IsItemSelected(i), list->ItemAt(i)->IsSelected()) << i;
        // The selected rows are drawn highlighted, the others not.
        rgb_color plain = list->PixelAt(90, list->ItemFrame(2).top + 1);
        // Row 2 is selected in neither case, so its colour serves as the plain one. The sample at
        // x = 90 is well to the right of the one-letter texts.
        for (int32 i : c.selected)
            EXPECT_NE(list->PixelAt(90, list->ItemFrame(i).top + 1), plain) << i;
        testinput::Settle(s.w);
        std::vector<int32> indexes;
        for (const BMessage& m : s->messages) {
            // -1 is a real answer meaning no selection, so a missing field has to be marked by
            // another value.
            int32 index = -2;
            m.FindInt32("index", &index);
            indexes.push_back(index);
        }
        EXPECT_EQ(indexes.size(), 3u); // three changes
        EXPECT_EQ(indexes.back(), 0);  // the first selected item
        // Deselecting one keeps the rest; removing a selected item tells.
        s->messages.clear();
        // In the multiple list this leaves 0 and 3, and removing row 0 then moves row 3 to index
        // 2: two messages. In the single list row 1 was not selected, so only the removal is
        // reported.
        list->Deselect(1);
        delete list->RemoveItem(int32(0));
        testinput::Settle(s.w);
        EXPECT_EQ(list->CurrentSelection(), c.type == B_MULTIPLE_SELECTION_LIST ? 2 : -1);
        EXPECT_EQ(s->messages.size(), c.type == B_MULTIPLE_SELECTION_LIST ? 2u : 1u);
        // The window serves both cases, so the list is taken out before it is deleted. Its items
        // are not its own and are freed separately.
        list->RemoveSelf();
        for (int32 i = list->CountItems(); i-- > 0;)
            delete list->RemoveItem(i);
        delete list;
        s->messages.clear();
    }
}

TEST(Menus, BarItemsAndPopUps)
{
    Shown s;
    auto* bar = new BMenuBar(BRect(0, 0, 399, 14), "main menu");
    auto* file = new BMenu("File");
    file->AddItem(new BMenuItem("Open...", new BMessage('ty_o'), 'O', B_CONTROL_KEY));
    file->AddSeparatorItem();
    auto* sub = new BMenu("More");
    sub->AddItem(new BMenuItem("Quit", new BMessage('ty_Q'), 'Q'));
    file->AddItem(sub);
    bar->AddItem(file);
    s->AddChild(bar);
    // The bar ends above y = 19.
    EXPECT_LE(bar->Frame().bottom, 18);
    // The item sits in a submenu of a menu in the bar, so the search has to go down through all
    // levels.
    BMenuItem* quit = bar->FindItem('ty_Q');
    ASSERT_NE(quit, nullptr);
    EXPECT_STREQ(quit->Label(), "Quit");
    quit->SetEnabled(false);
    // A disabled item refuses and posts nothing; the single message counted below comes from the
    // second call.
    EXPECT_EQ(quit->Invoke(), B_BAD_VALUE);
    quit->SetEnabled(true);
    // No target was set, so the message goes to the window that holds the bar.
    EXPECT_EQ(quit->Invoke(), B_OK);
    testinput::Settle(s.w);
    ASSERT_EQ(s->messages.size(), 1u);
    EXPECT_EQ(s->messages[0].what, uint32('ty_Q'));

    // A pop-up answers the chosen item and posts nothing itself.
    BPopUpMenu popup("", true, true);
    popup.AddItem(new BMenuItem("one", new BMessage('one1')));
    popup.AddItem(new BMenuItem("two", new BMessage('two2')));
    // Go returns only once an item has been chosen, so the answer has to be waiting before the
    // call.
    testinput::AnswerNextPopUp(1);
    BMenuItem* chosen = popup.Go(BPoint(100, 100), false, false, false);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->Label(), "two");
    EXPECT_TRUE(chosen->IsMarked()); // radio mode marks it
    testinput::Settle(s.w);
    EXPECT_EQ(s->messages.size(), 1u);

    // A menu field shows the marked item's label and posts its choices.
    auto* menu = new BPopUpMenu("");
    menu->AddItem(new BMenuItem("Report A", new BMessage('rptA')));
    menu->AddItem(new BMenuItem("Report B", new BMessage('rptB')));
    menu->ItemAt(0)->SetMarked(true);
    auto* field = new BMenuField(BRect(10, 40, 209, 59), "D_BUT", "Report:", menu);
    s->AddChild(field);
    EXPECT_STREQ(field->ButtonText(), "Report A");
    testinput::AnswerNextPopUp(1);
    // Clicks to the right of the label, on the part that opens the menu. The choice must update
    // the shown label and also post the item's message.
    testinput::Click(field, BPoint(150, 10));
    testinput::Settle(s.w);
    EXPECT_STREQ(field->ButtonText(), "Report B");
    ASSERT_EQ(s->messages.size(), 2u);
    EXPECT_EQ(s->messages[1].what, uint32('rptB'));
}

TEST(Menus, MnemonicsMarkOnlyTheShownTexts)
{
    Shown s;
    auto* bar = new BMenuBar(BRect(0, 0, 399, 14), "main menu");
    auto* file = new BMenu("File");
    const char* const labels[] = {"Open...",  "Save...", "Close", "Salt & Pepper",
                                  "Open all", "S",       "-"};
    // Letters are handed out with regard to the other items of the menu, so the order and the
    // clashes in this list decide the results below.
    for (const char* label : labels)
        file->AddItem(new BMenuItem(label, new BMessage('ty_x'), 'O', B_CONTROL_KEY));
    bar->AddItem(file);
    bar->AddItem(new BMenu("Pool"));
    s->AddChild(bar);
    // Hides the window helper of the same name from here on; s was declared before and is not
    // affected.
    struct Shown
    {
        const char* label;
        const char* qt;
    };
    // Word starts first, else any free letter; "&" of a text doubled; a
    // text without a free letter gets none.
    const Shown cases[] = {{"Open...", "&Open..."},
                           {"Save...", "&Save..."},
                           {"Close", "&Close"},
                           {"Salt & Pepper", "Salt && &Pepper"},
                           {"Open all", "Open &all"},
                           {"S", "S"},
                           {"-", "-"}};
    // For \"Salt & Pepper\" the S is taken by Save, so the next word start, P, is used. \"Open
    // all\" finds O taken and uses the a. The lone S has nothing left, and the dash has no letter
    // at all.
    for (int32 i = 0; i < file->CountItems(); i++) {
        BMenuItem* item = file->ItemAt(i);
        EXPECT_STREQ(item->Label(), cases[i].label);
        EXPECT_EQ(item->Action()->text().toStdString(), cases[i].qt);
        // The same key and modifier give every item this shortcut, whatever mnemonic its text
        // received.
        EXPECT_EQ(item->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    }
    // The bar and its menus count their letters separately: Pool gets P although an item in File
    // uses it too.
    EXPECT_EQ(bar->ItemAt(0)->Action()->text().toStdString(), "&File");
    EXPECT_EQ(bar->ItemAt(1)->Action()->text().toStdString(), "&Pool");
    // A new label takes a letter again; a removed item frees its own.
    file->ItemAt(5)->SetLabel("Sort");
    EXPECT_STREQ(file->ItemAt(5)->Label(), "Sort");
    // S and O are held by Save and Open, so r is the first free letter of the new label.
    EXPECT_EQ(file->ItemAt(5)->Action()->text().toStdString(), "So&rt");
    // Save held the S. With it gone the remaining items are assigned anew, and \"Salt & Pepper\",
    // now at index 2, moves from P to S.
    delete file->RemoveItem(int32(1));
    EXPECT_EQ(file->ItemAt(2)->Action()->text().toStdString(), "&Salt && Pepper");

    // A menu field's button shows the marked label's "&" as it is.
    auto* menu = new BPopUpMenu("");
    menu->AddItem(new BMenuItem("Salt & Pepper", new BMessage('rptA')));
    menu->ItemAt(0)->SetMarked(true);
    s->AddChild(new BMenuField(BRect(10, 40, 209, 59), "D_BUT", "Report:", menu));
    EXPECT_STREQ(menu->ItemAt(0)->Label(), "Salt & Pepper");
    int buttons = 0;
    // The button inside the menu field is not reachable through the field, so all widgets are
    // searched. Qt reads a single \"&\" as a mnemonic mark; the doubled one is shown as plain
    // text.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* button = qobject_cast<QPushButton*>(widget))
            buttons += button->text() == "Salt && Pepper";
    EXPECT_EQ(buttons, 1);
}

TEST(TabView, FirstTabSelectedPagesStayAttached)
{
    struct Page : public BView
    {
        Page(const char* n) : BView(BRect(0, 0, 299, 199), n, B_FOLLOW_ALL, B_WILL_DRAW) {}
        // Counts the calls, since a page is told again that it is attached when its tab is chosen.
        void AttachedToWindow() override { attached++; }
        int attached = 0;
    };
    Shown s;
    // In its own coordinates the view is 0 to 399 wide and 0 to 259 high, as 279 - 20 = 259. The
    // container checked at the end takes what the tab row leaves.
    auto* tabs = new BTabView(BRect(0, 20, 399, 279), "_tab_view");
    s->AddChild(tabs);
    Page* one = new Page("Tabelle");
    Page* two = new Page("Formular");
    BTab* tab = new BTab();
    tabs->AddTab(one, tab);
    // The label comes after the tab was added, so the tab row has to pick up later changes.
    tab->SetLabel("Tabelle");
    tabs->AddTab(two, new BTab());
    EXPECT_EQ(tabs->Selection(), 0);
    EXPECT_FALSE(one->IsHidden());
    EXPECT_TRUE(two->IsHidden());
    EXPECT_EQ(two->Window(), s.w);
    // A hidden page already belongs to the window and may have been told so before. The test
    // therefore looks at the increase, not at a fixed count.
    int before = two->attached;
    testinput::Click(tabs, tabs->TabFrame(1).LeftTop() + BPoint(5, 5));
    testinput::Settle(s.w);
    EXPECT_EQ(tabs->Selection(), 1);
    EXPECT_EQ(two->attached, before + 1);
    EXPECT_TRUE(one->IsHidden());
    EXPECT_EQ(tabs->CountTabs(), 2);
    EXPECT_STREQ(tabs->TabAt(0)->Label(), "Tabelle");
    // A page made with the tab view's frame less the tab height fills the container.
    EXPECT_EQ(tabs->ContainerView()->Frame(), BRect(0, tabs->TabHeight(), 399, 259));
}

TEST(Alert, IsAModalDialogWithItsTitleButtonAndIcon)
{
    Shown s;
    // Go blocks until a button is pressed, so the press of button 0 is arranged first.
    testinput::AnswerNextDialog(0);
    BAlert* alert = new BAlert("#E1401 Alert", "can't open\n\tthe file", " Outch ", nullptr,
                               nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT);
    // Go returns the index of the button. In the Be API it also deletes the alert, so the pointer
    // is not used afterwards.
    EXPECT_EQ(alert->Go(), 0);
    testinput::DialogSeen seen = testinput::LastDialog();
    EXPECT_EQ(seen.title, "#E1401 Alert");
    EXPECT_EQ(seen.text, "can't open\n\tthe file");
    // The spaces around the label are part of it and must not be trimmed, and the two null labels
    // must not produce buttons.
    EXPECT_EQ(seen.buttons, std::vector<std::string>{" Outch "});
    EXPECT_TRUE(seen.hasIcon);
}

namespace {
// A view whose MouseDown polls the pointer until the button is let go, as
// the cells' drags do.
class Dragger : public BView
{
  public:
    Dragger(BRect frame) : BView(frame, "dragger", B_FOLLOW_NONE, B_WILL_DRAW) {}
    // Does not return until the button is up, so later moves and the release have to reach it
    // through GetMouse and not through the normal dispatch.
    void MouseDown(BPoint where) override
    {
        start = where;
        BPoint p;
        uint32 buttons = 0;
        // The last argument asks for the queued mouse events in turn. The current state would
        // already show the button released in a short click.
        GetMouse(&p, &buttons, true);
        firstButtons = buttons;
        // The limit ends the loop if a release never arrives, so that the test fails instead of
        // hanging.
        while (buttons != 0 && polls < 1000) {
            GetMouse(&p, &buttons, true);
            seen.push_back(p);
            polls++;
        }
        end = p;
    }
    void KeyUp(const char* bytes, int32 numBytes) override
    {
        keysUp++;
        // Passing the key on is what lets it climb to the window, where the test looks for it.
        BView::KeyUp(bytes, numBytes);
    }
    BPoint start, end;
    uint32 firstButtons = 0;
    std::vector<BPoint> seen;
    int polls = 0;
    int keysUp = 0;
};

class Closing : public Recorder
{
  public:
    // The answer decides whether the window goes or stays; the count shows that it was asked at
    // all.
    bool QuitRequested() override
    {
        asked++;
        return allow;
    }
    int asked = 0;
    bool allow = false;
};
} // namespace

TEST(Input, PollingLoopsSeeTheMovesAndTheRelease)
{
    Shown s;
    auto* view = new Dragger(BRect(10, 10, 209, 109));
    s->AddChild(view);
    testinput::Settle(s.w);
    // The whole drag is queued before the window serves the press.
    testinput::Press(view, BPoint(20, 20), B_PRIMARY_MOUSE_BUTTON);
    testinput::Move(view, BPoint(40, 25), B_PRIMARY_MOUSE_BUTTON);
    testinput::Move(view, BPoint(60, 30), B_PRIMARY_MOUSE_BUTTON);
    testinput::Release(view, BPoint(60, 30), B_PRIMARY_MOUSE_BUTTON);
    // Serves the press, and MouseDown then takes the two moves and the release out of the queue
    // from within.
    testinput::Settle(s.w);
    EXPECT_EQ(view->start, BPoint(20, 20));
    // The first look inside MouseDown is the press, although it is over.
    EXPECT_EQ(view->firstButtons, uint32(B_PRIMARY_MOUSE_BUTTON));
    EXPECT_EQ(view->end, BPoint(60, 30));
    ASSERT_FALSE(view->seen.empty());
    // Staying under the limit proves that the loop ended because it saw the release.
    EXPECT_LT(view->polls, 1000);

    // A short click: the press is still seen.
    view->seen.clear();
    testinput::Click(view, BPoint(30, 30), B_SECONDARY_MOUSE_BUTTON);
    testinput::Settle(s.w);
    // The button was up again before MouseDown ran, yet the first look has to report the press, or
    // a click would seem never to have happened.
    EXPECT_EQ(view->firstButtons, uint32(B_SECONDARY_MOUSE_BUTTON));
}

TEST(Input, ReleasedKeysReachTheWindow)
{
    Shown s;
    auto* view = new Dragger(BRect(10, 10, 209, 109));
    s->AddChild(view);
    view->MakeFocus(true);
    testinput::Type(view, "q");
    testinput::Settle(s.w);
    EXPECT_EQ(view->keysUp, 1);
    // Other messages may arrive along with the key, so the test searches for the one it wants and
    // does not count them.
    bool found = false;
    for (const BMessage& m : s->messages) {
        int32 raw = 0;
        if (m.what == B_KEY_UP && m.FindInt32("raw_char", &raw) == B_OK && raw == 'q')
            found = true;
    }
    EXPECT_TRUE(found);

    // Also while a menu field holds the focus.
    s->messages.clear();
    auto* menu = new BPopUpMenu("");
    menu->AddItem(new BMenuItem("Report A", new BMessage('rptA')));
    auto* field = new BMenuField(BRect(10, 120, 209, 139), "D_BUT", "Reports:", menu);
    s->AddChild(field);
    field->MakeFocus(true);
    // This view does not forward keys through our own class, so the menu field has to let the
    // released key through to the window itself.
    testinput::Type(field, "k");
    testinput::Settle(s.w);
    found = false;
    for (const BMessage& m : s->messages) {
        int32 raw = 0;
        if (m.what == B_KEY_UP && m.FindInt32("raw_char", &raw) == B_OK && raw == 'k')
            found = true;
    }
    EXPECT_TRUE(found);
}

// A view reached with Tab shows a clear focus mark on the screen (its own
// picture stays as it drew it); one focused by the program or left shows none.
TEST(Input, TabShowsTheFocusMark)
{
    Shown s;
    BView* views[2];
    for (int i = 0; i < 2; i++) {
        // Two views, 100 by 50 pixels each, at y = 10 and y = 70. B_NAVIGABLE is what lets Tab
        // stop at them.
        views[i] = new BView(BRect(10, 10 + 60 * i, 109, 59 + 60 * i), "navigable", B_FOLLOW_NONE,
                             B_WILL_DRAW | B_NAVIGABLE);
        views[i]->SetViewColor(217, 217, 217);
        s->AddChild(views[i]);
    }
    // Renders the widget as shown, with anything laid over it, and counts strongly blue pixels in
    // row 1. The grey background of 217 has too much red to be counted.
    auto markPixels = [](QWidget* widget) {
        QImage image = widget->grab().toImage();
        int n = 0;
        for (int x = 0; x < image.width(); x++) {
            QColor c = image.pixelColor(x, 1);
            n += c.blue() > 180 && c.red() < 90;
        }
        return n;
    };
    views[0]->MakeFocus(true);
    testinput::Settle(s.w);
    QWidget* first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    // Focus set by the program must not show the mark; only the keyboard brings it up.
    EXPECT_EQ(markPixels(first), 0);
    testinput::Key(views[0], B_TAB);
    testinput::Settle(s.w);
    EXPECT_TRUE(views[1]->IsFocus());
    QWidget* second = QApplication::focusWidget();
    ASSERT_NE(second, first);
    // The mark has to run along nearly the whole edge, more than 80 of the 100 pixels in the row.
    EXPECT_GT(markPixels(second), 80);
    // PixelAt reads the view's own picture, so the mark must be laid over it and not painted into
    // it.
    EXPECT_EQ(views[1]->PixelAt(50, 1), views[1]->ViewColor());
    views[0]->MakeFocus(true);
    testinput::Settle(s.w);
    EXPECT_EQ(markPixels(second), 0);
}

TEST(Window, TheCloseBoxAsksQuitRequested)
{
    // Made without the scope helper, because the test itself brings the window to its end and a
    // second Quit would hit a dead window.
    auto* w = new Closing();
    w->Show();
    testinput::Settle(w);
    w->Lock();
    w->Unlock();
    // A posted quit request goes through QuitRequested; false keeps it.
    w->PostMessage(B_QUIT_REQUESTED);
    testinput::Settle(w);
    EXPECT_EQ(w->asked, 1);
    EXPECT_FALSE(w->IsHidden());
    // The close box asks the same way.
    testinput::Close(w);
    testinput::Settle(w);
    EXPECT_EQ(w->asked, 2);
    w->allow = true;
    testinput::Close(w);
    // Waits until the looper is gone, with a time limit. The window deletes itself, so from here
    // on the pointer may only be compared by IsAlive and not followed.
    process_messages_until([w] { return !BLooper::IsAlive(w); }, 2000000);
    EXPECT_FALSE(BLooper::IsAlive(w));
}

TEST(FilePanel, OpenAndSavePostToTheTarget)
{
    Shown s;
    std::string dir = testenv::MakeTempDir("panel");
    testenv::WriteFile(dir + "/Adressen", "x");
    std::string other = testenv::MakeTempDir("other");
    BMessenger target(s.w);
    entry_ref start(dir.c_str());
    BFilePanel open(B_OPEN_PANEL, &target, &start, B_FILE_NODE, false, new BMessage('ty_p'));
    open.SetButtonLabel(B_CANCEL_BUTTON, "Quatsch");
    open.Show();
    EXPECT_TRUE(open.IsShowing());
    // Picks the entry by its name in the folder that is open, which is why the file was written
    // there first.
    ASSERT_TRUE(testinput::AnswerFilePanel("Adressen"));
    testinput::Settle(s.w);
    EXPECT_FALSE(open.IsShowing()); // hides itself when done
    ASSERT_EQ(s->messages.size(), 1u);
    EXPECT_EQ(s->messages[0].what, uint32('ty_p'));
    entry_ref ref;
    ASSERT_EQ(s->messages[0].FindRef("refs", &ref), B_OK);
    EXPECT_EQ(ref.Path(), dir + "/Adressen");

    // Cancel posts nothing; the panel opens again in the folder last used.
    open.SetPanelDirectory(other.c_str());
    open.Show();
    // A null name stands for Cancel.
    ASSERT_TRUE(testinput::AnswerFilePanel(nullptr));
    testinput::Settle(s.w);
    EXPECT_EQ(s->messages.size(), 1u);
    entry_ref where;
    open.GetPanelDirectory(&where);
    EXPECT_EQ(where.Path(), other);

    BFilePanel save(B_SAVE_PANEL, &target, &start, B_FILE_NODE, false, new BMessage('ty_t'));
    save.SetSaveText("Neue Liste");
    save.Show();
    ASSERT_TRUE(testinput::AnswerFilePanel("Neue Liste"));
    testinput::Settle(s.w);
    ASSERT_EQ(s->messages.size(), 2u);
    EXPECT_EQ(s->messages[1].what, uint32('ty_t'));
    const char* name = nullptr;
    // A file to be saved need not exist yet, so the message carries the folder and the name
    // separately instead of one ref to the file.
    ASSERT_EQ(s->messages[1].FindString("name", &name), B_OK);
    EXPECT_STREQ(name, "Neue Liste");
    ASSERT_EQ(s->messages[1].FindRef("directory", &ref), B_OK);
    // The save panel begins in the folder it was given, not in the one where the first panel
    // ended.
    EXPECT_EQ(ref.Path(), dir);
}

TEST(Gallery, TheStandardViewsInOneWindow)
{
    // A picture for a person to look at: <build>/control-pictures/views.png.
    // The items are the caller's; they outlive the window.
    BStringItem first("Adressen"), second("B\xc3\xbc"
                                          "cher");
    Shown s;
    s->ResizeTo(459, 299);
    auto* bar = new BMenuBar(BRect(0, 0, 459, 14), "main menu");
    auto* file = new BMenu("File");
    file->AddItem(new BMenuItem("Open...", new BMessage('ty_o'), 'O', B_CONTROL_KEY));
    bar->AddItem(file);
    bar->AddItem(new BMenu("Pool"));
    s->AddChild(bar);
    auto* box = new BBox(BRect(10, 25, 220, 120), "box");
    box->SetLabel("Drag File here...");
    s->AddChild(box);
    box->AddChild(new BStringView(BRect(10, 20, 200, 35), "sv", "A string view"));
    box->AddChild(
        new BTextControl(BRect(10, 45, 200, 64), "NBO", "Name:", "Listname", new BMessage('tyBT')));
    auto* list = new BListView(BRect(240, 27, 430, 120), "DbList");
    // Items on the stack: the list must not delete them, neither here nor when the window closes.
    list->AddItem(&first);
    list->AddItem(&second);
    list->Select(1);
    s->AddChild(new BScrollView("Tabelle", list, B_FOLLOW_ALL, 0, false, true));
    auto* tabs = new BTabView(BRect(10, 130, 449, 270), "_tab_view");
    s->AddChild(tabs);
    auto* text =
        new BTextView(BRect(0, 0, 420, 100), "TMTextView", BRect(0, 0, 420, 100), B_FOLLOW_ALL);
    // The literal is split after the separator because F is a hex digit and would be drawn into
    // the escape.
    text->SetText("Field one\x02"
                  "Field two\x02\nM\xfcller");
    tabs->AddTab(text, new BTab());
    tabs->TabAt(0)->SetLabel("Tabelle");
    tabs->AddTab(new BView(BRect(0, 0, 420, 100), "Formular", B_FOLLOW_ALL, B_WILL_DRAW));
    auto* menu = new BPopUpMenu("");
    menu->AddItem(new BMenuItem("Report A", new BMessage('rptA')));
    menu->ItemAt(0)->SetMarked(true);
    s->AddChild(new BMenuField(BRect(10, 275, 220, 294), "D_BUT", "Report:", menu));
    auto* status = new BStatusBar(BRect(240, 262, 449, 296), "StatBar", "-a-", "-b-");
    s->AddChild(status);
    status->Update(40);
    // Everything has to be laid out and drawn before the picture is taken; how it looks is left to
    // the viewer, and only writing it is checked.
    testinput::Settle(s.w);
    s->Sync();
    const char* root = getenv("DRAVO_TEST_ROOT");
    std::string dir = root ? std::string(root) + "/../../control-pictures" : "/tmp";
    std::string mk = "mkdir -p '" + dir + "'";
    ASSERT_EQ(system(mk.c_str()), 0);
    EXPECT_TRUE(s->WriteImage((dir + "/views.png").c_str()));
}

TEST(Invokers, ATargetWindowThatQuitIsNotTouched)
{
    Shown s;
    auto* other = new Recorder(BRect(500, 50, 699, 249));
    other->Show();
    auto* button = new BControl(BRect(0, 0, 20, 20), "c", "c", new BMessage('ctl1'), B_FOLLOW_NONE,
                                B_WILL_DRAW);
    s->AddChild(button);
    // The item belongs to no menu, so it has no window to fall back on and depends entirely on
    // SetTarget.
    BMenuItem item("Send", new BMessage('itm1'));
    button->SetTarget(other);
    item.SetTarget(other);
    EXPECT_EQ(button->Invoke(), B_OK);
    EXPECT_EQ(item.Invoke(), B_OK);
    testinput::Settle(other);
    EXPECT_EQ(other->messages.size(), 2u);

    // The target is gone: invoking fails instead of following it.
    other->Lock();
    other->Quit();
    // The target has to be looked up as a live looper before use; following the stored pointer
    // would touch freed memory.
    EXPECT_NE(button->Invoke(), B_OK);
    EXPECT_NE(item.Invoke(), B_OK);
    testinput::Settle(s.w);
    // A failed call must not be sent to the button's own window instead.
    EXPECT_TRUE(s->messages.empty());
}

TEST(ScrollBar, OutlivesItsTargetView)
{
    Shown s;
    auto* target = new BView(BRect(0, 0, 99, 99), "t", B_FOLLOW_NONE, B_WILL_DRAW);
    auto* bar = new BScrollBar(BRect(100, 0, 113, 99), "bar", target, 0, 500, B_VERTICAL);
    s->AddChild(target);
    s->AddChild(bar);
    // Creating the bar with a target also registers it there, but only for its own direction.
    EXPECT_EQ(target->ScrollBar(B_VERTICAL), bar);
    EXPECT_EQ(target->ScrollBar(B_HORIZONTAL), nullptr);
    // Calls the hook directly, as a moved bar would, and the view scrolls to that value.
    bar->ValueChanged(25);
    EXPECT_EQ(target->Bounds().top, 25);

    // The view goes first: the bar forgets it and scrolls nothing.
    target->RemoveSelf();
    delete target;
    // The view has to tell its bar when it is deleted, or the bar would keep a dangling pointer.
    EXPECT_EQ(bar->Target(), nullptr);
    // Nothing is left to compare; the check is that the call returns without touching the deleted
    // view.
    bar->ValueChanged(40);
}
