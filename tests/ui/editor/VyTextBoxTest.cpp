// The editor's cell: one line or a text view by height, the drags on the
// grid of 10 under real mouse input (other windows going on meanwhile), the
// caption edited in ID mode, and a file dropped into it.

#include <gtest/gtest.h>

#include "platform/app/Looper.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/Helpers.h"
#include "ui/editor/VyTextBox.h"

using namespace controltest;

namespace {
const rgb_color kBase = {217, 217, 217, 255};

// "AMP" is 30 pixels wide in the bold font.
const char kId30[] = "AMP";
} // namespace

TEST(VyTextBox, OneLineUpTo25PixelsElseATextViewInASunkenWell)
{
    WindowHolder w(BRect(100, 100, 500, 300));
    int32 before = VyTextBox::CountBoxes();
    auto* one = new VyTextBox(BRect(20, 20, 220, 45), "ID0", kId30, "first");
    auto* multi = new VyTextBox(BRect(20, 60, 220, 86), "ID1", kId30, "ignored");
    w->AddChild(one);
    w->AddChild(multi);
    testinput::Settle(w.window);
    EXPECT_EQ(VyTextBox::CountBoxes(), before + 2);
    EXPECT_FLOAT_EQ(one->LabelWidth(), 30);

    ASSERT_NE(one->ContentControl(), nullptr);
    EXPECT_EQ(one->ContentView(), nullptr);
    EXPECT_STREQ(one->GetThisText(), "first");
    EXPECT_EQ(one->ContentControl()->Frame(), BRect(36, 1, 193, 22));

    ASSERT_NE(multi->ContentView(), nullptr);
    EXPECT_EQ(multi->ContentControl(), nullptr);
    // The content argument does not go into a text view.
    EXPECT_STREQ(multi->GetThisText(), "");
    BRect tv = multi->ContentView()->Frame();
    EXPECT_EQ(tv, BRect(42, 3, 191, 21));

    // The frame in the darker shade; the well's four colours left and right.
    rgb_color frame = vytint_color(kBase, 1.5f);
    EXPECT_EQ(Str(multi->PixelAt(0, 12)), Str(frame));
    EXPECT_EQ(Str(one->PixelAt(0, 12)), Str(frame));
    float l = tv.left - 2, r = tv.right + 2, mid = 12;
    EXPECT_EQ(Str(multi->PixelAt(r, mid)), Str(make_color(253, 253, 253)));
    EXPECT_EQ(Str(multi->PixelAt(l, mid)), Str(make_color(184, 184, 184)));
    EXPECT_EQ(Str(multi->PixelAt(r - 1, mid)), Str(make_color(216, 216, 216)));
    EXPECT_EQ(Str(multi->PixelAt(l + 1, mid)), Str(make_color(96, 96, 96)));
    EXPECT_EQ(Str(multi->PixelAt(tv.left + 20, tv.bottom + 2)), Str(make_color(253, 253, 253)));
    // No well around a one-line field.
    EXPECT_EQ(Str(one->PixelAt(l, mid)), Str(kBase));
    Picture(w->TopView(), "VyTextBox");
}

