/*
 * Keeps a tree of menu items and mirrors it in Qt menus, one QMenu for each menu and a QAction for
 * an item that has one. The item list and the order of the actions must change together, so
 * AddItem and RemoveItem update both and then hand out the keyboard letters again from the changed
 * place. A menu owns its items; fSuper leads from an item to its menu and fSuperitem from a
 * submenu to the item that opens it. Where there are no widgets fMenu stays null and the lists
 * work alone. A pop-up runs its QMenu and translates the chosen action back into an item.
 */
#include "platform/interface/Menu.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/private/ViewPrivate.h"
#include "platform/translation/Catalogue.h"

BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 10, 10), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW), fLayout(layout)
{
    if (bqt::HaveWidgets()) {
        fMenu = new QMenu(bqt::FromBytes(Translated(name)));
        // Compact entries, about as high as the text.
        fMenu->setStyleSheet("QMenu::item { padding: 1px 16px 1px 20px; }");
        fMenu->setFont(bqt::ToWidgetFont(*be_plain_font));
    }
}

BMenu::~BMenu()
{
    for (BMenuItem* item : fItems) {
        // Unlinked before it is deleted, so that the item's destructor does not find a menu that
        // is half gone.
        item->fSuper = nullptr;
        if (fMenu != nullptr && item->Action() != nullptr)
            fMenu->removeAction(item->Action());
        delete item;
    }
    fItems.clear();
    // The item that opens this menu may outlive it and must not keep a pointer to it.
    if (fSuperitem != nullptr && fSuperitem->fSubmenu == this)
        fSuperitem->fSubmenu = nullptr;
    delete fMenu;
}

bool BMenu::AddItem(BMenuItem* item)
{
    return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    // An item belongs to one menu at a time, so one that is already in a menu is refused. On false
    // the caller still owns it.
    if (item == nullptr || item->fSuper != nullptr || index < 0 || index > CountItems())
        return false;
    item->fSuper = this;
    if (item->fSubmenu != nullptr)
        item->fSubmenu->fSuperitem = item;
    if (fMenu != nullptr && item->Action() != nullptr) {
        // Looked up before the list changes, since afterwards fItems[index] would be the new item.
        // Qt appends when given a null action.
        QAction* before = index < CountItems() ? fItems[size_t(index)]->Action() : nullptr;
        fMenu->insertAction(before, item->Action());
    }
    fItems.insert(fItems.begin() + index, item);
    AssignMnemonics(index);
    // A mark made before the item had a menu is applied again now that fSuper is set.
    if (item->IsMarked())
        item->SetMarked(true);
    else if (fRadioMode && item->Action() != nullptr && item->Submenu() == nullptr)
        item->Action()->setCheckable(true);
    return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
    if (submenu == nullptr)
        return false;
    return AddItem(new BMenuItem(submenu));
}

bool BMenu::AddSeparatorItem()
{
    return AddItem(new BSeparatorItem());
}

// Ownership passes to the caller. The item gives up its letter before the rest are assigned again,
// so that a later item can take it.
BMenuItem* BMenu::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BMenuItem* item = fItems[size_t(index)];
    fItems.erase(fItems.begin() + index);
    if (fMenu != nullptr && item->Action() != nullptr)
        fMenu->removeAction(item->Action());
    item->fSuper = nullptr;
    item->fMnemonicKey = 0;
    item->SetMnemonic(-1);
    AssignMnemonics(index);
    return item;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
    int32 index = IndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[size_t(index)];
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
    auto at = std::find(fItems.begin(), fItems.end(), item);
    return at == fItems.end() ? -1 : int32(at - fItems.begin());
}

// Searches depth first. An item with a submenu is searched through but never returned itself, even
// if its own command matches.
BMenuItem* BMenu::FindItem(uint32 command) const
{
    for (BMenuItem* item : fItems) {
        if (item->Submenu() != nullptr) {
            if (BMenuItem* found = item->Submenu()->FindItem(command))
                return found;
        } else if (item->Message() != nullptr && item->Command() == command) {
            return item;
        }
    }
    return nullptr;
}

// Unlike the search by command, this one can return the item that opens a submenu, and tests it
// before what lies inside. The match is exact and made on the label before translation.
BMenuItem* BMenu::FindItem(const char* label) const
{
    if (label == nullptr)
        return nullptr;
    for (BMenuItem* item : fItems) {
        if (strcmp(item->Label(), label) == 0)
            return item;
        if (item->Submenu() != nullptr)
            if (BMenuItem* found = item->Submenu()->FindItem(label))
                return found;
    }
    return nullptr;
}

// Looks at this level alone, not into submenus.
BMenuItem* BMenu::FindMarked() const
{
    for (BMenuItem* item : fItems)
        if (item->IsMarked())
            return item;
    return nullptr;
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
    BMenuItem* item = ItemAt(index);
    return item ? item->Submenu() : nullptr;
}

BMenu* BMenu::Supermenu() const
{
    return fSuperitem ? fSuperitem->Menu() : nullptr;
}

void BMenu::SetRadioMode(bool on)
{
    fRadioMode = on;
    // A marked item stays checkable when radio mode goes off, because Qt shows no check mark on an
    // action that is not checkable.
    for (BMenuItem* item : fItems)
        if (item->Action() != nullptr && item->Submenu() == nullptr)
            item->Action()->setCheckable(on || item->IsMarked());
}

