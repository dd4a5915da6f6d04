/*
 * Keeps the button's on/off value, paints it by hand in the chosen style and posts the command to
 * the window when clicked. MouseDown flips the value, draws, posts, and for a momentary button
 * starts a BMessageRunner whose message comes back through MessageReceived to EndMomentary. Draw
 * picks the style and face colour, lets DrawBody paint the shape and then puts the label on top.
 * The colours and the global style are static, so a change made through one button shows in the
 * others when they next draw; a private style overrides only the global style.
 */
#include "ui/controls/VyButA.h"
#include "ui/MessageCodes.h"

#include "platform/app/Message.h"
#include "platform/app/MessageRunner.h"
#include "platform/app/Messenger.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Window.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/OS.h"
#include "platform/translation/Catalogue.h"
#include "ui/controls/Helpers.h"

int32 VyButA::sStyle = 0;
int32 VyButA::sStyleCount = 7;
bool VyButA::sInitialised = false;
rgb_color VyButA::sOffColor = {217, 217, 217, 255};
rgb_color VyButA::sOnColor = {217, 217, 217, 255};
rgb_color VyButA::sOffLight;
rgb_color VyButA::sOffDark;
rgb_color VyButA::sOnLight;
rgb_color VyButA::sOnDark;

namespace {
const rgb_color kGrey = {96, 96, 96, 255};
// The button's own message: a momentary click's tenth of a second is over.
const bigtime_t kMomentaryTime = 100000;
} // namespace

VyButA::VyButA(BRect frame, const char* name, const char* label, bool value, uint32 command)
    : BControl(frame, name, label, new BMessage(command), B_FOLLOW_LEFT | B_FOLLOW_TOP,
               B_WILL_DRAW | B_NAVIGABLE),
      fFrame(frame), fSelf(nullptr), fName(name), fLabelText(label ? label : ""),
      fAltText(fLabelText), fCommand(command), fValue(value), fFontSize(0), fLabelWidth(0),
      fWidthRatio(0), fFaceColor(sOffColor), fFixSize(0), fPrivStyle(0), fFixFont(false),
      fHasPrivStyle(false), fMomentary(false)
{
    MakeFocus(false);
    SetFont(be_plain_font, B_FONT_ALL);
    int h = int(frame.bottom - frame.top);
    SetFontSize(float(h));
    fFontSize = float(h);
    fLabelWidth = StringWidth(fLabelText);
    // The label was measured at a font size equal to the button's height. If it is twice as wide
    // as the button, 200 on 100, the ratio is 1; a height of 20 then gives size 9.3, at which the
    // label takes about 93 of the 100 pixels.
    fWidthRatio = (frame.right - frame.left) / (fLabelWidth * 0.5f);
    // A label wider than the button is drawn smaller.
    if (fLabelWidth > frame.Width())
        fFontSize = fWidthRatio / 2.15f * fFontSize;
    // Only the first button loads the default colours, so later ones do not undo a SetColors or a
    // dropped colour.
    if (!sInitialised) {
        sOnColor = ui_color(B_MENU_BACKGROUND_COLOR);
        sOffColor = make_color(217, 217, 217);
        SetColors(sOnColor, sOffColor);
        sInitialised = true;
    }
    fPrivStyle = 0;
    SetFixFont(be_plain_font, int(fFontSize), false);
    fSelf = this;
}

VyButA::~VyButA()
{
    // Deleting the runner stops it from sending its message to a button that is gone.
    delete fRelease;
    RemoveSelf();
}

bool VyButA::GetValue()
{
    return fValue;
}

void VyButA::SetBValue(bool value)
{
    // The program's value wins over a momentary click's fall-back: it comes
    // from the handler of that click, which ran after the fall-back when the
    // button still waited in its click.
    if (fRelease != nullptr) {
        delete fRelease;
        fRelease = nullptr;
    }
    if (value == fValue)
        return;
    // Posts no command, so a handler can set the value without hearing from the button again.
    fValue = value;
    Invalidate();
    AccessibleInfoChanged();
}

