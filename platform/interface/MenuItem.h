#pragma once
// An entry of a menu: a label, a message it posts when chosen, an optional
// shortcut (typed with Ctrl; B_CONTROL_KEY adds Shift) or a submenu.

#include <string>

#include "platform/app/Handler.h"
#include "platform/app/Messenger.h"
#include "platform/support/SupportDefs.h"

class BMenu;
class BMessage;
class QAction;

class BMenuItem : public BHandler
{
  public:
    // Takes ownership of the message.
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    // An item that opens a submenu (owned by the item).
    explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
    virtual ~BMenuItem();

    virtual void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }
    virtual void SetMarked(bool marked);
    bool IsMarked() const { return fMarked; }
    virtual void SetShortcut(char shortcut, uint32 modifiers);
    char Shortcut(uint32* modifiers = nullptr) const;
    // Ctrl+shortcut as typed, Shift only with B_SHIFT_KEY, also for a
    // text-editing key: for the commands that stand for those keys outside
    // the editors (Undo, Redo). A focused text editor still takes the key.
    void SetShortcutAsTyped(char shortcut, uint32 modifiers);

    BMessage* Message() const { return fMessage; }
    void SetMessage(BMessage* message);
    uint32 Command() const;
    // Where the message goes: the target, else the window holding the menu.
    status_t SetTarget(const BHandler* target);
    BHandler* Target() const { return fTarget; }
    virtual status_t Invoke(BMessage* message = nullptr);

    BMenu* Submenu() const { return fSubmenu; }
    BMenu* Menu() const { return fSuper; }

    QAction* Action() const { return fAction; }
    // The letter typed with Alt (or alone in an open menu) for this item:
    // the byte offset of that letter in the shown text, or -1 for none.
    int MnemonicAt() const { return fMnemonic; }

  protected:
    bool fSeparator = false;

  private:
    friend class BMenu;
    void Triggered();
    void ApplyShortcut();
    // The label as Qt shows it: translated, "&" doubled, the mnemonic's
    // letter marked. The label itself stays as given.
    void ShowText();
    void SetMnemonic(int at);

    std::string fLabel;
    BMessage* fMessage;
    BMenu* fSubmenu = nullptr;
    BMenu* fSuper = nullptr;
    BHandler* fTarget = nullptr;
    // The target's address, safe once its looper is gone.
    BMessenger fMessenger;
    bool fTargetBound = false;
    QAction* fAction = nullptr;
    char fShortcut = 0;
    uint32 fModifiers = 0;
    bool fAsTyped = false;
    bool fEnabled = true;
    bool fMarked = false;
    int fMnemonic = -1;
    char fMnemonicKey = 0; // its letter, lower case; 0 for none
};

class BSeparatorItem : public BMenuItem
{
  public:
    BSeparatorItem();
};
