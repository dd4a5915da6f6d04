#include "ui/shell/VyDbApplication.h"
#include "ui/MessageCodes.h"

#include <string>

#include "app/Settings.h"
#include "app/Workspace.h"
#include "platform/app/Message.h"
#include "platform/app/MessageRunner.h"
#include "platform/app/Messenger.h"
#include "platform/storage/Entry.h"
#include "platform/support/Diagnostics.h"
#include "platform/translation/Catalogue.h"
#include "store/ProgramFolder.h"
#include "ui/controls/Helpers.h"
#include "ui/main/VyDbWindow.h"
#include "ui/shell/ProgramSetup.h"

namespace {
// A handed-over file whose wait is over.
} // namespace

VyDbApplication::VyDbApplication() : BApplication("application/x-vnd.VY-Dravo")
{
    StartUp();
}

VyDbApplication::VyDbApplication(int argc, const char* const* argv, uint32 flags)
    : BApplication("application/x-vnd.VY-Dravo", argc, argv, flags)
{
    StartUp();
}

void VyDbApplication::StartUp()
{
    ShowNoticesAsAlerts();
    // The windows' texts in the user's language, where there is a catalogue.
    LoadCatalogue();
    GetPath2APP();
    CheckNeededFolders();
    if (!Getsettings("VYDravo.Settings")) {
        Setsettings("VYDravo.Settings");
        Getsettings("VYDravo.Settings");
    }
    DiagPrintf("dravo: program folder %s ready, with _DATA, _RESULTS and the file types\n",
               ProgramFolder());
    if (!HasWindows())
        return;
    BRect frame(TheSettings().GetsetWIN_X, TheSettings().GetsetWIN_Y,
                TheSettings().GetsetWIN_X + TheSettings().GetsetWIN_W,
                TheSettings().GetsetWIN_Y + TheSettings().GetsetWIN_H);
    fMainWindow = new VyDbWindow(frame);
    fMainWindow->SetSizeLimits(550, 780, 220, 420);
    fMainWindow->Show();
}

VyDbApplication::~VyDbApplication()
{
    TheWorkspace().DeleteReportStore();
}

BWindow* VyDbApplication::MainWindow() const
{
    return BLooper::IsAlive(fMainWindow) ? fMainWindow : nullptr;
}

void VyDbApplication::ReadyToRun()
{
    // Without a main window there is nothing to wait for.
    if (MainWindow() == nullptr)
        PostMessage(B_QUIT_REQUESTED);
}

bool VyDbApplication::QuitRequested()
{
    // The settings are written whatever the window answers.
    Setsettings("VYDravo.Settings");
    BWindow* window = MainWindow();
    if (window == nullptr)
        return true;
    // The window saves its lists and, when they are safe, asks again; it
    // is gone by then. Until it agrees the program goes on.
    window->PostMessage(B_QUIT_REQUESTED);
    return false;
}

void VyDbApplication::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgListDump:
        DoAlert("MR: PRNT_SEL pressed !");
        break;
    case kMsgTakeFile:
        TakeFile(message);
        break;
    default:
        break;
    }
}

void VyDbApplication::RefsReceived(BMessage* message)
{
    Lock();
    entry_ref ref;
    if (message->FindRef("refs", &ref) == B_OK) {
        // The file may still be being written: its type is read a moment
        // later, without holding up the windows meanwhile.
        BMessage later(kMsgTakeFile);
        later.AddRef("refs", &ref);
        BMessageRunner::StartSending(BMessenger(this), &later, kRefsDelay);
    }
    Unlock();
}

void VyDbApplication::TakeFile(BMessage* message)
{
    Lock();
    entry_ref ref;
    if (message->FindRef("refs", &ref) == B_OK) {
        const std::string path = ref.Path();
        // Any other file is offered to the importer by the window.
        const bool data = IsNodeTypeOk(path.c_str(), "text/x-dv_data");
        {
            const std::string text = "load:'" + path + "'";
            BWindow* window = MainWindow();
            if (data)
                MsgToWin(kMsgInfoText, text.c_str(), window);
            if (window != nullptr) {
                BMessage open(kMsgOpenFile);
                open.AddRef("refs", &ref);
                window->PostMessage(&open);
            }
        }
    }
    Unlock();
}