void BMenu::SetLabelFromMarked(bool on)
{
    fLabelFromMarked = on;
    // Turning this off again leaves radio mode on.
    if (on)
        SetRadioMode(true);
}

void BMenu::SetEnabled(bool enabled)
{
    fEnabled = enabled;
    if (fMenu != nullptr)
        fMenu->setEnabled(enabled);
    if (fSuperitem != nullptr)
        fSuperitem->SetEnabled(enabled);
}

void BMenu::SetFont(const BFont* font, uint32 mask)
{
    BView::SetFont(font, mask);
    if (fMenu != nullptr) {
        BFont current;
        // Read back after the base class has applied the mask, so that the Qt menu gets the
        // combined font and not just the attributes passed in.
        GetFont(&current);
        fMenu->setFont(bqt::ToWidgetFont(current));
    }
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
    for (BMenuItem* item : fItems)
        item->SetTarget(target);
    return B_OK;
}

BView* BMenu::Owner() const
{
    return fOwner;
}

BMenu* BMenu::Top()
{
    BMenu* menu = this;
    while (menu->Supermenu() != nullptr)
        menu = menu->Supermenu();
    return menu;
}

void BMenu::ItemChosen(BMenuItem*) {}

namespace {
bool Alnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
int Lowered(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
} // namespace

// Gives items distinct keys, first come first served: "Open" takes o, "Options" finds o taken and
// gets p, and "Print" then gets r. fMnemonicKey holds the key in lower case, fMnemonic its byte
// position in the translated label, -1 for none.
void BMenu::AssignMnemonics(int32 from)
{
    // Only ASCII letters and digits: they are typed the same on every
    // keyboard. An item's letter depends on the items before it alone, so
    // those before from keep theirs (a long menu is filled in one pass).
    bool taken[128] = {};
    // 26 letters and 10 digits; once they are used up, the remaining items go without a key and
    // their labels are not scanned.
    int left = 36;
    const size_t first = from < 0 ? 0 : std::min(size_t(from), fItems.size());
    for (size_t i = 0; i < first; i++)
        if (const char key = fItems[i]->fMnemonicKey; key != 0 && !taken[int(key)]) {
            taken[int(key)] = true;
            left--;
        }
    for (size_t i = first; i < fItems.size(); i++) {
        BMenuItem* item = fItems[i];
        int chosen = -1;
        if (!item->fSeparator && item->Action() != nullptr && left > 0) {
            const char* shown = Translated(item->Label());
            const int n = int(strlen(shown));
            // Alnum is tested first and lets ASCII alone through, which keeps the index into taken
            // below 128.
            const auto free = [&](int j) {
                return Alnum(static_cast<unsigned char>(shown[j])) &&
                       !taken[Lowered(static_cast<unsigned char>(shown[j]))];
            };
            // A word's first letter, then any other.
            for (int j = 0; j < n && chosen < 0; j++)
                if ((j == 0 || !Alnum(static_cast<unsigned char>(shown[j - 1]))) &&
                    (j == 0 || static_cast<unsigned char>(shown[j - 1]) < 0x80) && free(j))
                    chosen = j;
            // A letter right after a byte of 0x80 or more follows a character outside ASCII, so
            // the first pass did not count it as starting a word; the l of "Élan" is found here.
            for (int j = 0; j < n && chosen < 0; j++)
                if (free(j))
                    chosen = j;
            if (chosen >= 0) {
                item->fMnemonicKey = char(Lowered(static_cast<unsigned char>(shown[chosen])));
                taken[int(item->fMnemonicKey)] = true;
                left--;
            }
        }
        if (chosen < 0)
            item->fMnemonicKey = 0;
        // Items whose position is unchanged are left alone, so refilling a menu touches few
        // actions.
        if (item->fMnemonic != chosen)
            item->SetMnemonic(chosen);
    }
}

// ---------------------------------------------------------------- pop-up

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
    : BMenu(name, layout)
{
    SetRadioMode(radioMode);
    // Comes second because it switches radio mode on, even when radioMode is false.
    if (labelFromMarked)
        SetLabelFromMarked(true);
}

BPopUpMenu::~BPopUpMenu() = default;

// Blocks until the menu closes, as exec runs an event loop of its own. The item is returned
// whether or not its message is to be delivered, and null when the menu is dismissed or has
// nothing to show.
BMenuItem* BPopUpMenu::Go(BPoint screenWhere, bool deliversMessage, bool, bool)
{
    fLastWhere = screenWhere;
    QMenu* menu = QtMenu();
    if (menu == nullptr || CountItems() == 0)
        return nullptr;
    // Set before exec, so that code running while the menu is open can see both values; a counter
    // also copes with a Go started inside another.
    fGoDepth++;
    fGoDelivers = deliversMessage;
    QAction* chosen = menu->exec(QPoint(bqt::Round(screenWhere.x), bqt::Round(screenWhere.y)));
    fGoDepth--;
    if (chosen == nullptr)
        return nullptr;
    // The chosen action may belong to a submenu.
    std::vector<BMenu*> menus{this};
    // Walks the tree with a list of menus still to visit instead of recursion, comparing actions
    // by address.
    while (!menus.empty()) {
        BMenu* m = menus.back();
        menus.pop_back();
        for (int32 i = 0; i < m->CountItems(); i++) {
            BMenuItem* item = m->ItemAt(i);
            if (item->Action() == chosen)
                return item;
            if (item->Submenu() != nullptr)
                menus.push_back(item->Submenu());
        }
    }
    return nullptr;
}
