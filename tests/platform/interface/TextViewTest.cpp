// The text view through real input: keys, mouse and the clipboard reach it
// through the window's queue, as the user's do.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TestInput.h"
#include "platform/interface/TextView.h"
#include "platform/interface/Window.h"
#include "platform/interface/private/TextBuffer.h"

namespace {

struct Shown
{
    BWindow* w = new BWindow(BRect(50, 50, 449, 349), "text", B_TITLED_WINDOW, 0);
    BTextView* text;
    BScrollView* scroll;
    explicit Shown(bool wrap = false)
    {
        text = new BTextView(BRect(10, 10, 309, 209), "btv", BRect(0, 0, 299, 199), B_FOLLOW_ALL,
                             B_WILL_DRAW | B_NAVIGABLE);
        text->SetWordWrap(wrap);
        scroll = new BScrollView("scroll", text, B_FOLLOW_ALL, 0, false, true, B_FANCY_BORDER);
        w->AddChild(scroll);
        w->Show();
        text->MakeFocus(true);
        Settle();
    }
    ~Shown()
    {
        w->Lock();
        w->Quit();
    }
    void Settle()
    {
        testinput::Settle(w);
        process_pending_messages(0);
    }
    void Type(const char* s)
    {
        testinput::Type(text, s);
        Settle();
    }
    void Key(int32 key, uint32 modifiers = 0)
    {
        testinput::Key(text, key, modifiers);
        Settle();
    }
    std::string Text() const { return std::string(text->Text(), size_t(text->TextLength())); }
    std::pair<int32, int32> Selection() const
    {
        int32 a = -1, b = -1;
        text->GetSelection(&a, &b);
        return {a, b};
    }
    // The middle of the character at offset, in view coordinates.
    BPoint At(int32 offset) const
    {
        float height = 0;
        BPoint p = text->PointAt(offset, &height);
        return BPoint(p.x + 1, p.y + height / 2);
    }
};

using Sel = std::pair<int32, int32>;

bool IsBackground(rgb_color c)
{
    return c.red == 255 && c.green == 255 && c.blue == 255;
}

// Pixels in a box of the view that are not the white background.
int InkIn(BView* view, BRect box)
{
    int ink = 0;
    for (float y = box.top; y <= box.bottom; y++)
        for (float x = box.left; x <= box.right; x++)
            if (!IsBackground(view->PixelAt(x, y)))
                ink++;
    return ink;
}

} // namespace

TEST(TextView, BytesComeBackAsTheyWent)
{
    Shown s;
    // The field separator, Latin-1, UTF-8 of 2, 3 and 4 bytes, and bytes that
    // are no UTF-8: a lone continuation, an overlong form, a surrogate, a cut
    // sequence, a lead byte past U+10FFFF, and our own private-use carrier.
    const std::string cases[] = {
        "Name\x02M\xfcller\x02",
        "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
        "\x80 \xc0\xaf \xed\xa0\x80 \xe2\x82",
        "\xf8\x80\x80 \xf4\x90\x80\x80 \xef\x9c\x80\xff",
        "tab\there\r\nend\x01\x1f",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        s.text->SetText(bytes.data(), int32(bytes.size()));
        EXPECT_EQ(s.Text(), bytes);
        // In pieces, byte by byte.
        s.text->SetText("");
        for (char c : bytes)
            s.text->Insert(&c, 1);
        EXPECT_EQ(s.Text(), bytes);
        // Through the clipboard.
        s.text->SelectAll();
        s.Key('c', B_COMMAND_KEY);
        s.text->SetText("[]");
        s.text->Select(1, 1);
        s.Key('v', B_COMMAND_KEY);
        EXPECT_EQ(s.Text(), "[" + bytes + "]");
    }
    // Typed text that is not ASCII goes in as UTF-8.
    s.text->SetText("");
    s.Type("\xc3\xbc\xc3\x9f\xe2\x82\xac");
    EXPECT_EQ(s.Text(), "\xc3\xbc\xc3\x9f\xe2\x82\xac");
    // The caret steps over a whole character, and over a raw byte alone.
    s.text->SetText("a\xc3\xa9\xff"
                    "b");
    s.text->Select(1, 1);
    s.Key(B_RIGHT_ARROW);
    EXPECT_EQ(s.Selection(), Sel(3, 3));
    s.Key(B_RIGHT_ARROW);
    EXPECT_EQ(s.Selection(), Sel(4, 4));
    s.Key(B_BACKSPACE);
    s.Key(B_BACKSPACE);
    EXPECT_EQ(s.Text(), "ab");
}

