// The styled button: every style in both states at the pixels that tell them
// apart, the label, and its behaviour under real clicks and drops.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cmath>

#include "platform/app/MessageRunner.h"
#include "platform/app/Messenger.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/support/OS.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/MessageCodes.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/VyButA.h"

using namespace controltest;

namespace {
// The outline colour, in both states.
const rgb_color kGrey = {96, 96, 96, 255};
const rgb_color kOff = {217, 217, 217, 255};

// The colours a button is drawn in: a lighter and a darker shade for each state, and the on colour
// itself.
struct Shades
{
    rgb_color offLight, offDark, onLight, onDark, on;
};
// Reads the on colour of the class at the time of the call, so it must run after SetUp has set the
// colours. For the off colour, 217 / 0.891 = 243.5 gives 243 as the light shade and 217 / 1.42 =
// 152.8 gives 152 as the dark one.
Shades Current()
{
    rgb_color on = VyButA::OnColor();
    return {vytint_color(kOff, 0.891f), vytint_color(kOff, 1.42f), vytint_color(on, 0.891f),
            vytint_color(on, 1.42f), on};
}

// A button that counts its drawings.
class CountingButton : public VyButA
{
  public:
    using VyButA::VyButA;
    void Draw(BRect r) override
    {
        // Tests compare this count before and after a step, since showing the window draws the
        // button too.
        draws++;
        VyButA::Draw(r);
    }
    int draws = 0;
};

struct ButtonTest : public ::testing::Test
{
    void SetUp() override
    {
        // The class-wide style and colours start as the first button set them.
        VyButA probe(BRect(0, 0, 10, 10), "probe", "", false, 0);
        // Style and colours belong to the class, so one that a test clicks or drops would
        // otherwise carry over into the next test. The probe is needed only to call the setters
        // and is not put into a window.
        probe.SetGlobalStyle(0);
        probe.SetColors(ui_color(B_MENU_BACKGROUND_COLOR), kOff);
    }
};
} // namespace

TEST_F(ButtonTest, EveryStyleInBothStates)
{
    WindowHolder w;
    // Sample points per style: outline grey, upper-left shade U, lower-right
    // shade D and face, for a button of 80 x 24 pixels (bounds 0..79, 0..23).
    struct Probe
    {
        int style;
        BPoint grey, u, d, face;
    };
    const Probe probes[] = {
        {0, {1, 11}, {2, 11}, {30, 21}, {12, 8}},  {1, {0, 10}, {1, 10}, {77, 12}, {10, 11}},
        {2, {1, 12}, {2, 12}, {77, 12}, {10, 12}}, {3, {1, 1}, {2, 10}, {77, 10}, {10, 12}},
        {5, {0, 0}, {1, 10}, {78, 10}, {10, 12}},  {6, {1, 1}, {2, 10}, {77, 10}, {10, 12}},
    };
    Shades s = Current();
    for (bool value : {false, true}) {
        for (const Probe& p : probes) {
            auto* button = new VyButA(BRect(10, 10, 89, 33), "b", "ab", value, 'tst1');
            // The style given here is private to the button. The pair true, false makes it a
            // toggle; the momentary buttons below pass false, true.
            button->SetStyle(p.style, true, false);
            w->AddChild(button);
            // Drawn directly, so the pixels can be read without running the message loop.
            button->Draw(button->Bounds());
            // The shades change places with the state: dark at the upper left and light at the
            // lower right makes a button that is on look pressed in.
            rgb_color U = value ? s.onDark : s.offLight;
            rgb_color D = value ? s.onLight : s.offDark;
            rgb_color face = value ? s.on : kOff;
            // Names the style and state in a failure, as all rounds share the same checks.
            SCOPED_TRACE("style " + std::to_string(p.style) + (value ? " on" : " off"));
            EXPECT_EQ(Str(button->PixelAt(p.grey)), Str(kGrey));
            EXPECT_EQ(Str(button->PixelAt(p.u)), Str(U));
            EXPECT_EQ(Str(button->PixelAt(p.d)), Str(D));
            EXPECT_EQ(Str(button->PixelAt(p.face)), Str(face));
            Picture(button, "VyButA-style" + std::to_string(p.style) + (value ? "-on" : "-off"));
            // The next button gets the same frame, so this one has to go first.
            delete button;
        }
        // Style 4 always looks raised; the state shows in its colours only.
        auto* button = new VyButA(BRect(10, 10, 89, 33), "b", "ab", value, 'tst1');
        button->SetStyle(4, true, false);
        w->AddChild(button);
        button->Draw(button->Bounds());
        SCOPED_TRACE(std::string("style 4") + (value ? " on" : " off"));
        // The outer edge is dark above and light below in both states, and uses the off shades
        // even when the button is on.
        EXPECT_EQ(Str(button->PixelAt(10, 0)), Str(s.offDark));
        EXPECT_EQ(Str(button->PixelAt(10, 23)), Str(s.offLight));
        // The left edge is lightened twice. When off, 217 becomes 243, and 243 / 0.891 = 272 runs
        // past the top and is caught as 244.
        EXPECT_EQ(Str(button->PixelAt(1, 10)),
                  Str(vytint_color(value ? s.onLight : s.offLight, 0.891f)));
        EXPECT_EQ(Str(button->PixelAt(78, 10)), Str(value ? s.onDark : s.offDark));
        EXPECT_EQ(Str(button->PixelAt(10, 12)), Str(value ? s.on : kOff));
        Picture(button, std::string("VyButA-style4") + (value ? "-on" : "-off"));
        delete button;
    }
}

