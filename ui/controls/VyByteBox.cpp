/*
 * Shows a byte as eight cells, bit 0 at the left, lets a primary click flip a bit and posts the
 * new value to the window. Geometry divides the bounds into the cell strip and the caption; Draw
 * paints the panel, the cell bevels and the caption, then calls XDraw for the cell contents. A
 * primary click redraws through XDraw alone, since nothing else changes with the value. MouseDown
 * relies on the strip that Geometry last stored, so a draw has to come before the clicks. Style
 * and colours are static, shared by all boxes.
 */
#include "ui/controls/VyByteBox.h"

#include <cstring>
#include <string>

#include "platform/app/Message.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Window.h"
#include "platform/support/Diagnostics.h"
#include "platform/translation/Catalogue.h"
#include "ui/controls/Helpers.h"

int32 VyByteBox::sStyle = 0;
int32 VyByteBox::sStyleCount = 4;
bool VyByteBox::sInitialised = false;
rgb_color VyByteBox::sMarkColor;
rgb_color VyByteBox::sPanelColor = {217, 217, 217, 255};
rgb_color VyByteBox::sUserColor;
rgb_color VyByteBox::sPanelLight;
rgb_color VyByteBox::sPanelDark;
rgb_color VyByteBox::sMarkLight;
rgb_color VyByteBox::sMarkDark;

namespace {
// Mirrors the bit order: 6, which is bits 1 and 2, becomes 96, bits 6 and 5.
uint8 Reverse(uint8 v)
{
    uint8 r = 0;
    for (int i = 0; i < 8; i++)
        if (v & (1 << i))
            r |= uint8(1 << (7 - i));
    return r;
}
} // namespace

VyByteBox::VyByteBox(BRect frame, const char* name, const char* label, uint8 value, uint32 command)
    : BControl(frame, name, label, new BMessage(command), B_FOLLOW_ALL,
               B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE | B_FRAME_EVENTS),
      fFrame(frame), fName(name), fLabelText(label ? label : ""), fCommand(command), fSelf(nullptr),
      fCaptionFontSize(0), fCaptionWidth(0), fCaptionRatio(0), fBitmap(nullptr), fValue(value),
      fMirrorValue(value), fReversedValue(Reverse(value)), fFontNumber(0), fFontFlag(false),
      fCaptionPos(2)
{
    // The first box sets the shared colours and style 3, the filled cell; later boxes leave alone
    // what has been changed since.
    if (!sInitialised) {
        sMarkColor = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
        sPanelColor = make_color(217, 217, 217);
        sUserColor = ui_color(B_MENU_BACKGROUND_COLOR);
        SetColors(&sMarkColor, &sPanelColor, &sUserColor);
        sStyle = 3;
        sInitialised = true;
    }
    fBitmap = nullptr;
    fCaptionPos = 2;
    memcpy(fBitLetters, "ABCDEFGH", 8);
    fSelf = this;
}

VyByteBox::~VyByteBox()
{
    RemoveSelf();
}

void VyByteBox::SetStyle(int style)
{
    if (style > sStyleCount - 1)
        DiagPrintf(" ByteBoxStyle:'0-%d' \n", int(sStyleCount - 1));
    else
        sStyle = style;
}

void VyByteBox::SetColors(rgb_color* mark, rgb_color* panel, rgb_color* user)
{
    // A null pointer keeps that colour; the shades are worked out anew in either case.
    if (mark != nullptr)
        sMarkColor = *mark;
    if (panel != nullptr)
        sPanelColor = *panel;
    if (user != nullptr)
        sUserColor = *user;
    sPanelLight = vytint_color(sPanelColor, 0.891f);
    sPanelDark = vytint_color(sPanelColor, 1.42f);
    sMarkLight = vytint_color(sMarkColor, 0.891f);
    sMarkDark = vytint_color(sMarkColor, 1.42f);
}

void VyByteBox::SetUserCol(rgb_color* color)
{
    if (color != nullptr)
        sUserColor = *color;
}

void VyByteBox::SetFixFont(const BFont* font, int number, bool flag)
{
    SetFont(font, B_FONT_ALL);
    fFontNumber = number;
    fFontFlag = flag;
}

uint8 VyByteBox::GetValue()
{
    return fValue;
}

void VyByteBox::MessageReceived(BMessage* message)
{
    // The present colour serves as fallback, so only a message with a different colour leads to a
    // redraw.
    rgb_color color = HasMsgColor(message, sUserColor);
    if (color != sUserColor) {
        sUserColor = color;
        Invalidate();
    }
}