TEST(TextView, TheSeparatorShowsAsAMark)
{
    Shown s;
    s.text->SetText("\x02\x02\x02\x02 \n    ");
    s.text->Select(20, 20);
    s.w->Sync();
    // Marks in the first line, nothing where blanks stand in the second.
    BPoint first = s.text->PointAt(0);
    BPoint fifth = s.text->PointAt(4);
    float height = s.text->LineHeight();
    EXPECT_GT(InkIn(s.text, BRect(first.x, first.y, fifth.x - 1, first.y + height - 1)), 10);
    BPoint second = s.text->PointAt(6);
    BPoint end = s.text->PointAt(10);
    EXPECT_EQ(InkIn(s.text, BRect(second.x + 2, second.y, end.x - 1, second.y + height - 1)), 0);
}

TEST(TextView, TypingAndEditingKeys)
{
    Shown s;
    s.Type("Hallo\nWelt");
    EXPECT_EQ(s.Text(), "Hallo\nWelt");
    EXPECT_EQ(s.text->CountLines(), 2);
    EXPECT_EQ(s.text->CurrentLine(), 1);
    s.Key(B_HOME);
    s.Type("- ");
    s.Key(B_UP_ARROW);
    s.Key(B_END);
    s.Type("!");
    s.Key(B_LEFT_ARROW);
    s.Key(B_LEFT_ARROW);
    s.Key(B_DELETE);
    EXPECT_EQ(s.Text(), "Hall!\n- Welt");
    s.Key(B_END, B_COMMAND_KEY);
    s.Key(B_BACKSPACE);
    s.Type("\t");
    EXPECT_EQ(s.Text(), "Hall!\n- Wel\t");
    // Not editable: keys move and select, but change nothing.
    s.text->MakeEditable(false);
    s.Type("xyz");
    s.Key(B_BACKSPACE);
    EXPECT_EQ(s.Text(), "Hall!\n- Wel\t");
}

TEST(TextView, SelectingWithKeys)
{
    Shown s;
    s.text->SetText("one two\nthree four\nfive");
    s.text->Select(4, 4);
    s.Key(B_RIGHT_ARROW, B_SHIFT_KEY);
    s.Key(B_RIGHT_ARROW, B_SHIFT_KEY);
    EXPECT_EQ(s.Selection(), Sel(4, 6));
    // Down keeps the x: below "tw|o" in the next line.
    s.Key(B_DOWN_ARROW, B_SHIFT_KEY);
    BPoint below(s.text->PointAt(6).x, s.text->PointAt(8).y + 2);
    EXPECT_EQ(s.Selection(), Sel(4, s.text->OffsetAt(below)));
    EXPECT_EQ(s.text->LineAt(s.Selection().second), 1);
    s.Key(B_END, B_SHIFT_KEY);
    EXPECT_EQ(s.Selection(), Sel(4, 18));
    // Back past the anchor: the selection turns round.
    s.Key(B_HOME, B_SHIFT_KEY);
    s.Key(B_UP_ARROW, B_SHIFT_KEY);
    EXPECT_EQ(s.Selection(), Sel(0, 4));
    // An arrow without shift ends the selection at its side.
    s.Key(B_RIGHT_ARROW);
    EXPECT_EQ(s.Selection(), Sel(4, 4));
    s.Key(B_RIGHT_ARROW, B_COMMAND_KEY);
    EXPECT_EQ(s.Selection(), Sel(7, 7));
    s.Key(B_END, B_COMMAND_KEY | B_SHIFT_KEY);
    EXPECT_EQ(s.Selection(), Sel(7, s.text->TextLength()));
    s.Key('a', B_COMMAND_KEY);
    EXPECT_EQ(s.Selection(), Sel(0, s.text->TextLength()));
    // Typing replaces the selection.
    s.Type("x");
    EXPECT_EQ(s.Text(), "x");
}