TEST_F(ButtonTest, LabelPositionAndSize)
{
    WindowHolder w;
    auto* button = new VyButA(BRect(10, 10, 109, 33), "b", "abc", false, 0);
    button->SetStyle(5, true, false);
    w->AddChild(button);
    // The frame runs from 10 to 33, a height of 23, and a label that fits takes the height as its
    // font size.
    EXPECT_FLOAT_EQ(button->FontSize(), 23);
    for (bool value : {false, true}) {
        button->SetBValue(value);
        button->Draw(button->Bounds());
        // The label is drawn smaller than FontSize says and grows when the button goes on: 23 /
        // 1.25 = 18.4 when off, 23 / 1.05 = 21.9 when on.
        float size = value ? 23 / 1.05f : 23 / 1.25f;
        BFont font(be_plain_font);
        font.SetSize(size);
        float width = font.StringWidth("abc");
        font_height h;
        font.GetHeight(&h);
        // Centred in the width of 99 and moved right by one; the baseline lies a part of the
        // ascent below the middle, 11.5.
        float x = 99 * 0.5f - width * 0.5f + 1;
        float y = h.ascent / 2.7f + 23 * 0.5f;
        // The area leaves out the border, because the outline grey of 96 is below the ink
        // threshold of 110 and would count as text.
        Ink ink = FindInk(button, BRect(2, 2, 97, 21));
        SCOPED_TRACE(value ? "on" : "off");
        ASSERT_TRUE(ink.Any());
        EXPECT_NEAR(ink.left, x, 1.5);
        EXPECT_NEAR(ink.right, x + width, 3.5); // the last letter's side bearing
        // "abc" has no descenders, so its lowest ink lies on the baseline, rounded to the nearest
        // row.
        EXPECT_EQ(ink.bottom, int(std::floor(y + 0.5f)));
    }
}

TEST_F(ButtonTest, WideLabelIsDrawnSmaller)
{
    // At the constructor's size h the label measures about twice the width.
    BFont font(be_plain_font);
    font.SetSize(20);
    const char* label = "wwwwww";
    float labelWidth = font.StringWidth(label);
    // Guards the premise: a narrower label in some other font would make the comparison below
    // pointless.
    ASSERT_GT(labelWidth, 40);
    VyButA button(BRect(0, 0, 40, 20), "b", label, false, 0);
    // The size shrinks with the label's width. A label 80 wide gives a ratio of 1 and a size of 20
    // / 2.15 = 9.3. The constructor works this out, as the button is in no window.
    float ratio = 40 / (labelWidth * 0.5f);
    EXPECT_NEAR(button.FontSize(), ratio / 2.15f * 20, 0.01);
    EXPECT_LT(button.FontSize(), 20);
    // A label that fits keeps the height as its size.
    VyButA fits(BRect(0, 0, 200, 20), "b", "ok", false, 0);
    EXPECT_FLOAT_EQ(fits.FontSize(), 20);
}