TEST(VyTextBox, DragsKeepToTheGridOf10)
{
    struct Drag
    {
        const char* what;
        const char* id;
        BPoint press; // in the box
        BPoint to;    // in the box, as it stood at the press
        BRect frame;  // afterwards
    };
    // The box stands at (20, 20), 200 x 25.
    const Drag drags[] = {
        {"caption to parent (123, 47)", "ID0:", {10, 8}, {103, 27}, {120, 40, 320, 65}},
        {"caption towards the corner", "ID0:", {10, 8}, {-19, -18}, {4, 4, 204, 29}},
        {"bottom edge to y 15", "ID0:", {100, 23}, {100, 15}, {20, 20, 220, 42}},
        {"bottom edge to y 57", "ID0:", {100, 23}, {100, 57}, {20, 20, 220, 70}},
        {"right edge past a 30-pixel ID", kId30, {197, 10}, {5, 10}, {20, 20, 90, 45}},
        {"bottom-right corner: width only", kId30, {197, 23}, {157, 57}, {20, 20, 170, 45}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        WindowHolder w(BRect(100, 100, 500, 300));
        auto* box = new VyTextBox(BRect(20, 20, 220, 45), "ID0", d.id, "");
        w->AddChild(box);
        testinput::Settle(w.window);
        testinput::Press(box, d.press, B_PRIMARY_MOUSE_BUTTON);
        testinput::Move(box, d.to, B_PRIMARY_MOUSE_BUTTON);
        testinput::Release(box, d.to, B_PRIMARY_MOUSE_BUTTON);
        testinput::Settle(w.window);
        EXPECT_EQ(box->Frame(), d.frame);
        // Caption and content follow the new bounds.
        BRect b = box->Bounds();
        EXPECT_EQ(box->ContentControl()->Frame().right, b.right - 7);
        EXPECT_EQ(box->LabelView()->Frame().bottom, b.bottom - 3);
    }
}

TEST(VyTextBox, ADragFollowsThePointerWhileOtherWindowsGoOn)
{
    // A window beside the box's that answers while the button is held.
    struct Bystander : public BWindow
    {
        Bystander() : BWindow(BRect(600, 100, 700, 200), "bystander", B_TITLED_WINDOW, 0) {}
        void MessageReceived(BMessage* message) override
        {
            if (message->what != 'ping')
                return;
            answered = true;
            boxWindowIdle = boxWindow->CurrentMessage() == nullptr;
            seen = box->Frame();
        }
        BWindow* boxWindow = nullptr;
        VyTextBox* box = nullptr;
        bool answered = false;
        bool boxWindowIdle = false;
        BRect seen;
    };
    struct Drag
    {
        const char* what;
        BPoint press;       // in the box
        BPoint first, last; // the pointer in the window
        BRect during;       // with the button held at first
        BRect after;        // released at last
    };
    // The box stands at (20, 20), 200 x 25.
    const Drag drags[] = {
        {"caption", {10, 8}, {123, 47}, {64, 91}, {120, 40, 320, 65}, {60, 90, 260, 115}},
        {"right edge", {197, 10}, {175, 30}, {25, 30}, {20, 20, 170, 45}, {20, 20, 90, 45}},
        {"bottom edge", {100, 23}, {120, 77}, {120, 35}, {20, 20, 220, 70}, {20, 20, 220, 42}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        WindowHolder w(BRect(100, 100, 500, 300));
        auto* box = new VyTextBox(BRect(20, 20, 220, 45), "ID0", kId30, "");
        w->AddChild(box);
        auto* other = new Bystander;
        other->boxWindow = w.window;
        other->box = box;
        other->Show();
        testinput::Settle(w.window);

        testinput::Press(box, d.press, B_PRIMARY_MOUSE_BUTTON);
        testinput::Move(w->TopView(), d.first, B_PRIMARY_MOUSE_BUTTON);
        // Nothing waits in the box's window while the button is held.
        ASSERT_TRUE(testinput::Settle(w.window));
        other->PostMessage('ping');
        EXPECT_TRUE(process_messages_until([other] { return other->answered; }, 2000000));
        EXPECT_TRUE(other->boxWindowIdle);
        EXPECT_EQ(other->seen, d.during);

        testinput::Move(w->TopView(), d.last, B_PRIMARY_MOUSE_BUTTON);
        testinput::Release(w->TopView(), d.last, B_PRIMARY_MOUSE_BUTTON);
        testinput::Settle(w.window);
        EXPECT_EQ(box->Frame(), d.after);
        EXPECT_EQ(box->ContentControl()->Frame().right, box->Bounds().right - 7);
        if (other->Lock())
            other->Quit();
    }
}

TEST(VyTextBox, SecondaryClicksEditTheCaption)
{
    WindowHolder w(BRect(100, 100, 500, 300));
    auto* box = new VyTextBox(BRect(20, 20, 220, 45), "ID0", "ID0:", "kept");
    w->AddChild(box);
    testinput::Settle(w.window);

    testinput::Click(box, BPoint(2, 10), B_SECONDARY_MOUSE_BUTTON);
    testinput::Settle(w.window);
    ASSERT_TRUE(box->InIdMode());
    EXPECT_EQ(Str(box->ViewColor()), Str(VyTextBox::kIdModeColor));
    EXPECT_EQ(box->Bounds().top, -25);
    EXPECT_FALSE(box->IdEditor()->IsHidden());
    EXPECT_TRUE(box->LabelView()->IsHidden());
    EXPECT_TRUE(box->ContentControl()->IsHidden());
    // The ID editor stands in what shows of a one-line box.
    EXPECT_EQ(box->IdEditor()->Frame(), BRect(6, -24, 194, -6));

    // Typing replaces the whole ID; the second click takes it.
    testinput::Type(box->IdEditor(), "Telefon-Nummer-privat-mobil");
    testinput::Click(box, BPoint(2, box->Bounds().top + 10), B_SECONDARY_MOUSE_BUTTON);
    testinput::Settle(w.window);
    EXPECT_FALSE(box->InIdMode());
    EXPECT_STREQ(box->GetVarName(), "Telefon-Nummer-priv"); // 19 characters
    EXPECT_STREQ(box->LabelView()->Text(), "Telefon-Nummer-priv");
    EXPECT_EQ(box->Bounds().top, 0);
    EXPECT_EQ(Str(box->ViewColor()), Str(kBase));
    EXPECT_TRUE(box->IdEditor()->IsHidden());
    EXPECT_FALSE(box->ContentControl()->IsHidden());
    float width = be_bold_font->StringWidth("Telefon-Nummer-priv");
    EXPECT_FLOAT_EQ(box->LabelWidth(), width);
    EXPECT_FLOAT_EQ(box->ContentControl()->Frame().left, width + 6);
    EXPECT_STREQ(box->GetThisText(), "kept");
}

TEST(VyTextBox, ADroppedFileGivesItsFullPath)
{
    WindowHolder w(BRect(100, 100, 500, 300));
    auto* box = new VyTextBox(BRect(20, 20, 220, 45), "ID0", "ID0:", "old");
    auto* multi = new VyTextBox(BRect(20, 60, 220, 120), "ID1", "ID1:", "");
    w->AddChild(box);
    w->AddChild(multi);
    testinput::Settle(w.window);
    std::string path = testenv::MakeTempDir("drop") + "/Brief an Anna.txt";
    ASSERT_TRUE(testenv::WriteFile(path, "x"));

    testinput::DropFiles(w.window, BPoint(120, 30), {path});
    testinput::DropFiles(w.window, BPoint(120, 90), {path});
    testinput::Settle(w.window);
    EXPECT_EQ(std::string(box->GetThisText()), path);
    EXPECT_EQ(std::string(multi->GetThisText()), path);
}
