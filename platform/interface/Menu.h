#pragma once
// A list of menu items shown as a Qt menu; the base of menu bars and pop-up
// menus.

#include <string>
#include <vector>

#include "platform/interface/View.h"

class BMenuItem;
class QMenu;

class BMenu : public BView
{
  public:
    explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
    virtual ~BMenu();

    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    bool AddItem(BMenu* submenu);
    bool AddSeparatorItem();
    BMenuItem* RemoveItem(int32 index);
    bool RemoveItem(BMenuItem* item);
    int32 CountItems() const { return int32(fItems.size()); }
    BMenuItem* ItemAt(int32 index) const;
    int32 IndexOf(BMenuItem* item) const;
    // Searches submenus too.
    BMenuItem* FindItem(uint32 command) const;
    BMenuItem* FindItem(const char* label) const;
    BMenuItem* FindMarked() const;
    BMenu* SubmenuAt(int32 index) const;
    BMenuItem* Superitem() const { return fSuperitem; }
    BMenu* Supermenu() const;

    // Radio mode: choosing an item marks it and unmarks the others.
    virtual void SetRadioMode(bool on);
    bool IsRadioMode() const { return fRadioMode; }
    virtual void SetLabelFromMarked(bool on);
    bool IsLabelFromMarked() const { return fLabelFromMarked; }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    // Sets the target of every item.
    status_t SetTargetForItems(BHandler* target);

    menu_layout Layout() const { return fLayout; }
    QMenu* QtMenu() const { return fMenu; }

    // The view that holds the menu (a menu bar or a menu field); its window
    // receives the items' messages.
    void SetOwner(BView* owner) { fOwner = owner; }
    BView* Owner() const;
    BMenu* Top();
    // Gives each item a letter of its shown text of its own in this menu,
    // typed with Alt in a menu bar or alone in an open menu: a word's first
    // letter where it is free, else any free letter or digit. Items from
    // index from on are done again.
    void AssignMnemonics(int32 from = 0);
    // Called when an item of the menu (or a submenu) was chosen.
    virtual void ItemChosen(BMenuItem* item);

  protected:
    friend class BMenuItem;
    int fGoDepth = 0;         // inside a synchronous Go
    bool fGoDelivers = false; // and it delivers the messages

  private:
    std::vector<BMenuItem*> fItems;
    BMenuItem* fSuperitem = nullptr;
    QMenu* fMenu = nullptr;
    BView* fOwner = nullptr;
    menu_layout fLayout;
    bool fRadioMode = false;
    bool fLabelFromMarked = false;
    bool fEnabled = true;
};