TEST_F(ButtonTest, PrimaryClickTogglesAndPosts)
{
    WindowHolder w;
    auto* button = new CountingButton(BRect(10, 10, 89, 33), "OkButton", "OK", false, 'tOK_');
    w->AddChild(button);
    testinput::Settle(w.window);
    testinput::Click(button, BPoint(20, 10));
    ASSERT_TRUE(testinput::Settle(w.window));
    ASSERT_EQ(w->messages.size(), 1u);
    // Refers into the vector, which grows at the second click, so m must not be used after that.
    const BMessage& m = w->messages[0];
    EXPECT_EQ(m.what, uint32('tOK_'));
    const char* name = nullptr;
    bool value = false;
    ASSERT_EQ(m.FindString("viewname", &name), B_OK);
    EXPECT_STREQ(name, "OkButton");
    ASSERT_EQ(m.FindBool("be:value", &value), B_OK);
    // The message carries the new value, after the switch, not the one before the click.
    EXPECT_TRUE(value);
    EXPECT_TRUE(button->GetValue());
    EXPECT_TRUE(button->IsFocus());
    // No Draw is called here: the click itself must have brought the on colour to the screen.
    EXPECT_EQ(Str(button->PixelAt(10, 12)), Str(VyButA::OnColor()));

    testinput::Click(button, BPoint(20, 10));
    testinput::Settle(w.window);
    ASSERT_EQ(w->messages.size(), 2u);
    w->messages[1].FindBool("be:value", &value);
    EXPECT_FALSE(value);

    // SetBValue with the current value does not redraw; a change does.
    w->UpdateIfNeeded();
    // The count is taken after pending drawing is done, so that only what SetBValue causes is
    // added.
    int before = button->draws;
    button->SetBValue(false);
    w->UpdateIfNeeded();
    EXPECT_EQ(button->draws, before);
    button->SetBValue(true);
    w->UpdateIfNeeded();
    EXPECT_EQ(button->draws, before + 1);
}

namespace {
// Time and face colour at each showing of the watched button, in order.
std::vector<std::pair<bigtime_t, rgb_color>> sShown;
const BView* sWatched = nullptr;
// The hook is a plain function, so the button to watch and the results live in variables outside
// it. Other views come through here too and are skipped.
void Watch(const BView* view)
{
    if (view == sWatched)
        sShown.emplace_back(system_time(), view->PixelAt(10, 12));
}
} // namespace

// A window that notes when each of its messages arrives.
class TimingWindow : public BWindow
{
  public:
    TimingWindow() : BWindow(BRect(500, 100, 600, 200), "other", B_TITLED_WINDOW, 0) {}
    void MessageReceived(BMessage*) override { times.push_back(system_time()); }
    std::vector<bigtime_t> times;
};