void VyByteBox::Geometry()
{
    BRect b = Bounds();
    // A whole-number cell width: 83 pixels give cells of 10, and the strip starts 3 pixels in so
    // that it ends flush with the right edge.
    int32 w = int32(b.right - b.left) / 8;
    fCellStrip = BRect(b.right - 8 * w, b.top, b.right, b.bottom);
    fCaptionRect = fCellStrip;
    // Position 1 puts the caption above the cells, 2 below; the strip is then as high as one cell
    // is wide. With 0 the cells take the full height.
    if (fCaptionPos == 1) {
        fCellStrip.top = b.bottom - w;
        fCaptionRect.bottom = b.bottom - w;
    } else if (fCaptionPos == 2) {
        fCellStrip.bottom = b.top + w;
        fCaptionRect.top = b.top + w;
    }
}

void VyByteBox::Draw(BRect)
{
    SetHighColor(sPanelColor);
    FillRect(Bounds());
    if (fCaptionPos > 2)
        fCaptionPos = 0;
    Geometry();
    // Must round the same way as Geometry, or the cells would not fit the strip.
    float w = float(int32(Bounds().right - Bounds().left) / 8);
    const rgb_color grey = {96, 96, 96, 255};
    for (int i = 7; i >= 0; i--) {
        BRect cell(fCellStrip.left + i * w, fCellStrip.top, fCellStrip.left + (i + 1) * w,
                   fCellStrip.bottom);
        cell.InsetBy(1, 1);
        float l = cell.left, t = cell.top, r = cell.right, b = cell.bottom;
        SetPenSize(1);
        BeginLineArray(8);
        // Light below and right, dark above and left: each cell looks sunken.
        AddLine(BPoint(l, b), BPoint(r, b), sPanelLight);
        AddLine(BPoint(r, b), BPoint(r, t), sPanelLight);
        AddLine(BPoint(r, t), BPoint(l, t), sPanelDark);
        AddLine(BPoint(l, t), BPoint(l, b - 1), sPanelDark);
        AddLine(BPoint(l, b - 1), BPoint(r - 1, b - 1), sPanelColor);
        AddLine(BPoint(r - 1, b - 1), BPoint(r - 1, t + 1), sPanelColor);
        AddLine(BPoint(r - 1, t + 1), BPoint(l + 1, t + 1), grey);
        AddLine(BPoint(l + 1, t + 1), BPoint(l + 1, b - 2), grey);
        EndLineArray();
    }
    if (fCaptionPos != 0) {
        SetHighColor(10, 10, 10);
        fCaptionFontSize = float(int32(fCaptionRect.Height()));
        SetFontSize(fCaptionFontSize);
        const char* caption = Translated(fLabelText);
        fCaptionWidth = StringWidth(caption);
        fCaptionRatio = fCaptionRect.Width() / (fCaptionWidth / 2);
        if (fCaptionWidth > fCaptionRect.Width()) {
            // Shrinks a wide caption to about 93% of the room: a width of 120 in 80 gives ratio
            // 1.33, so size 20 becomes 12.4.
            fCaptionFontSize = fCaptionFontSize * fCaptionRatio / 2.15f;
            SetFontSize(fCaptionFontSize);
        }
        // Measured again, as the centring below needs the width at the final size.
        fCaptionWidth = StringWidth(caption);
        DrawString(caption, BPoint(fCaptionRect.Width() / 2 - fCaptionWidth / 2 + 1,
                                   fCaptionRect.top + fCaptionFontSize));
    }
    XDraw(fFrame);
    BControl::AttachedToWindow();
}

