/*
 * Paints a raised one-line field and runs a pop-up menu from it. The constructor builds the menu
 * from a null-ended list of texts and gives each entry its own message; MouseDown waits for a
 * choice and has that message sent to the window. Initdata sets the font and derives the shades
 * that Draw paints with, so it runs before the first drawing.
 */
#include "ui/controls/VyVPop.h"

#include "platform/app/Message.h"
#include "platform/app/MessageRunner.h"
#include "platform/app/Messenger.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/Window.h"
#include "platform/support/Diagnostics.h"
#include "platform/translation/Catalogue.h"
#include "ui/controls/Helpers.h"

VyVPop::VyVPop(BRect frame, const char* name, const char* label, unsigned long command,
               const char* const* items)
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_FRAME_EVENTS),
      fCommand(uint32(command)), fText(label ? label : ""), fItemCount(0),
      fMenu(nullptr), fBaseColor{0, 0, 0, 255}, fLight{0, 0, 0, 255}, fDark{0, 0, 0, 255},
      fTextMode(false)
{
    Initdata();
    fDrawRect = Bounds();
    fMenu = new BPopUpMenu("", true, true, B_ITEMS_IN_COLUMN);
    const char* own = name ? name : "";
    // One template serves all entries: CellTx and CellNr are added first because the Replace calls
    // in the loop need an existing field. Each entry gets its own copy, numbered from 1, so the
    // third text carries CellNr 3.
    BMessage templ(fCommand);
    templ.AddString("VyVPop", own);
    templ.AddString("CellTx", own);
    templ.AddInt32("CellNr", 1);
    for (int32 i = 0; items != nullptr && items[i] != nullptr; i++) {
        templ.ReplaceString("CellTx", items[i]);
        templ.ReplaceInt32("CellNr", i + 1);
        fMenu->AddItem(new BMenuItem(items[i], new BMessage(templ), 0));
        fItemCount = i + 1;
    }
    fMenu->SetFont(be_plain_font, B_FONT_ALL);
    fMenu->SetFontSize(11);
    fMenu->SetFont(be_plain_font, 0); // applies the size to the menu's widget
}

VyVPop::~VyVPop()
{
    RemoveSelf();
    // The menu never joins the view tree, so it is deleted here by hand.
    delete fMenu;
}

void VyVPop::Initdata()
{
    SetFont(be_bold_font, B_FONT_ALL);
    SetFontSize(12);
    fTextMode = false;
    SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
    fBaseColor = ViewColor();
    fLight = vytint_color(fBaseColor, 0.891f);
    fDark = vytint_color(fBaseColor, 1.42f);
}

void VyVPop::SetFixFont(const BFont* font, int size)
{
    SetFont(font, B_FONT_ALL);
    SetFontSize(float(size));
}

void VyVPop::SetResizeMode(long mode)
{
    SetResizingMode(uint32(mode));
}

void VyVPop::SetTextMode(bool on)
{
    fTextMode = on;
}

void VyVPop::SetText(const char* text)
{
    fText = text ? text : "";
    Invalidate();
    AccessibleInfoChanged();
}

bool VyVPop::GetAccessibleInfo(accessible_info* info) const
{
    info->role = B_ACCESSIBLE_MENU_BUTTON;
    info->name = fText;
    info->value = fText;
    return true;
}

void VyVPop::Draw(BRect)
{
    BRect b = Bounds();
    fDrawRect = b;
    SetHighColor(96, 96, 96, 255);
    StrokeRect(fDrawRect);
    // Each smaller fill leaves a rim of the one before, which makes the raised edge. Bounds of 0,0
    // to 60,12 give dark up to 59,11, light up to 58,10 and the base from 2,2.3.
    fDrawRect.InsetBy(1, 1);
    SetHighColor(fDark);
    FillRect(fDrawRect);
    fDrawRect.right -= 1;
    fDrawRect.bottom -= 1;
    SetHighColor(fLight);
    FillRect(fDrawRect);
    fDrawRect.left += 1;
    fDrawRect.top += 1.3f;
    SetHighColor(fBaseColor);
    FillRect(fDrawRect);

    const char* shown = Translated(fText);
    // The translated text is measured, not fText, so that the words really shown are centred.
    float w = StringWidth(shown);
    font_height height;
    GetFontHeight(&height);
    MovePenTo((b.right - b.left) * 0.5f - w * 0.5f + 1,
              height.ascent / 2.7f + (b.bottom - b.top) * 0.5f);
    SetHighColor(10, 10, 10, 255);
    SetViewColor(fBaseColor);
    SetLowColor(fBaseColor);
    DrawString(shown);
}

void VyVPop::MouseDown(BPoint)
{
    // The menu opens above the field, 11 pixels per entry.
    BPoint where = ConvertToScreen(BPoint(Bounds().left, -11.0f * float(fItemCount)));
    // Go waits until the menu closes and, with its first flag false, sends nothing itself; null
    // means no entry was picked. Five entries put the menu's corner 55 pixels above the field's
    // top.
    BMenuItem* item = fMenu->Go(where, false, false, false);
    if (item == nullptr)
        return;
    if (fTextMode) {
        fText = item->Label();
        Draw(fDrawRect);
        AccessibleInfoChanged();
    }
    // The entry's message follows a millisecond later, from the event loop.
    if (Window() != nullptr && item->Message() != nullptr)
        BMessageRunner::StartSending(BMessenger(Window()), item->Message(), 1000);
    else
        DiagPrintf("can't send Message to Win :(\n");
}