TEST(TextView, PageKeysMoveByAScreen)
{
    Shown s;
    std::string lines;
    for (int i = 0; i < 200; i++)
        lines += "line " + std::to_string(i) + "\n";
    s.text->SetText(lines.c_str());
    s.Settle();
    s.Key(B_PAGE_DOWN);
    int32 line = s.text->CurrentLine();
    int32 page = int32(200 / s.text->LineHeight());
    EXPECT_GE(line, page - 2);
    EXPECT_LE(line, page + 1);
    EXPECT_GT(s.text->Bounds().top, 0);
    s.Key(B_PAGE_DOWN, B_SHIFT_KEY);
    EXPECT_EQ(s.Selection().first, s.text->OffsetAt(line));
    s.Key(B_PAGE_UP);
    s.Key(B_PAGE_UP);
    EXPECT_EQ(s.text->CurrentLine(), 0);
    EXPECT_EQ(s.text->Bounds().top, 0);
}

TEST(TextView, SelectingWithTheMouse)
{
    Shown s;
    s.text->SetText("alpha beta gamma\ndelta epsilon");
    s.Settle();
    // Press, drag over two lines, release.
    testinput::Press(s.text, s.At(6), B_PRIMARY_MOUSE_BUTTON);
    testinput::Move(s.text, s.At(12), B_PRIMARY_MOUSE_BUTTON);
    testinput::Move(s.text, s.At(23), B_PRIMARY_MOUSE_BUTTON);
    testinput::Release(s.text, s.At(23), B_PRIMARY_MOUSE_BUTTON);
    s.Settle();
    EXPECT_EQ(s.Selection(), Sel(6, 23));
    // A click puts the caret, shift+click extends from it.
    testinput::Click(s.text, s.At(2));
    s.Settle();
    EXPECT_EQ(s.Selection(), Sel(2, 2));
    s.Key(B_RIGHT_ARROW, B_SHIFT_KEY);
    EXPECT_EQ(s.Selection(), Sel(2, 3));
    // A double click takes the word; a click past a line's end its end.
    testinput::DoubleClick(s.text, s.At(8));
    s.Settle();
    EXPECT_EQ(s.Selection(), Sel(6, 10));
    testinput::Click(s.text, BPoint(290, s.At(0).y));
    s.Settle();
    EXPECT_EQ(s.Selection(), Sel(16, 16));
    testinput::Click(s.text, BPoint(5, 190));
    s.Settle();
    EXPECT_EQ(s.Selection(), Sel(30, 30));
    // A drag held below the view scrolls on towards the pointer.
    std::string lines;
    for (int i = 0; i < 100; i++)
        lines += "line " + std::to_string(i) + "\n";
    s.text->SetText(lines.c_str());
    s.Settle();
    testinput::Press(s.text, s.At(2), B_PRIMARY_MOUSE_BUTTON);
    testinput::Move(s.text, BPoint(20, 230), B_PRIMARY_MOUSE_BUTTON);
    process_pending_messages(500000);
    float top = s.text->Bounds().top;
    EXPECT_GT(top, 2 * s.text->LineHeight());
    testinput::Release(s.text, BPoint(20, top + 230), B_PRIMARY_MOUSE_BUTTON);
    s.Settle();
    EXPECT_EQ(s.Selection().first, 2);
    EXPECT_GT(s.text->LineAt(s.Selection().second), int32((top + 200) / s.text->LineHeight()) - 2);
    // It stops with the release.
    top = s.text->Bounds().top;
    process_pending_messages(200000);
    EXPECT_EQ(s.text->Bounds().top, top);
}