bool VyButA::GetAccessibleInfo(accessible_info* info) const
{
    info->role = B_ACCESSIBLE_BUTTON;
    // The label drawn: the switched-on text while on.
    info->name = fValue ? fAltText : fLabelText;
    info->checkable = !fMomentary;
    info->checked = fValue;
    info->enabled = IsEnabled();
    return true;
}

void VyButA::SetAltText(const char* text)
{
    // Only the pointer is kept, so the text must live as long as the button uses it. Until this is
    // called, the switched-on label equals the ordinary one.
    fAltText = text ? text : "";
}

void VyButA::SetGlobalStyle(int style)
{
    if (style < sStyleCount)
        sStyle = style;
}

void VyButA::SetStyle(int style, bool priv, bool momentary)
{
    // A number out of range leaves the private style as it was, yet priv and momentary still
    // apply.
    if (style >= 0 && style < sStyleCount)
        fPrivStyle = style;
    else
        DiagPrintf(" PrivateButtonStyle :'0-%d' \n", int(sStyleCount - 1));
    fHasPrivStyle = priv;
    // Momentary can only be switched on here; false leaves an earlier true in place.
    if (momentary) {
        fMomentary = true;
        fValue = false;
    }
}

void VyButA::SetColors(rgb_color on, rgb_color off)
{
    sOnColor = on;
    sOffColor = off;
    // vytint_color divides, so 0.891 lightens and 1.42 darkens: 217 becomes roughly 243 and 153.
    sOffLight = vytint_color(sOffColor, 0.891f);
    sOffDark = vytint_color(sOffColor, 1.42f);
    sOnLight = vytint_color(sOnColor, 0.891f);
    sOnDark = vytint_color(sOnColor, 1.42f);
}

void VyButA::SetFixFont(const BFont* font, int size, bool fixed)
{
    SetFont(font, B_FONT_ALL);
    fFixSize = size;
    // When set, Draw uses exactly fFixSize, on or off; otherwise it scales fFontSize by state.
    fFixFont = fixed;
}

void VyButA::AttachedToWindow()
{
    BControl::AttachedToWindow();
    BView::AttachedToWindow();
}

void VyButA::MessageReceived(BMessage* message)
{
    if (message->what == kMsgMomentaryEnd) {
        // A message already queued when SetBValue deleted the runner finds no fRelease and is
        // ignored, so the program's value stands.
        if (fRelease != nullptr)
            EndMomentary();
        return;
    }
    // The present colour is the fallback, so a message without a colour changes nothing. A new one
    // becomes the on colour of all buttons, though only this one redraws at once.
    rgb_color color = HasMsgColor(message, sOnColor);
    if (color != sOnColor) {
        sOnColor = color;
        sOnLight = vytint_color(sOnColor, 0.891f);
        sOnDark = vytint_color(sOnColor, 1.42f);
        Invalidate();
    }
}

