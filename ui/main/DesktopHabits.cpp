// What users of a desktop expect of the main window beside the system's
// menus and shortcuts: Ctrl+O, Ctrl+N, Ctrl+S (to the list's own file,
// without a panel), Ctrl+F, F1, "Open Recent" and an about window.

#include "ui/MessageCodes.h"
#include "ui/main/VyDbWindow.h"

#include <cstdio>
#include <string>

#include "app/ProgramTexts.h"
#include "app/RecentFiles.h"
#include "import/FileGuess.h"
#include "platform/app/Message.h"
#include "platform/interface/Font.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TextView.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"
#include "store/ListOps.h"
#include "store/ListSave.h"
#include "store/ProgramFolder.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/TextWindow.h"

namespace {

const char kAboutText[] = "VYDravo.. \t\tdravo@localhost\n"
                          "  https://localhost/dravo/\n\n"
                          " ## UNDER CONSTRUKTION ## \n ";

// Kept by hand beside the shortcuts themselves: one changed in AddDesktopHabits or elsewhere has
// to be changed here too. The columns are aligned with spaces and need the fixed font that the
// help window sets.
const char kKeys[] = "Keys:\n"
                     "  Ctrl+O  Open...           Ctrl+Shift+O  Open...\n"
                     "  Ctrl+N  New               Ctrl+Shift+N  New\n"
                     "  Ctrl+S  Save to its file  Ctrl+Shift+S  Save...\n"
                     "  Ctrl+F  the Find: field   Ctrl+Shift+C  Close\n"
                     "  Ctrl+I  About             Ctrl+Q        Quit\n"
                     "  Ctrl+1  SingleEdit        Ctrl+P        Out-Win\n"
                     "  Ctrl+=  Delete Equals     F1            this help\n"
                     "  Alt+F   the File menu     Alt+P, Alt+E  the Pool, Edit menus\n";

// The manual, dravo(1), as its text.
const char kManual[] =
#include "ManualText.inc"
    ;

void ShowText(const char* title, const std::string& text)
{
    (new TextWindow(BRect(140, 120, 700, 500), title, text.c_str()))->Show();
}

} // namespace

// Has to run before NoteRecent or FillRecentMenu, which both use the fRecentMenu created here.
void VyDbWindow::AddDesktopHabits(BMenu* file)
{
    fRecentMenu = new BMenu("Open Recent");
    BMenuItem* open = file->FindItem(kMsgOpen);
    // The submenu goes directly below the Open item: with that at index 1 it lands at 2. A menu
    // without a kMsgOpen item gets it at the top.
    file->AddItem(new BMenuItem(fRecentMenu), open != nullptr ? file->IndexOf(open) + 1 : 0);
    FillRecentMenu();

    // A modifier of 0 means none beyond the command key, which AddShortcut implies; kKeys shows
    // these as Ctrl+letter.
    AddShortcut('O', 0, new BMessage(kMsgOpen));
    AddShortcut('N', 0, new BMessage(kMsgNew));
    AddShortcut('S', 0, new BMessage(kMsgSaveOwn));
    AddShortcut('F', 0, new BMessage(kMsgFindField));
    AddFunctionKey(1, new BMessage(kMsgHelp));
}

// Rebuilds the whole submenu from RecentFiles instead of patching it, so the order always follows
// that list.
void VyDbWindow::FillRecentMenu()
{
    // RemoveItem hands the item back to the caller, so it must be deleted here or each rebuild
    // would leak the old entries. The placeholder of an earlier fill goes the same way.
    while (fRecentMenu->CountItems() > 0)
        delete fRecentMenu->RemoveItem(fRecentMenu->CountItems() - 1);
    for (const std::string& path : RecentFiles()) {
        // The path travels in the message, and DesktopMessage reads it from there, so opening does
        // not depend on the label.
        BMessage* message = new BMessage(kMsgOpenRecent);
        message->AddString("path", path.c_str());
        BMenuItem* item = new BMenuItem(path.c_str(), message);
        item->SetTarget(this);
        fRecentMenu->AddItem(item);
    }
    // A disabled entry without a message keeps the submenu from being empty.
    if (fRecentMenu->CountItems() == 0) {
        BMenuItem* none = new BMenuItem("No recent files", nullptr);
        none->SetEnabled(false);
        fRecentMenu->AddItem(none);
    }
}

// The menu is rebuilt only when NoteRecentFile returns true.
void VyDbWindow::NoteRecent(const char* path)
{
    if (NoteRecentFile(path))
        FillRecentMenu();
}