TEST(TextView, CopyCutAndPaste)
{
    Shown s;
    s.text->SetText("red green blue");
    s.text->Select(4, 9);
    s.Key('c', B_COMMAND_KEY);
    s.Key(B_END, B_COMMAND_KEY);
    s.Type(" ");
    s.Key('v', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "red green blue green");
    s.text->Select(0, 4);
    s.Key('x', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "green blue green");
    s.Key(B_END, B_COMMAND_KEY);
    s.Key('v', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "green blue greenred ");
    // Not editable: copy works, cut and paste change nothing.
    s.text->MakeEditable(false);
    s.text->Select(0, 5);
    s.Key('c', B_COMMAND_KEY);
    s.Key('x', B_COMMAND_KEY);
    s.text->Select(0, 0);
    s.Key('v', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "green blue greenred ");
    s.text->MakeEditable(true);
    s.Key('v', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "greengreen blue greenred ");
}

TEST(TextView, UndoesTheUsersEditsOnly)
{
    Shown s;
    s.text->Insert("Program text\n");
    s.Type("typed");
    s.Key(B_BACKSPACE);
    s.Key(B_BACKSPACE);
    s.Type("!");
    EXPECT_EQ(s.Text(), "Program text\ntyp!");
    // Typing is one step, the deletes another, the last typing a third.
    s.Key('z', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "Program text\ntyp");
    s.Key('z', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "Program text\ntyped");
    s.Key('z', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "Program text\n");
    // The program's insert is no step of the user's.
    s.Key('z', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "Program text\n");
    s.Key('y', B_COMMAND_KEY);
    s.Key('z', B_COMMAND_KEY | B_SHIFT_KEY);
    EXPECT_EQ(s.Text(), "Program text\ntyp");
    // A cut and its paste.
    s.text->Select(0, 8);
    s.Key('x', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "text\ntyp");
    s.Key('z', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "Program text\ntyp");
    EXPECT_EQ(s.Selection(), Sel(0, 8));
    // A program edit forgets every step: erasing keeps nothing.
    EXPECT_TRUE(s.text->CanUndo());
    s.text->SelectAll();
    s.text->Clear();
    EXPECT_FALSE(s.text->CanUndo());
    EXPECT_FALSE(s.text->CanRedo());
    s.Key('z', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "");
    s.Type("ab");
    s.text->SetText("set");
    s.Key('z', B_COMMAND_KEY);
    EXPECT_EQ(s.Text(), "set");
}

TEST(TextView, WordWrapFollowsTheTextRect)
{
    Shown s(true);
    std::string words;
    for (int i = 0; i < 40; i++)
        words += "word" + std::to_string(i) + " ";
    words += "\nshort";
    s.text->SetText(words.c_str());
    s.Settle();
    int32 lines = s.text->CountLines();
    EXPECT_GT(lines, 4);
    float right = s.text->TextRect().right;
    // Every shown line fits, and breaks only between words.
    for (int32 line = 0; line + 1 < lines; line++) {
        int32 end = s.text->OffsetAt(line + 1);
        EXPECT_LE(s.text->PointAt(end - 1).x, right) << line;
        char before = s.text->Text()[end - 1];
        EXPECT_TRUE(before == ' ' || before == '\n') << line;
    }
    EXPECT_EQ(s.text->LineAt(s.text->TextLength()), lines - 1);
    // Typing at the start wraps again; a wider rect needs fewer lines.
    s.text->Select(0, 0);
    s.Type("more ");
    EXPECT_GE(s.text->CountLines(), lines);
    s.text->ResizeBy(-100, 0);
    s.Settle();
    EXPECT_GT(s.text->CountLines(), lines);
    EXPECT_EQ(s.text->TextRect().right, right - 100);
    // Off: one line per line feed; the text is the same.
    s.text->SetWordWrap(false);
    EXPECT_EQ(s.text->CountLines(), 2);
    EXPECT_EQ(s.Text(), "more " + words);
}

