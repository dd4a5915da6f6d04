/*
 * Draws the strip's text, bevel and switch box by hand and sends a long run's progress to one of
 * two displays: the BStatusBar child when useStatBar is set, else a percentage in the text. A run
 * calls ShowStatusBar first, then UpdateStatusBar as it advances, then HideStatusBar. The job
 * keeps the event loop busy meanwhile, so the strip is drawn directly and, at the start and at
 * each text step, pushed out with FlushOwn. A click flips useStatBar and so chooses the display
 * for the next run.
 */
#include "ui/controls/InfoLine.h"
#include "ui/MessageCodes.h"

#include <cstdio>

#include "app/Settings.h"
#include "platform/app/Message.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/StatusBar.h"
#include "platform/interface/StringView.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/Locker.h"
#include "platform/support/OS.h"
#include "platform/support/StringUtil.h"
#include "platform/translation/Catalogue.h"
#include "ui/controls/Helpers.h"

namespace {
const rgb_color kShade = {152, 152, 152, 255};
const rgb_color kGrey = {96, 96, 96, 255};
} // namespace

InfoLine::InfoLine(BRect frame, const char* name, const char* initialText)
    : BView(frame, name, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
            B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_FRAME_EVENTS),
      sbLock(new BLocker("iop")), sbStep(0), useStatBar(true), lastQuarter(0), textX(30),
      defsColor(TheSettings().Getsetbackcolor), viewColor(ui_color(B_MENU_BACKGROUND_COLOR)),
      statBar(nullptr), optBox(true), textColor{10, 10, 10, 255}, fHiddenText(nullptr)
{
    // Draw prints this buffer and can run before the first ShowText, so it must already end in a
    // zero.
    text[0] = 0;
    SetViewColor(viewColor);
    UseStatBar(true);
    BRect b = Bounds();

    // The constructor's text goes to a string view that is never shown.
    fHiddenText = new BStringView(b, "bsv", initialText);
    fHiddenText->SetFont(be_plain_font);
    fHiddenText->SetFontSize(10);
    fHiddenText->SetHighColor(10, 10, 10);
    fHiddenText->SetViewColor(viewColor);
    AddChild(fHiddenText);
    fHiddenText->Hide();

    // Only the bar lies inside the strip; its label line is above it.
    statBar = new BStatusBar(BRect(b.left + 22, b.top - 15, b.right - 2, b.bottom + 6), "StatBar",
                             "-a-", "-b-");
    statBar->SetBarHeight(16);
    AddChild(statBar);
    statBar->Hide();
    Show();
}

InfoLine::~InfoLine()
{
    // Only the lock needs deleting: the string view and the bar are child views, which BView's
    // destructor deletes.
    delete sbLock;
}

BStatusBar* InfoLine::GetSBarAdr()
{
    return statBar;
}

float InfoLine::GetDelta() const
{
    return 0;
}

void InfoLine::UseStatBar(bool on)
{
    useStatBar = on;
    // With the bar on, the text starts at 30, clear of the box and its divider, which end at x 22;
    // without it, at 10.
    textX = on ? 30 : 10;
}

void InfoLine::SetOptionals(bool box, rgb_color color)
{
    optBox = box;
    defsColor = color;
    UseStatBar(box);
}

void InfoLine::SetDefsColors(rgb_color color)
{
    defsColor = color;
    Draw(Bounds());
}

void InfoLine::SetTextColor(rgb_color color)
{
    textColor = color;
}

void InfoLine::ShowTextInColor(const char* s, rgb_color color)
{
    // The colour stays for later texts until another call or a click changes it.
    textColor = color;
    ShowText(s);
}

void InfoLine::ShowText(const char* s)
{
    BoundedCopy(text, s ? s : "");
    BRect r = Bounds();
    r.left = textX;
    // Clears from one pixel left of the text (29 beside the box) to the right edge, so the old
    // text goes and the box stays.
    r.InsetBy(-1, 2);
    SetHighColor(viewColor);
    SetLowColor(viewColor);
    FillRect(r);
    // The bevel's bottom line under the text, where the last descenders were.
    const float shade = Bounds().bottom - 1;
    SetHighColor(kShade);
    StrokeLine(BPoint(r.left, shade), BPoint(Bounds().right - 1, shade));
    SetHighColor(textColor);
    DrawString(Translated(text), BPoint(textX, 11));
    AccessibleInfoChanged();
}

bool InfoLine::GetAccessibleInfo(accessible_info* info) const
{
    info->role = B_ACCESSIBLE_STATUS_LINE;
    info->name = text;
    info->value = text;
    return true;
}

