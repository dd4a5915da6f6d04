// The main window's rows that open card editors.

#include "platform/app/Message.h"
#include "store/ListOps.h"
#include "ui/MessageCodes.h"
#include "ui/controls/Helpers.h"
#include "ui/editor/SingleEdit.h"
#include "ui/main/MainPart.h"

namespace {

class EditorPart : public MainPart
{
  public:
    // Returns true for the two codes it handles and false for any other. The windows are not
    // deleted here, since a BWindow deletes itself when it quits.
    bool SecondTable(MainHost* host, ListHead* current, BMessage* message) override
    {
        switch (message->what) {
        case kMsgSingleEdit:
            host->ToInfoLine(" SINGLE-Edit");
            new SingleEdit(BRect(50, 50, 1680, 420), "se", current, 0);
            return true;
        case kMsgEditLine: {
            // This row opens at the card selected in the table, the other one at card 0.
            uint32 index = host->CardOfTableSelection(current);
            new SingleEdit(BRect(25, 25, 800, 340), "se", current, index);
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

std::unique_ptr<MainPart> MakeEditorPart()
{
    return std::make_unique<EditorPart>();
}