TEST(TextView, CaretAndSelectionAreDrawn)
{
    Shown s;
    s.text->SetText("caret   here\nselected words");
    s.text->Select(6, 6);
    s.w->Sync();
    BPoint caret = s.text->PointAt(6);
    float height = s.text->LineHeight();
    BRect column(caret.x - 1, caret.y + 2, caret.x + 1, caret.y + height - 3);
    EXPECT_GE(InkIn(s.text, column), int(height) - 5);
    // Selected: the highlight stands behind the words, not elsewhere.
    s.text->Select(13, 21);
    s.w->Sync();
    BPoint from = s.text->PointAt(13), to = s.text->PointAt(21);
    rgb_color inside = s.text->PixelAt(from.x + 1, from.y + 1);
    EXPECT_FALSE(IsBackground(inside));
    EXPECT_TRUE(IsBackground(s.text->PixelAt(to.x + 20, to.y + 1)));
    EXPECT_EQ(InkIn(s.text, column), 0); // no caret with a selection
    // Another view takes the focus: no caret.
    s.text->Select(6, 6);
    auto* other = new BTextView(BRect(320, 10, 380, 40), "other", BRect(0, 0, 60, 30),
                                B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
    s.w->AddChild(other);
    other->MakeFocus(true);
    s.Settle();
    s.w->Sync();
    EXPECT_EQ(InkIn(s.text, column), 0);
    // The caret stays meanwhile: an insert from a menu goes there.
    s.text->Insert("+");
    EXPECT_EQ(s.Text(), "caret +  here\nselected words");
    s.text->Delete(6, 7);
    const char* root = getenv("DRAVO_TEST_ROOT");
    s.text->MakeFocus(true);
    s.text->Select(13, 21);
    s.Settle();
    s.w->WriteImage((std::string(root ? root : "/tmp") + "/textview.png").c_str());
}

TEST(TextView, DrawsOncePerTurn)
{
    Shown s;
    static int pushes;
    static BView* watched;
    pushes = 0;
    watched = s.text;
    BView::SetScreenHook([](const BView* view) {
        if (view == watched)
            pushes++;
    });
    for (int i = 0; i < 5000; i++) {
        s.text->Insert("card\x02"
                       "field\x02");
        s.text->Insert("\n");
    }
    float min = -1, max = -1;
    BScrollBar* bar = s.scroll->ScrollBar(B_VERTICAL);
    bar->GetRange(&min, &max);
    EXPECT_EQ(max, 0); // not yet: once the turn ends
    s.Settle();
    BView::SetScreenHook(nullptr);
    EXPECT_LE(pushes, 2);
    EXPECT_GE(pushes, 1);
    bar->GetRange(&min, &max);
    float content = 5001 * s.text->LineHeight();
    EXPECT_NEAR(max, content - (s.text->Bounds().Height() + 1), 1);
    // Erased, filled and scrolled to the end in one turn: the bar shows
    // where the text stands.
    s.text->SelectAll();
    s.text->Clear();
    for (int i = 0; i < 9000; i++)
        s.text->Insert("line\n");
    s.text->ScrollToOffset(s.text->TextLength());
    s.Settle();
    BPoint end = s.text->PointAt(s.text->TextLength());
    EXPECT_GE(end.y, s.text->Bounds().top);
    EXPECT_LE(end.y + s.text->LineHeight(), s.text->Bounds().bottom + 1);
    EXPECT_EQ(bar->Value(), s.text->Bounds().top);
    // The bar scrolls the text.
    bar->SetValue(300);
    EXPECT_EQ(s.text->Bounds().top, 300);
    EXPECT_EQ(s.text->LineAt(BPoint(0, 300)), int32(300 / s.text->LineHeight()));
}

TEST(TextView, TheTablePagesUseAtAMillionLines)
{
    Shown s;
    const int32 count = 1000000;
    auto card = [](int32 i) {
        return "Card " + std::to_string(i) + "\x02" + "M\xfcller\x02" + std::to_string(i * 7) +
               "\x02";
    };
    for (int round = 0; round < 2; round++) {
        // Erase, as the page does before every search.
        s.text->SelectAll();
        s.text->Clear();
        s.text->ScrollToOffset(s.text->TextLength());
        EXPECT_EQ(s.text->TextLength(), 0);
        EXPECT_EQ(s.text->CountLines(), 1);
        for (int32 i = 0; i < count; i++) {
            std::string line = card(i);
            s.text->Insert(line.c_str());
            s.text->Insert("\n");
        }
        s.Settle();
        EXPECT_EQ(s.text->CountLines(), count + 1);
        EXPECT_FALSE(s.text->CanUndo());
    }
    // The line the user clicks on, far down, and the card text from there.
    int32 target = 765432;
    s.text->ScrollToOffset(s.text->OffsetAt(target));
    s.Settle();
    BPoint where = s.text->PointAt(s.text->OffsetAt(target) + 3);
    testinput::Click(s.text, BPoint(where.x, where.y + 2));
    s.Settle();
    EXPECT_EQ(s.text->CurrentLine(), target);
    int32 start = 0, end = 0;
    s.text->GetSelection(&start, &end);
    EXPECT_EQ(s.text->LineAt(start), target);
    const char* from = s.text->Text() + s.text->OffsetAt(s.text->CurrentLine());
    EXPECT_EQ(std::string(from, strchr(from, '\n') - from), card(target));
    // The end is in sight after scrolling there.
    s.text->ScrollToOffset(s.text->TextLength());
    s.Settle();
    BPoint last = s.text->PointAt(s.text->TextLength());
    EXPECT_GE(last.y, s.text->Bounds().top);
    EXPECT_LE(last.y + s.text->LineHeight(), s.text->Bounds().bottom + 1);
    s.text->SelectAll();
    s.text->Clear();
    s.text->ScrollToOffset(s.text->TextLength());
    EXPECT_EQ(s.text->CountLines(), 1);
    EXPECT_EQ(s.text->Bounds().top, 0);
}

TEST(TextView, EditsKeepTheLinesOfAPlainCopy)
{
    // Random edits of bytes and line feeds against a std::string.
    TextBuffer buffer;
    std::string copy;
    uint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    };
    const char alphabet[] = "ab\n\x02\xc3\xa9\xff\n";
    for (int round = 0; round < 3000; round++) {
        int32 size = int32(copy.size());
        int32 from = size ? int32(next() % uint32(size + 1)) : 0;
        int32 to = std::min(size, from + int32(next() % 6));
        if (next() % 8 == 0)
            from = to = size; // appends, as the table page does
        std::string bytes;
        for (uint32 n = next() % 7; n > 0; n--)
            bytes += alphabet[next() % (sizeof alphabet - 1)];
        if (next() % 50 == 0) {
            to = size; // large erases now and then
            bytes.clear();
        }
        ASSERT_TRUE(buffer.Replace(from, to, bytes.data(), int32(bytes.size())));
        copy.replace(size_t(from), size_t(to - from), bytes);
        ASSERT_EQ(std::string(buffer.Data(), size_t(buffer.Length())), copy);
        ASSERT_EQ(buffer.Data()[buffer.Length()], '\0');
        int32 lines = 1 + int32(std::count(copy.begin(), copy.end(), '\n'));
        ASSERT_EQ(buffer.CountLines(), lines);
        int32 line = 0;
        for (int32 at = 0; at <= int32(copy.size()); at++) {
            ASSERT_EQ(buffer.LineAt(at), line) << at;
            if (at < int32(copy.size()) && copy[size_t(at)] == '\n') {
                ASSERT_EQ(buffer.LineEnd(line), at);
                line++;
                ASSERT_EQ(buffer.LineStart(line), at + 1);
            }
        }
    }
    // The text's own bytes inserted into it, while it grows.
    std::string big(size_t(3) << 20, 'x');
    big[5] = '\n';
    ASSERT_TRUE(buffer.Replace(0, buffer.Length(), big.data(), int32(big.size())));
    ASSERT_TRUE(buffer.Insert(buffer.Length(), buffer.Data(), buffer.Length()));
    EXPECT_EQ(std::string(buffer.Data(), size_t(buffer.Length())), big + big);
    EXPECT_EQ(buffer.CountLines(), 3);
}