void InfoLine::Draw(BRect)
{
    BRect b = Bounds();
    SetHighColor(kGrey);
    StrokeRect(b);
    b.InsetBy(1, 1);
    SetPenSize(1);
    SetHighColor(ViewColor());
    FillRect(b);

    rgb_color light = tint_color(ViewColor(), B_LIGHTEN_2_TINT);
    SetHighColor(kShade);
    StrokeLine(BPoint(b.left, b.bottom), BPoint(b.right, b.bottom));
    StrokeLine(BPoint(b.right, b.top), BPoint(b.right, b.bottom));
    SetHighColor(light);
    StrokeLine(BPoint(b.left, b.top), BPoint(b.right, b.top));
    StrokeLine(BPoint(b.left, b.top), BPoint(b.left, b.bottom));

    if (optBox) {
        SetHighColor(kShade);
        StrokeLine(BPoint(b.left + 19, b.top), BPoint(b.left + 19, b.bottom));
        SetHighColor(kGrey);
        StrokeLine(BPoint(b.left + 20, b.top), BPoint(b.left + 20, b.bottom));
        SetHighColor(light);
        StrokeLine(BPoint(b.left + 21, b.top), BPoint(b.left + 21, b.bottom));
        SetHighColor(useStatBar ? defsColor : viewColor);
        FillRect(BRect(2, 2, 19, 12));
    }
    // The text last: its descenders reach the bevel's bottom line.
    SetHighColor(textColor);
    DrawString(Translated(text), BPoint(textX, 11));
}

void InfoLine::MouseDown(BPoint)
{
    if (!optBox)
        return;
    textColor = make_color(10, 10, 10);
    if (useStatBar) {
        // Set directly, not through UseStatBar, so textX does not change.
        useStatBar = false;
        ShowText("StatBar=OFF");
    } else {
        useStatBar = true;
        ShowText("StatBar=ON ");
    }
    // ShowText repaints only the text area; this redraws the box, which carries defsColor only
    // while the bar is on.
    Invalidate();
}

void InfoLine::MessageReceived(BMessage* message)
{
    if (message == nullptr)
        return;
    if (message->what == kMsgInfoText) {
        const char* s = nullptr;
        if (message->FindString("t2view", &s) == B_OK)
            ShowText(s);
        return;
    }
    DiagPrintf("InfoLine::MessageReceived\n");
    message->PrintToStream();
}

void InfoLine::AskMouseRight()
{
    BPoint where;
    uint32 buttons = 0;
    // Polls the button state directly, as a running job lets no mouse messages through; a held
    // secondary button brings up the alert.
    GetMouse(&where, &buttons, true);
    if (buttons & B_SECONDARY_MOUSE_BUTTON)
        DoAlert("Global-Right-Klick\n");
}

void InfoLine::ShowStatusBar()
{
    // Starts the text progress anew; a count left from the last run would hold back the early
    // steps.
    lastQuarter = 0;
    ShowText("..runing..");
    AskMouseRight();
    Draw(Bounds());
    ShowAktTime("Show ");
    if (useStatBar) {
        sbLock->Lock();
        statBar->SetMaxValue(100);
        statBar->Show();
        float w = 0, h = 0;
        statBar->GetPreferredSize(&w, &h);
        sbStep = int32(w / 7);
        statBar->Update(1);
        sbLock->Unlock();
    }
    // The job to come keeps the event loop busy: its start shows now.
    FlushOwn();
}

void InfoLine::ShowStatusBar(float max)
{
    lastQuarter = 0;
    ShowText("..RUNING..");
    AskMouseRight();
    Draw(Bounds());
    ShowAktTime("Show: ");
    if (useStatBar) {
        statBar->SetMaxValue(max);
        // The bar moves in steps of a fiftieth: a max of 200 gives 4, and one below 50 gives 0, so
        // there every advance counts.
        sbStep = int32(max) / 50;
        statBar->Show();
        Invalidate();
        statBar->Update(1);
    }
    FlushOwn();
}

void InfoLine::UpdateStatusBar(float current, float total)
{
    sbStep = int32(total) / 50;
    AskMouseRight();
    // A total of 0 (a single card) changes neither the text nor the bar.
    if (!(total > 0))
        return;
    // Counts in twenty-fifths, so the text changes only every 4%: 50 of 200 gives 6, shown as 24%.
    int32 q = int32(current * 25 / total);
    if (useStatBar) {
        float d = current - statBar->CurrentValue();
        sbLock->Lock();
        // Small advances are skipped: with a total of 200 the step is 4, so a bar standing at 1
        // moves at 6, not yet at 5.
        if (d > float(sbStep)) {
            statBar->SetMaxValue(total);
            statBar->Update(d);
        }
        sbLock->Unlock();
    } else if (q > int32(lastQuarter)) {
        char line[91];
        snprintf(line, sizeof(line), " %.0f| %d%% ", double(total), int(4 * q));
        BoundedCopy(text, line);
        Draw(Bounds());
        // The job keeps the event loop busy: the step goes to the screen now,
        // and only the line: the views the job changes wait for its end.
        FlushOwn();
        lastQuarter = uint32(q);
    }
}

void InfoLine::UpdateStatusBar(float value)
{
    ShowText("...RUNING1...");
    AskMouseRight();
    if (useStatBar) {
        sbLock->Lock();
        // Update takes an increment, so the current value is subtracted to make the bar land on
        // value.
        statBar->Update(value - statBar->CurrentValue());
        sbLock->Unlock();
    }
}

void InfoLine::HideStatusBar()
{
    if (useStatBar) {
        // Emptied before hiding, so that the next run starts from zero.
        statBar->Reset();
        statBar->Hide();
    } else {
        beep();
    }
    ShowAktTime("Hide ");
}