TEST_F(ButtonTest, MomentaryButtonShowsTrueForATenthAndPostsOnce)
{
    WindowHolder w;
    auto* other = new TimingWindow();
    other->Show();
    auto* button = new VyButA(BRect(10, 10, 89, 33), "Next", "Next", false, kMsgCardFirst);
    button->SetStyle(3, false, true);
    w->AddChild(button);
    testinput::Settle(w.window);
    // Cleared and pointed at the button before the hook goes in, so that earlier drawing does not
    // count.
    sShown.clear();
    sWatched = button;
    BView::SetScreenHook(Watch);
    testinput::Click(button, BPoint(20, 10));
    // While the button shows true, another window is served.
    for (int i = 0; i < 5; i++) {
        BMessage tick('tick');
        // Due after 10, 20, 30, 40 and 50 ms, well within the 0.1 s for which the button shows
        // true.
        BMessageRunner::StartSending(BMessenger(other), &tick, 10000 * (i + 1));
    }
    testinput::Settle(w.window);
    testinput::Settle(other);
    // Taken out before the first ASSERT, which could end the test with the hook still set.
    BView::SetScreenHook(nullptr);

    ASSERT_EQ(w->messages.size(), 1u);
    bool value = false;
    w->messages[0].FindBool("be:value", &value);
    // The message says true although the button itself is back at false by now.
    EXPECT_TRUE(value);
    EXPECT_FALSE(button->GetValue());
    // The screen showed the on colour, then 0.1 s later the off colour.
    bigtime_t on = -1, off = -1;
    // Finds the first on colour and the first off colour after it. An off colour shown before the
    // click is passed over because on is still -1.
    for (auto& [when, color] : sShown) {
        if (color == VyButA::OnColor() && on < 0)
            on = when;
        if (color == kOff && on >= 0 && off < 0)
            off = when;
    }
    ASSERT_GE(on, 0);
    ASSERT_GE(off, 0);
    // In microseconds: 5 ms less than the tenth is accepted, and up to 0.4 s so that a busy
    // machine does not fail the test.
    EXPECT_GE(off - on, 95000);
    EXPECT_LT(off - on, 400000);
    ASSERT_EQ(other->times.size(), 5u);
    // The third tick, due after 30 ms, must come in before the button goes off; a button that
    // blocked the loop would hold it back.
    EXPECT_LT(other->times[2], off) << "the other window waited for the button";
    if (other->Lock())
        other->Quit();

    // A value the program sets in the click's handler stays (a radio group
    // of momentary buttons).
    testinput::Click(button, BPoint(20, 10));
    // Waits for the message alone, not for the button to fall back, so that the value below is set
    // while the tenth is still running.
    ASSERT_TRUE(process_messages_until([&] { return w->messages.size() == 2; }, 2000000));
    button->SetBValue(true);
    // Runs on past the tenth, so a reset that ignored the new value would show in the next check.
    process_pending_messages(150000);
    EXPECT_TRUE(button->GetValue());
    button->SetBValue(false);

    // A focused momentary button underlines its label.
    ASSERT_TRUE(button->IsFocus());
    button->Draw(button->Bounds());
    BFont font(be_plain_font);
    font.SetSize(23 / 1.25f);
    font_height h;
    font.GetHeight(&h);
    float width = font.StringWidth("Next");
    // The label's place by the same sums as in LabelPositionAndSize, with the width 79 and the
    // smaller size of the off state. The added 0.5 rounds to the nearest pixel.
    int x = int(std::floor(79 * 0.5f - width * 0.5f + 1 + 0.5f));
    int y = int(std::floor(h.ascent / 2.7f + 23 * 0.5f + 0.5f));
    // The underline is a blue row two below the baseline with a light row under it; the blue must
    // go with the focus.
    EXPECT_EQ(Str(button->PixelAt(x + 2, y + 2)), Str(make_color(10, 10, 250)));
    EXPECT_EQ(Str(button->PixelAt(x + 2, y + 3)), Str(make_color(250, 250, 250)));
    Picture(button, "VyButA-momentary-focus");
    button->MakeFocus(false);
    button->Draw(button->Bounds());
    EXPECT_NE(Str(button->PixelAt(x + 2, y + 2)), Str(make_color(10, 10, 250)));
}

TEST_F(ButtonTest, SecondaryClickCyclesTheClassStyle)
{
    WindowHolder w;
    auto* shared = new VyButA(BRect(10, 10, 89, 33), "a", "a", false, 'tA1_');
    auto* own = new VyButA(BRect(10, 40, 89, 63), "b", "b", false, 'tA2_');
    own->SetStyle(5, true, false);
    w->AddChild(shared);
    w->AddChild(own);
    // Called on one button but set for the class. 6 is the highest style, so the next click has to
    // wrap.
    shared->SetGlobalStyle(6);
    testinput::Settle(w.window);

    testinput::Click(shared, BPoint(20, 10), B_SECONDARY_MOUSE_BUTTON);
    testinput::Settle(w.window);
    // 7 wraps to 0 at the drawing: the capsule's rounded corner shows.
    EXPECT_EQ(VyButA::GlobalStyle(), 0);
    EXPECT_EQ(Str(shared->PixelAt(0, 0)), Str(kOff));
    // The secondary button changes the look alone: nothing is posted and the value stays.
    EXPECT_TRUE(w->messages.empty());
    EXPECT_FALSE(shared->GetValue());

    // A private style takes no part.
    testinput::Click(own, BPoint(20, 10), B_SECONDARY_MOUSE_BUTTON);
    testinput::Settle(w.window);
    EXPECT_EQ(VyButA::GlobalStyle(), 0);
    // Style 5 has its outline in this corner, so grey shows that the private style is still in
    // use.
    EXPECT_EQ(Str(own->PixelAt(0, 0)), Str(kGrey));

    // Out of range: the private style stays, the class style is ignored.
    testing::internal::CaptureStdout();
    // The refused style is reported on standard output, and the grey corner afterwards shows that
    // 5 was kept.
    own->SetStyle(7, true, false);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " PrivateButtonStyle :'0-6' \n");
    own->Draw(own->Bounds());
    EXPECT_EQ(Str(own->PixelAt(0, 0)), Str(kGrey));
    shared->SetGlobalStyle(7);
    EXPECT_EQ(VyButA::GlobalStyle(), 0);
}