void VyButA::DrawBody(int32 style, BRect b)
{
    const float L = b.left, T = b.top, R = b.right, B = b.bottom;
    // Upper-left and lower-right shades: a true button looks pressed.
    rgb_color U = fValue ? sOnDark : sOffLight;
    rgb_color D = fValue ? sOnLight : sOffDark;
    switch (style) {
    // A pill: the corner radii are half the height. The shapes are painted back to front, outline,
    // shades, then face, each leaving a rim of the ones before.
    case 0: {
        BRect outer = b.InsetByCopy(1, 1);
        SetHighColor(kGrey);
        FillRoundRect(outer, outer.Height() / 2, outer.Height() / 2);
        BRect S = b.InsetByCopy(2, 2);
        SetHighColor(U);
        FillRoundRect(S, S.Height() / 2, S.Height() / 2);
        float h = S.Height();
        SetHighColor(D);
        SetPenSize(6);
        StrokeArc(BRect(S.left, S.top, S.left + h, S.top + h).InsetByCopy(3, 3), 225, 45);
        StrokeArc(BRect(S.right - h, S.bottom - h, S.right, S.bottom).InsetByCopy(3, 3), 265, 155);
        FillRect(BRect(S.left + h / 2 - 1, S.bottom - 3, S.right - h / 2 - 1, S.bottom));
        BRect face = b.InsetByCopy(4, 4);
        if (fValue) {
            face.left -= 1;
            face.top -= 1;
        } else {
            face.bottom += 1;
        }
        SetHighColor(fFaceColor);
        FillRoundRect(face, face.Height() / 2, face.Height() / 2);
        break;
    }
    // Shifted ellipses make the rim: the D one sits two pixels down and right, the face one pixel,
    // so U shows at the upper left and D at the lower right.
    case 1: {
        BRect r = b.InsetByCopy(1, 1);
        float rx = r.Width() / 2, ry = r.Height() / 2;
        BPoint c(rx, ry);
        SetHighColor(kGrey);
        FillEllipse(c, rx, ry);
        SetHighColor(U);
        FillEllipse(c, rx - 1, ry - 1);
        SetHighColor(D);
        FillEllipse(c + BPoint(2, 2), rx - 1.5f, ry - 1.5f);
        SetHighColor(fFaceColor);
        FillEllipse(c + BPoint(1, 1), rx - 2, ry - 2);
        break;
    }
    case 2: {
        float H = b.Height();
        SetHighColor(kGrey);
        FillRoundRect(b.InsetByCopy(1, 1), H / 4, H / 2);
        BRect r = b.InsetByCopy(2, 2);
        SetHighColor(U);
        FillRoundRect(r, H / 4, H / 2);
        r.left += 1;
        r.top += 1;
        SetHighColor(D);
        FillRoundRect(r, H / 4, H / 2);
        r.right -= 1;
        r.bottom -= 1;
        SetHighColor(fFaceColor);
        FillRoundRect(r, H / 4 - 1, H / 2 - 1);
        break;
    }
    // The outer line uses the off shades in both states, so the button seems set into the panel.
    // The inner rim keeps its light at the upper left, on or off: only the colours tell the state.
    case 4: {
        SetPenSize(1);
        BeginLineArray(4);
        AddLine(BPoint(L + 1, B), BPoint(R, B), sOffLight);
        AddLine(BPoint(R, B), BPoint(R, T), sOffLight);
        AddLine(BPoint(R, T), BPoint(L, T), sOffDark);
        AddLine(BPoint(L, T), BPoint(L, B), sOffDark);
        EndLineArray();
        rgb_color a = fValue ? sOnLight : sOffLight;
        rgb_color d = fValue ? sOnDark : sOffDark;
        SetHighColor(vytint_color(a, 0.891f));
        FillRect(b.InsetByCopy(1, 1));
        SetHighColor(d);
        FillRect(BRect(L + 3, T + 3, R - 1, B - 1));
        SetHighColor(fFaceColor);
        FillRect(BRect(L + 3, T + 3, R - 3, B - 3));
        break;
    }
    case 5: {
        SetHighColor(kGrey);
        StrokeRect(b);
        BRect in = b.InsetByCopy(1, 1);
        float l = in.left, t = in.top, r = in.right, bo = in.bottom;
        SetPenSize(1);
        BeginLineArray(4);
        AddLine(BPoint(l + 1, bo), BPoint(r, bo), D);
        AddLine(BPoint(r, bo), BPoint(r, t), D);
        AddLine(BPoint(r, t), BPoint(l, t), U);
        AddLine(BPoint(l, t), BPoint(l, bo), U);
        EndLineArray();
        SetHighColor(fFaceColor);
        FillRect(b.InsetByCopy(2, 2));
        break;
    }
    // Styles 3 and 6 both land here. The eight lines run D along the right and bottom in nested
    // turns, which makes that side's rim wider; the count given to BeginLineArray must cover the
    // lines added.
    default: {
        SetHighColor(kGrey);
        StrokeRect(b.InsetByCopy(1, 1));
        BRect in = b.InsetByCopy(2, 2);
        SetHighColor(U);
        FillRect(in);
        float l = in.left, t = in.top, r = in.right, bo = in.bottom;
        SetPenSize(1.1f);
        BeginLineArray(8);
        AddLine(BPoint(l, bo), BPoint(r, bo), D);
        AddLine(BPoint(r, bo), BPoint(r, t), D);
        AddLine(BPoint(r, t), BPoint(r - 1, t + 1), D);
        AddLine(BPoint(r - 1, t + 1), BPoint(r - 1, bo - 1), D);
        AddLine(BPoint(r - 1, bo - 1), BPoint(l + 1, bo - 1), D);
        AddLine(BPoint(l + 1, bo - 1), BPoint(l + 2, bo - 2), D);
        AddLine(BPoint(l + 2, bo - 2), BPoint(r - 2, bo - 2), D);
        AddLine(BPoint(r - 2, bo - 2), BPoint(r - 2, t + 2), D);
        EndLineArray();
        BRect face = b.InsetByCopy(4.2f, 4.2f);
        if (fValue) {
            face.left -= 1;
            face.top -= 1;
        } else {
            face.right += 1;
            face.bottom += 1;
        }
        SetHighColor(fFaceColor);
        FillRoundRect(face, 2, 2);
        break;
    }
    }
}

