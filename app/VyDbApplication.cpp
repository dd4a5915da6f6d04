/*
 * Prepares the program folder while the application object is built, then answers the messages
 * that arrive once it runs. Work for the main window is posted to it as messages, after a check
 * that the window is still alive.
 */
#include "app/VyDbApplication.h"

#include <string>

#include "app/Helpers.h"
#include "app/ProgramFolder.h"
#include "app/ProgramSetup.h"
#include "platform/app/Message.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/OS.h"

VyDbApplication::VyDbApplication() : BApplication("application/x-vnd.VY-Dravo")
{
    // The order matters: GetPath2APP() may already raise a notice, and the needed folders can only
    // be checked once path2app is known.
    ShowNoticesAsAlerts();
    GetPath2APP();
    CheckNeededFolders();
    DiagPrintf("dravo: program folder %s ready, with _DATA, _RESULTS and the file types\n",
               path2app);
}

VyDbApplication::~VyDbApplication() = default;

void VyDbApplication::ReadyToRun()
{
    // Without a main window there is nothing to wait for.
    if (fMainWindow == nullptr)
        PostMessage(B_QUIT_REQUESTED);
}

bool VyDbApplication::QuitRequested()
{
    // The main window may have quit already (its close box comes first).
    if (fMainWindow != nullptr && BLooper::IsAlive(fMainWindow))
        fMainWindow->PostMessage(B_QUIT_REQUESTED);
    PostMessage(B_QUIT_REQUESTED);
    return true;
}

void VyDbApplication::MessageReceived(BMessage* message)
{
    // This code differs from the 'vy_p' that RefsReceived() posts only in the case of its last
    // letter.
    if (message->what == 'vy_P')
        DoAlert("MR: PRNT_SEL pressed !");
}

void VyDbApplication::RefsReceived(BMessage* message)
{
    Lock();
    entry_ref ref;
    if (message->FindRef("refs", &ref) == B_OK) {
        snooze(300000);
        const std::string path = ref.Path();
        // A file of another type is passed over without a notice.
        if (IsNodeTypeOk(path.c_str(), "text/x-dv_data")) {
            const std::string text = "load:'" + path + "'";
            // The pointer is tested for life before use, since the window may have closed during
            // the pause above.
            BWindow* window = BLooper::IsAlive(fMainWindow) ? fMainWindow : nullptr;
            MsgToWin('vy2V', text.c_str(), window);
            if (window != nullptr) {
                BMessage open('vy_p');
                open.AddRef("refs", &ref);
                window->PostMessage(&open);
            }
        }
    }
    Unlock();
}