namespace {
struct Held : BTextLines
{
    std::vector<std::string> lines;
    const char* LineBytes(int32 line, int32* length) const override
    {
        *length = int32(lines[size_t(line)].size());
        return lines[size_t(line)].data();
    }
};
} // namespace

TEST(TextView, LinesHeldElsewhereReadAsTheirJoinedText)
{
    // Lines of every kind (empty, UTF-8 cut by a line's end, bytes that are
    // not UTF-8, field ends) read in place as the joined text reads.
    Held held;
    held.lines = {"", "a\x02b\x02", "\xc3\xa4\xc3", "\xff\xfe", "\xe2\x80\xa6x", ""};
    std::string joined;
    for (const std::string& line : held.lines)
        joined += line + '\n';
    TextBuffer in;
    TextBuffer own;
    ASSERT_TRUE(in.SetLines(&held, int32(held.lines.size())));
    ASSERT_TRUE(own.Replace(0, 0, joined.data(), int32(joined.size())));
    ASSERT_EQ(in.Source(), &held);
    ASSERT_EQ(in.Length(), own.Length());
    ASSERT_EQ(in.CountLines(), own.CountLines());
    for (int32 at = 0; at <= own.Length(); at++) {
        ASSERT_EQ(in.LineAt(at), own.LineAt(at)) << at;
        ASSERT_EQ(in.ByteAt(at), own.ByteAt(at)) << at;
        ASSERT_EQ(in.CharLength(at), own.CharLength(at)) << at;
        ASSERT_EQ(in.CharStart(at), own.CharStart(at)) << at;
        for (int32 to = at; to <= own.Length(); to++) {
            std::string a, b;
            in.CopyOut(at, to, &a);
            own.CopyOut(at, to, &b);
            ASSERT_EQ(a, b) << at << ".." << to;
        }
    }
    for (int32 line = 0; line + 1 < in.CountLines(); line++)
        EXPECT_EQ(in.LineData(line), held.lines[size_t(line)].data()); // no copy
    // An edit in the middle takes a copy first; the source is read no more.
    ASSERT_TRUE(in.Replace(3, 4, "Z", 1));
    EXPECT_EQ(in.Source(), nullptr);
    joined.replace(3, 1, "Z");
    EXPECT_EQ(std::string(in.Data(), size_t(in.Length())), joined);
    // A line that holds a line feed itself is copied at once.
    held.lines = {"one\ntwo", "three"};
    ASSERT_TRUE(in.SetLines(&held, 2));
    EXPECT_EQ(in.Source(), nullptr);
    EXPECT_EQ(std::string(in.Data()), "one\ntwo\nthree\n");
    EXPECT_EQ(in.CountLines(), 4);
}

