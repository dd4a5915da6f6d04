/*
 * Ties a menu item to a QAction: label, enabled state, mark and shortcut live in the item's fields
 * and are copied to the action when there is one. A choice arrives in Triggered, which settles the
 * mark, tells the top menu through ItemChosen and then calls Invoke, unless a synchronous Go wants
 * the item back. Invoke sends a copy of the message to the bound target, or else posts it to the
 * window of the top menu's owner. The item deletes its message, and either its submenu or its
 * action.
 */
#include "platform/interface/MenuItem.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <cctype>
#include <chrono>
#include <cstring>

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/interface/Menu.h"
#include "platform/interface/Window.h"
#include "platform/interface/private/QtSupport.h"
#include "platform/translation/Catalogue.h"

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BHandler(label), fLabel(label ? label : ""), fMessage(message), fShortcut(shortcut),
      fModifiers(modifiers)
{
    if (bqt::HaveWidgets()) {
        fAction = new QAction();
        ShowText();
        // The lambda holds this without a context object, so the connection lasts as long as the
        // action, which the destructor deletes with the item.
        QObject::connect(fAction, &QAction::triggered, [this] { Triggered(); });
        ApplyShortcut();
    }
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
    : BHandler(submenu ? submenu->Name() : ""), fLabel(submenu ? submenu->Name() : ""),
      fMessage(message), fSubmenu(submenu)
{
    if (submenu != nullptr && submenu->QtMenu() != nullptr) {
        // This action is borrowed from the submenu's QMenu and is not connected to Triggered.
        fAction = submenu->QtMenu()->menuAction();
        ShowText();
    }
}

BMenuItem::~BMenuItem()
{
    delete fMessage;
    if (fSubmenu != nullptr) {
        BMenu* submenu = fSubmenu;
        // Cleared before the delete, so that anything looking at this item meanwhile finds no
        // submenu half torn down.
        fSubmenu = nullptr;
        delete submenu; // its QMenu owns the action
    } else {
        delete fAction;
    }
}

void BMenuItem::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    SetName(fLabel.c_str());
    ShowText();
    // Items before this one keep their letters; this one and those after it are assigned again.
    if (fSuper != nullptr)
        fSuper->AssignMnemonics(fSuper->IndexOf(this)); // it may want another letter
}

void BMenuItem::SetMnemonic(int at)
{
    fMnemonic = at;
    ShowText();
}

void BMenuItem::ShowText()
{
    if (fAction == nullptr || fSeparator)
        return;
    const std::string shown = Translated(fLabel.c_str());
    std::string text;
    text.reserve(shown.size() + 8);
    for (size_t i = 0; i < shown.size(); i++) {
        // fMnemonic counts bytes of the translated text, before any "&" is added. With fMnemonic
        // 0, "Cut & Paste" becomes "&Cut && Paste".
        if (int(i) == fMnemonic)
            text += '&';
        if (shown[i] == '&')
            text += '&';
        text += shown[i];
    }
    fAction->setText(bqt::FromBytes(text.c_str()));
}

void BMenuItem::SetEnabled(bool enabled)
{
    // A disabled item and its shortcut do nothing.
    fEnabled = enabled;
    if (fAction != nullptr)
        fAction->setEnabled(enabled);
}

void BMenuItem::SetMarked(bool marked)
{
    fMarked = marked;
    if (fAction != nullptr && fSubmenu == nullptr) {
        // In radio mode an unmarked item stays checkable; elsewhere it is checkable just while
        // marked.
        fAction->setCheckable(marked || (fSuper && fSuper->IsRadioMode()));
        fAction->setChecked(marked);
    }
    // Unmarking the others calls SetMarked(false), which skips this branch, so the calls do not go
    // round in circles. Unmarking an item marks no other, so a radio menu can have none marked.
    if (marked && fSuper != nullptr && fSuper->IsRadioMode()) {
        for (int32 i = 0; i < fSuper->CountItems(); i++) {
            BMenuItem* other = fSuper->ItemAt(i);
            if (other != this && other->IsMarked())
                other->SetMarked(false);
        }
    }
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
    fShortcut = shortcut;
    fModifiers = modifiers;
    ApplyShortcut();
}