void VyByteBox::XDraw(BRect)
{
    if (sStyle > 3)
        sStyle = 0;
    Geometry();
    float w = float(int32(Bounds().right - Bounds().left) / 8);
    for (int i = 7; i >= 0; i--) {
        BRect cell(fCellStrip.left + i * w, fCellStrip.top, fCellStrip.left + (i + 1) * w,
                   fCellStrip.bottom);
        // Three pixels in, so the bevel painted by Draw stays untouched.
        BRect in = cell.InsetByCopy(3, 3);
        if (sStyle == 1 || sStyle == 2)
            SetHighColor(253, 253, 253, 255);
        else
            SetHighColor(sPanelColor);
        // Each cell is cleared first, so that a bit just switched off loses its mark.
        FillRect(in);
        if (fBitmap != nullptr)
            DrawBitmap(fBitmap, in);
        BRect mark = in.InsetByCopy(1, 1);
        float l = mark.left, t = mark.top, r = mark.right, b = mark.bottom;
        // Half the mark's width less one; corner radius and pen width follow it, so the marks
        // scale with the cell.
        float rho = (r - l) / 2 - 1;
        if (!(fValue & (1 << i)))
            continue;
        if (sStyle <= 0) {
            SetHighColor(sMarkColor);
            FillRoundRect(mark, rho, rho);
        } else if (sStyle == 1) {
            SetPenSize(rho / 2.25f);
            SetHighColor(250, 10, 10, 255);
            SetLineMode(B_ROUND_CAP, B_ROUND_JOIN, 10);
            float d = rho / 6.5f;
            float x2 = l + (r - l) / 2.5f;
            StrokeLine(BPoint(l + d, (t + b) / 2), BPoint(x2, b - d));
            StrokeLine(BPoint(x2, b - d), BPoint(r - d - 1, t + d));
        } else if (sStyle == 2) {
            SetPenSize(rho / 2.25f);
            SetHighColor(sMarkLight);
            float d = rho / 6.5f;
            StrokeLine(BPoint(l + d, b - d), BPoint(r - d, t + d));
            StrokeLine(BPoint(l + d, t + d), BPoint(r - d, b - d));
        } else {
            SetHighColor(sUserColor);
            FillRect(BRect(l - 1, t - 1, r + 1, b + 1));
        }
    }
}

void VyByteBox::MouseDown(BPoint)
{
    int32 buttons = 0;
    BPoint where;
    BMessage* current = Window() ? Window()->CurrentMessage() : nullptr;
    if (current != nullptr) {
        current->FindInt32("buttons", &buttons);
        current->FindPoint("where", &where);
    }
    float c = (fCellStrip.right - fCellStrip.left) * 0.125f;
    // Truncated towards zero and taken as a byte, as the index always was.
    float ratio = c > 0 ? (where.x - fCellStrip.left) / c : -1.0f;
    // With the strip at 3 and cells of 10, x 37 gives 3.4 and so bit 3. Less than one cell left of
    // the strip truncates to 0 and counts as the first cell; -1 becomes 255, which hits no cell.
    // The range check keeps the conversion to an integer defined. Only x counts, so a click on the
    // caption reaches the cell in the same column.
    uint8 index = ratio > -256 && ratio < 256 ? uint8(int32(ratio)) : uint8(255);
    if (uint32(buttons) == B_PRIMARY_MOUSE_BUTTON) {
        if (index <= 7) {
            fValue ^= uint8(1 << index);
            // Flipping the mirrored bit keeps this equal to Reverse(fValue): with value 1, a click
            // on cell 1 gives 3 and, reversed, 192.
            fReversedValue ^= uint8(1 << (7 - index));
        }
        fMirrorValue = fValue;
        XDraw(fFrame);
        AccessibleInfoChanged();
        if (fCommand != 0) {
            if (Window() != nullptr) {
                BMessage message(fCommand);
                message.AddString("viewname", fName ? fName : "");
                message.AddPointer("source", this);
                message.AddInt32("be:value", fValue);
                // This entry repeats the value; the next carries it with the bit order reversed.
                message.AddInt32("be:value>", fMirrorValue);
                message.AddInt32("be:value<", fReversedValue);
                Window()->PostMessage(&message);
            } else {
                DiagPrintf("can't send Message to Win :(\n");
            }
        }
    } else {
        // Any other button state steps the shared style; XDraw wraps 4 back to 0.
        sStyle++;
        Draw(fFrame);
    }
}

bool VyByteBox::GetAccessibleInfo(accessible_info* info) const
{
    info->role = B_ACCESSIBLE_BIT_ROW;
    info->name = fLabelText;
    info->value = std::to_string(fValue);
    // The cells from the left, set or not.
    std::string bits;
    // Bit 0 comes first, the reverse of the usual binary notation: 6 reads 01100000.
    for (int i = 0; i < 8; i++)
        bits += (fValue & (1 << i)) ? '1' : '0';
    info->description = "bits " + bits;
    info->enabled = IsEnabled();
    info->hasNumber = true;
    info->number = fValue;
    info->minimum = 0;
    info->maximum = 255;
    return true;
}