void VyButA::Draw(BRect)
{
    BRect b = Bounds();
    fFaceColor = fValue ? sOnColor : sOffColor;
    SetHighColor(sOffColor);
    FillRect(b);
    // A secondary click can raise sStyle to 7; here it wraps to 0 before use.
    if (sStyle >= sStyleCount)
        sStyle = 0;
    DrawBody(fHasPrivStyle ? fPrivStyle : sStyle, b);

    // The label; a pressed button shows a slightly larger text.
    SetHighColor(10, 10, 10);
    SetLowColor(fFaceColor);
    // Unless the size is fixed, a font size of 20 draws at about 19 when on and 16 when off.
    float size = fFixFont ? float(fFixSize) : fValue ? fFontSize / 1.05f : fFontSize / 1.25f;
    SetFontSize(size);
    float w = StringWidth(Translated(fLabelText));
    font_height height;
    GetFontHeight(&height);
    float x = (b.right - b.left) * 0.5f - w * 0.5f + 1;
    float y = height.ascent / 2.7f + (b.bottom - b.top) * 0.5f;
    MovePenTo(x, y);
    DrawString(Translated(fValue ? fAltText : fLabelText));

    if (IsFocus() && fMomentary) {
        SetPenSize(1);
        SetHighColor(10, 10, 250);
        StrokeLine(BPoint(x, y + 2), BPoint(x + w, y + 2));
        SetHighColor(250, 250, 250);
        StrokeLine(BPoint(x, y + 3), BPoint(x + w, y + 3));
    }
    AttachedToWindow();
}

void VyButA::EndMomentary()
{
    delete fRelease;
    fRelease = nullptr;
    // No command is posted for the fall-back: the window hears only of the press.
    fValue = false;
    Draw(fFrame);
    AccessibleInfoChanged();
}

void VyButA::MouseDown(BPoint)
{
    MakeFocus(true);
    BPoint where;
    uint32 buttons = 0;
    GetMouse(&where, &buttons, true);
    if (buttons & B_PRIMARY_MOUSE_BUTTON) {
        // A click within the tenth of the last one comes after it, as it
        // would behind a waiting button: the last one ends first.
        if (fRelease != nullptr)
            EndMomentary();
        fValue = !fValue;
        Draw(fFrame);
        AccessibleInfoChanged();
        if (fCommand != 0) {
            if (Window() != nullptr) {
                BMessage message(fCommand);
                message.AddString("viewname", fName ? fName : "");
                message.AddBool("be:value", fValue);
                Window()->PostMessage(&message);
            } else {
                DiagPrintf("can't send Message to Win :(\n");
            }
        }
        if (fMomentary) {
            // The window goes on serving meanwhile; the runner's message
            // ends the tenth.
            BMessage end(kMsgMomentaryEnd);
            fRelease = new BMessageRunner(BMessenger(this), &end, kMomentaryTime, 1);
            // Without a working runner no message would ever end the click, so it ends at once.
            if (fRelease->InitCheck() != B_OK)
                EndMomentary();
        }
    }
    if ((buttons & B_SECONDARY_MOUSE_BUTTON) && !fHasPrivStyle) {
        // Steps the style shared by all buttons, which is why one with a private style is left
        // out. Draw wraps the number.
        sStyle++;
        Draw(fFrame);
    }
}