void BMenuItem::SetShortcutAsTyped(char shortcut, uint32 modifiers)
{
    // Set first because SetShortcut applies the shortcut at once. The flag stays on for later
    // SetShortcut calls too.
    fAsTyped = true;
    SetShortcut(shortcut, modifiers);
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
    if (modifiers != nullptr)
        *modifiers = fModifiers;
    return fShortcut;
}

void BMenuItem::ApplyShortcut()
{
    if (fAction == nullptr)
        return;
    if (fShortcut == 0) {
        fAction->setShortcut(QKeySequence());
        return;
    }
    // Ctrl plays the Command key; "Control in addition" adds Shift. The
    // text-editing keys (Ctrl+A, C, V, X, Z, Y) always stay with the editors.
    int key = toupper(static_cast<unsigned char>(fShortcut));
    // Qt's key codes for letters equal their upper-case ASCII codes, so the character can be
    // combined directly.
    int combo = Qt::CTRL | key;
    // 's' without modifiers gives Ctrl+S and 'c' gives Ctrl+Shift+C, but Ctrl+C when set as typed.
    // The key is not 0 here, which strchr would match at the string's end.
    bool shift = fAsTyped ? (fModifiers & B_SHIFT_KEY) != 0
                          : (fModifiers & (B_CONTROL_KEY | B_SHIFT_KEY)) != 0 ||
                                strchr("ACVXZY", key) != nullptr;
    if (shift)
        combo |= Qt::SHIFT;
    fAction->setShortcut(QKeySequence(combo));
    fAction->setShortcutContext(Qt::WindowShortcut);
}

void BMenuItem::SetMessage(BMessage* message)
{
    // Setting the same message again must not delete it.
    if (message == fMessage)
        return;
    delete fMessage;
    fMessage = message;
}

uint32 BMenuItem::Command() const
{
    return fMessage ? fMessage->what : 0;
}

status_t BMenuItem::SetTarget(const BHandler* target)
{
    fTarget = const_cast<BHandler*>(target);
    status_t status = B_BAD_VALUE;
    // A null target leaves the item unbound, so Invoke turns to the window. A target that cannot
    // be bound yet is kept in fTarget for Invoke to try again, and the answer is still B_OK.
    fMessenger = target != nullptr ? BMessenger(target, nullptr, &status) : BMessenger();
    fTargetBound = status == B_OK;
    return B_OK;
}

status_t BMenuItem::Invoke(BMessage* message)
{
    // A message passed in stands in for the item's own in this call; a copy is sent, so the caller
    // keeps it.
    BMessage* source = message ? message : fMessage;
    if (source == nullptr || !fEnabled)
        return B_BAD_VALUE;
    BMessage copy(*source);
    // Until binding succeeds fTarget is a plain pointer, so the target has to stay alive. If
    // binding fails again, the message goes to the owner's window below.
    if (fTarget != nullptr && !fTargetBound) {
        // Set before it joined a looper: bound at the first use.
        status_t status = B_BAD_VALUE;
        BMessenger messenger(fTarget, nullptr, &status);
        if (status == B_OK) {
            fMessenger = messenger;
            fTargetBound = true;
        }
    }
    // A target that has gone with its looper gets nothing.
    if (fTargetBound)
        return fMessenger.SendMessage(&copy);
    BMenu* top = fSuper ? fSuper->Top() : nullptr;
    BView* owner = top ? top->Owner() : nullptr;
    if (owner == nullptr || owner->Window() == nullptr)
        return B_BAD_VALUE;
    return owner->Window()->PostMessage(&copy);
}

void BMenuItem::Triggered()
{
    if (fSuper == nullptr)
        return;
    BMenu* top = fSuper->Top();
    // Qt flips a checkable action before it emits triggered. SetMarked(true) restores the check
    // when the marked radio item is chosen again.
    if (fSuper->IsRadioMode())
        SetMarked(true);
    else if (fAction != nullptr && fAction->isCheckable())
        fAction->setChecked(fMarked); // the menu changes no marks itself
    // Runs before the message is sent, and also when Go will not deliver. top and this item are
    // used afterwards, so an override must delete neither.
    top->ItemChosen(this);
    // A synchronous Go hands the item back instead of posting it.
    if (top->fGoDepth > 0 && !top->fGoDelivers)
        return;
    Invoke();
}

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
    // The flag keeps later ShowText calls from giving the separator a text.
    fSeparator = true;
    if (Action() != nullptr)
        Action()->setSeparator(true);
}
