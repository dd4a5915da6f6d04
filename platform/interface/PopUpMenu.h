#pragma once
// A menu that opens where it is asked to and waits for a choice.

#include "platform/interface/Menu.h"

class BPopUpMenu : public BMenu
{
  public:
    BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
               menu_layout layout = B_ITEMS_IN_COLUMN);
    virtual ~BPopUpMenu();

    // Opens the menu with its top-left at the screen point and blocks until
    // it closes; answers the chosen item or null. Posts the item's message
    // only when deliversMessage is set.
    BMenuItem* Go(BPoint screenWhere, bool deliversMessage = false, bool openAnyway = false,
                  bool async = false);
    // Where the last Go opened the menu (screen coordinates).
    BPoint LastGoPoint() const { return fLastWhere; }

  private:
    BPoint fLastWhere;
};