void VyDbWindow::SaveToOwnFile(ListHead* list)
{
    // Where it came from or was last saved; a new list, and one imported
    // from a file that is not a list (which must stay as it is), go where a
    // quit saves them.
    std::string path = std::string(ProgramFolder()) + "_DATA/" + list->DFName;
    // Both conditions must hold to write back to the source. A list imported from a CSV file has
    // that file's kind guessed as something other than a list, so it keeps the path built above:
    // the program folder "P" and the DFName "cards" give "P_DATA/cards".
    if (list->loadedFrom[0] != '\0' && GuessFileKind(list->loadedFrom) == kGuessList)
        path = list->loadedFrom;
    // On a failed or declined save the info line must not claim success, so the method ends here.
    if (!SaveAndTell(list, path))
        return;
    char text[B_PATH_NAME_LENGTH + 32];
    snprintf(text, sizeof(text), " saved: %s", path.c_str());
    ToInfoLine(text);
}

void VyDbWindow::ShowAbout()
{
    std::string text = std::string("Dravo ") + DRAVO_VERSION + "\n\n" + kAboutText + "\n\n";
    text += std::string("Licence: ") + kDravoLicence + "\n\n";
    text += "Where the data lives:\n";
    text += std::string("  lists and reports: ") + ProgramFolder() + "_DATA\n";
    text += std::string("  report results and tag lists: ") + ProgramFolder() + "_RESULTS\n";
    BPath settings;
    // If the settings directory cannot be found, the card layouts line is simply left out.
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings) == B_OK)
        text += std::string("  card layouts: ") + settings.Path() + "/VYDB.settings\n";
    ShowText("About Dravo", text);
}

std::string VyDbWindow::HelpText()
{
    return std::string(kDravoUsage) + "\n" + kKeys + "\n\n" + kManual;
}

// Only a file judged to be a list is loaded; every other guess goes to the parts as a possible
// import.
void VyDbWindow::OpenOrOffer(const BPath& path)
{
    FileGuess guess = GuessFileKind(path.Path());
    if (guess == kGuessList)
        Load_Dravo(path);
    else
        OfferImport(path, guess);
}

// Asks the parts in order, and the first that returns a page takes the file; later parts are not
// asked. If none does, the info line says the file was not loaded.
void VyDbWindow::OfferImport(const BPath& path, FileGuess guess)
{
    // Indexed by the FileGuess value, so the order here must follow that enum and a new kind needs
    // its text added.
    const char* const kinds[] = {"a list", "a dBase table", "CSV", "tab-separated text",
                                 "lines of text"};
    char text[B_PATH_NAME_LENGTH + 200];
    for (auto& part : fParts) {
        BView* page = part->OfferImport(this, path, guess);
        if (page == nullptr)
            continue;
        // The tab is found by comparing view pointers, so neither its label nor its position
        // matters.
        for (int32 i = 0; i < fTabView->CountTabs(); i++)
            if (fTabView->TabAt(i)->View() == page)
                fTabView->Select(i);
        snprintf(text, sizeof(text), " not a list: '%.80s' looks like %s: import it with \"Do it\"",
                 path.Leaf() != nullptr ? path.Leaf() : "", kinds[guess]);
        ToInfoLine(text);
        return;
    }
    snprintf(text, sizeof(text), " not loaded: '%.80s' is not a list",
             path.Leaf() != nullptr ? path.Leaf() : "");
    ToInfoLine(text);
}

// True means the message was handled, even if there was nothing to do, as with Ctrl+S when no list
// is current. False lets the caller try the code elsewhere.
bool VyDbWindow::DesktopMessage(BMessage* message)
{
    switch (message->what) {
    case kMsgAbout:
        ShowAbout();
        return true;
    case kMsgHelp: {
        // A fixed font: the keys' columns and the manual's indents line up.
        auto* help = new TextWindow(BRect(140, 80, 760, 580), "Dravo Help", HelpText().c_str());
        // The font is set before Show, so the text first appears with its columns aligned.
        BFont font(be_fixed_font);
        font.SetSize(11);
        help->TextView()->SetFont(&font);
        help->Show();
        return true;
    }
    case kMsgFindField:
        // The first tab is brought forward before the field gets the focus, since the keys are of
        // no use to a page that is not showing. If no view named "STX" is found, only the tab
        // changes.
        fTabView->Select(0);
        if (BView* find = FindView("STX"))
            find->MakeFocus(true);
        return true;
    case kMsgOpenRecent: {
        const char* path = nullptr;
        // Goes through OpenOrOffer, so the file is judged again and one that no longer looks like
        // a list is offered for import.
        if (message->FindString("path", &path) == B_OK && path != nullptr)
            OpenOrOffer(BPath(path));
        return true;
    }
    case kMsgSaveOwn:
        if (ListHead* list = CurrentList())
            SaveToOwnFile(list);
        return true;
    default:
        return false;
    }
}