TEST_F(ButtonTest, DroppedColourBecomesTheOnColour)
{
    WindowHolder w;
    // Made in the on state, so that a new on colour changes what is drawn.
    auto* button = new CountingButton(BRect(10, 10, 89, 33), "c", "c", true, 0);
    w->AddChild(button);
    testinput::Settle(w.window);
    const rgb_color pink = {250, 100, 180, 255};
    int before = button->draws;
    // The point is in the window's coordinates: (30, 20) is (20, 10) inside the button.
    testinput::DropColor(w.window, BPoint(30, 20), pink);
    testinput::Settle(w.window);
    EXPECT_EQ(Str(VyButA::OnColor()), Str(pink));
    // Exactly one drawing: the drop must redraw the button, but not twice.
    EXPECT_EQ(button->draws, before + 1);
    EXPECT_EQ(Str(button->PixelAt(10, 12)), Str(pink));
    Picture(button, "VyButA-dropped-colour");
    // The same colour again causes no redraw.
    testinput::DropColor(w.window, BPoint(30, 20), pink);
    testinput::Settle(w.window);
    EXPECT_EQ(button->draws, before + 1);
    // Nothing reached the window: the button keeps its drops.
    EXPECT_TRUE(w->messages.empty());
}

namespace {
// What a screen reader finds: every interface below the shown windows.
void Collect(QAccessibleInterface* face, std::vector<QAccessibleInterface*>* out)
{
    // Qt can return null where an object has no accessible interface, so the walk ends there.
    if (face == nullptr)
        return;
    out->push_back(face);
    for (int i = 0; i < face->childCount(); i++)
        Collect(face->child(i), out);
}
// Gives the first button with this name in a visible window, or null. The name is the label a
// screen reader would speak, not the view's name. Qt owns the interfaces, so the caller must not
// delete them.
QAccessibleInterface* FindButton(const char* name)
{
    std::vector<QAccessibleInterface*> all;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            Collect(QAccessible::queryAccessibleInterface(top), &all);
    for (QAccessibleInterface* face : all)
        if (face->role() == QAccessible::Button && face->text(QAccessible::Name) == name)
            return face;
    return nullptr;
}
} // namespace

TEST_F(ButtonTest, ScreenReadersSeeLabelAndCheckedState)
{
    WindowHolder w;
    auto* toggle = new VyButA(BRect(10, 10, 89, 33), "CaseButton", "case", false, kMsgCaseSwitch);
    // The second text is the label for the on state; the name is expected to change with it.
    toggle->SetAltText("CASE");
    auto* momentary =
        new VyButA(BRect(100, 10, 179, 33), "EditButton", "Edit", false, kMsgEditLine);
    momentary->SetStyle(5, false, true);
    w->AddChild(toggle);
    w->AddChild(momentary);
    testinput::Settle(w.window);

    QAccessibleInterface* face = FindButton("case");
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->state().checkable);
    EXPECT_FALSE(face->state().checked);
    QAccessibleInterface* edit = FindButton("Edit");
    ASSERT_NE(edit, nullptr);
    // A momentary button falls back by itself, so it must not be announced as something that can
    // be checked.
    EXPECT_FALSE(edit->state().checkable);

    // A click switches it on: the drawn label and the state follow.
    testinput::Click(toggle, BPoint(20, 10));
    testinput::Settle(w.window);
    // The interface found before the click is asked again, so it has to report the present state
    // and not a copy.
    EXPECT_EQ(face->text(QAccessible::Name), "CASE");
    EXPECT_TRUE(face->state().checked);
    // A change made by the program must show at once, without a click or a run of the message
    // loop.
    toggle->SetBValue(false);
    EXPECT_EQ(face->text(QAccessible::Name), "case");
    EXPECT_FALSE(face->state().checked);
}