TEST(TextView, ColumnsStandAtTheirStopsAndCopyAsTabs)
{
    Held held; // outlives the view that reads it
    Shown s;
    held.lines = {"Ada\x02London\x02"
                  "36\x02",
                  "Bartholomew\x02Rome\x02",
                  "C\x02\x02"
                  "7\x02"
                  "extra"};
    s.text->SetColumns('\x02', {"Name", "Town", "Age"});
    ASSERT_TRUE(s.text->SetLines(&held, 3));
    EXPECT_TRUE(s.text->ShowsLinesInPlace());
    std::vector<float> stops = s.text->ColumnStops();
    ASSERT_EQ(stops.size(), 5u); // three titled columns, the text after the last end, the end
    // Each cell starts at its column, whatever came before it on the line.
    for (int32 line = 0; line < 3; line++) {
        int32 start = s.text->OffsetAt(line);
        const std::string& bytes = held.lines[size_t(line)];
        size_t second = bytes.find('\x02') + 1;
        EXPECT_NEAR(s.text->PointAt(start + int32(second)).x, stops[1] + 4, 0.5) << line;
        // A click in the second column lands in the second cell.
        BPoint at = s.text->PointAt(start);
        int32 offset = s.text->OffsetAt(BPoint(stops[1] + 5, at.y + 2));
        EXPECT_EQ(offset, start + int32(second)) << line;
    }
    s.text->SelectAll();
    EXPECT_EQ(s.text->SelectionAsTabbed(), "Ada\tLondon\t36\nBartholomew\tRome\nC\t\t7\textra\n");
    // A wider cell typed in widens its column; the bytes are as typed.
    s.text->Select(0, 0);
    for (int i = 0; i < 20; i++)
        s.text->KeyDown("W", 1);
    EXPECT_FALSE(s.text->ShowsLinesInPlace());
    EXPECT_GT(s.text->ColumnStops()[1], stops[1]);
    EXPECT_EQ(std::string(s.text->Text(), 24), std::string(20, 'W') + "Ada\x02");
}

TEST(TextView, WrappedLinesAfterEditsAreThoseOfAFreshLayout)
{
    // Lines wrapped piece by piece while editing match a layout of the
    // whole text from scratch.
    Shown s(true);
    auto* fresh = new BTextView(BRect(10, 220, 309, 280), "fresh", BRect(0, 0, 299, 60),
                                B_FOLLOW_NONE, B_WILL_DRAW);
    fresh->SetWordWrap(true);
    s.w->AddChild(fresh);
    uint32 seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    };
    const char* pieces[] = {"word ",
                            "longerword ",
                            "\n",
                            "x",
                            "\xc3\xa9t\xc3\xa9 ",
                            "\x02",
                            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
    for (int round = 0; round < 400; round++) {
        int32 size = s.text->TextLength();
        int32 at = size ? int32(next() % uint32(size + 1)) : 0;
        if (next() % 4 == 0 && size > 0)
            s.text->Delete(at, std::min(size, at + int32(next() % 12)));
        else {
            const char* piece = pieces[next() % 7];
            s.text->Insert(at, piece, int32(strlen(piece)));
        }
        if (round % 20 != 0)
            continue;
        fresh->SetText(s.text->Text(), s.text->TextLength());
        ASSERT_EQ(s.text->CountLines(), fresh->CountLines()) << round;
        for (int32 line = 0; line < fresh->CountLines(); line++)
            ASSERT_EQ(s.text->OffsetAt(line), fresh->OffsetAt(line)) << round << " " << line;
    }
}

// A long table is measured on several threads: its column stops are those
// of a measure on one thread, with the widest cells in lines of printable
// ASCII and in lines the font must measure, at either end of the table.
TEST(TextView, ALongTableStandsAsOnOneThread)
{
    Held held;
    for (int32 i = 0; i < 300000; i++) {
        std::string line = std::string(size_t(i % 23), char('a' + i % 26)) + '\x02' +
                           std::to_string(i) + '\x02' + std::string(size_t(i % 7), 'M');
        if (i % 1000 == 0)
            line += "\x02\xc3\xa4\xc3\xb6\x02\x01\xff"; // through the font
        held.lines.push_back(line);
    }
    held.lines[5] = "W\x02" + std::string(40, 'W') + "\x02x";
    held.lines[299990] = "\xe2\x80\xa6" + std::string(60, 'm') + "\x02y\x02z\x02\x02q";
    held.lines[150001] = std::string(80, 'i') + "\x02\x02\x02\x02\x02\x02" + std::string(9, '@');
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    std::vector<float> stops[2];
    for (int one = 0; one < 2; one++) {
        if (one) {
            cpu_set_t single;
            CPU_ZERO(&single);
            for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
                if (CPU_ISSET(cpu, &all)) {
                    CPU_SET(cpu, &single);
                    break;
                }
            }
            ASSERT_EQ(sched_setaffinity(0, sizeof(single), &single), 0);
        }
        Shown s;
        s.text->SetColumns('\x02', {"A", "B"});
        ASSERT_TRUE(s.text->SetLines(&held, int32(held.lines.size())));
        stops[one] = s.text->ColumnStops();
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(stops[0], stops[1]);
    EXPECT_EQ(stops[0].size(), 8u); // the start and seven columns
}
