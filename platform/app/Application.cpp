/*
 * Starts the application, runs its main loop and takes it down again. Both constructors go through
 * Init, which creates the Qt application and may hand the file arguments to a running instance and
 * exit the process. Run queues the files and the ready notice, then stays in the Qt loop until
 * Quit ends it, and afterwards lets the other loopers empty their queues. Messages for the
 * application itself are turned into its virtual hooks by DispatchMessage. Unlike an ordinary
 * looper, the object is not deleted by its own Quit.
 */
#include "platform/app/Application.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "platform/app/Message.h"
#include "platform/app/private/AppPrivate.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"

BApplication* be_app = nullptr;

namespace {

// What is still queued for the other loopers when the application quits
// (the main window's own quit request) is served for at most this long.
constexpr bigtime_t kShutdownDrain = 10000000;

// The kernel ends each argument with a zero byte, so splitting there keeps blanks and empty
// arguments intact. The list is empty if the file cannot be opened.
std::vector<std::string> OwnCommandLine()
{
    std::vector<std::string> args;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

} // namespace

app_info::app_info() : thread(-1), team(-1), flags(0)
{
    signature[0] = '\0';
}

BApplication::BApplication(const char* signature, uint32 flags) : BLooper(signature)
{
    Init(signature, OwnCommandLine(), flags);
}

BApplication::BApplication(const char* signature, int argc, const char* const* argv, uint32 flags)
    : BLooper(signature)
{
    std::vector<std::string> args;
    // Stops at argc or at the first null pointer, whichever comes first; a null argv gives no
    // arguments.
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; i++)
        args.emplace_back(argv[i]);
    Init(signature, std::move(args), flags);
}

// fInitStatus becomes B_OK only in the last line, after the hand-over has been ruled out.
void BApplication::Init(const char* signature, std::vector<std::string> args, uint32 flags)
{
    fSignature = signature ? signature : "";
    fFlags = flags;
    // A file-size limit makes a write fail (EFBIG), which the writers report,
    // instead of killing the program with its temporary files left behind.
    signal(SIGXFSZ, SIG_IGN);
    be_app = this;
    const bool wantWindows = (flags & B_APP_WITHOUT_WINDOWS) == 0;
    bool widgets = false;
    fQtApp = bapp::CreateQtApplication(args, wantWindows, &widgets, &fArguments);
    fOwnsQtApp = fQtApp != nullptr;
    fWindows = widgets;
    if (wantWindows && !widgets)
        fprintf(stderr, "%s: no display found, running without windows\n", fSignature.c_str());

    bapp::LaunchStarter start = bapp::SingleLaunchStarter();
    if (wantWindows && (flags & B_APP_MULTIPLE_LAUNCH) == 0 && start != nullptr) {
        std::vector<std::string> paths;
        for (const std::string& arg : FileArguments())
            paths.push_back(entry_ref(arg.c_str()).Path());
        // A negative status means that this process carries on by itself; any other value becomes
        // its exit code.
        const int status = start(fSignature.c_str(), paths, &fLaunchServer);
        if (status >= 0) {
            // exit does not run the destructor of an object still under construction, so the
            // global pointer and the Qt application are cleared up by hand.
            be_app = nullptr;
            if (fOwnsQtApp)
                delete static_cast<QCoreApplication*>(fQtApp);
            exit(status);
        }
    }
    fInitStatus = B_OK;
}

BApplication::~BApplication()
{
    // The other loopers go first, while the Qt application still exists to serve their pending
    // events; it is deleted last.
    QuitAllLoopers(this);
    process_pending_messages();
    bapp::EndStartedRunners();
    if (fLaunchServer != nullptr)
        bapp::SingleLaunchStopper()(fLaunchServer);
    fLaunchServer = nullptr;
    if (be_app == this)
        be_app = nullptr;
    StopServing();
    if (fOwnsQtApp)
        delete static_cast<QCoreApplication*>(fQtApp);
}

// The arguments "-v a.dbf -- -b" give "a.dbf" and "-b". An empty argument counts as a file only
// after "--".
std::vector<std::string> BApplication::FileArguments() const
{
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (const std::string& arg : fArguments) {
        if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else if (optionsEnded || (!arg.empty() && arg[0] != '-'))
            files.push_back(arg);
    }
    return files;
}

int32 BApplication::Run()
{
    // A second call does not enter the loop again; it only answers the id.
    if (fRunCalled)
        return int32(Token() & 0x7fffffff);
    fRunCalled = true;
    // Only marks the looper as running and returns; the waiting happens in exec below.
    int32 id = BLooper::Run();
    // A program with windows takes its arguments as files to open, one
    // message each, since a handler may look at the first ref only.
    if ((fFlags & B_APP_WITHOUT_WINDOWS) == 0) {
        for (const std::string& arg : FileArguments()) {
            BMessage refs(B_REFS_RECEIVED);
            entry_ref ref(arg.c_str());
            refs.AddRef("refs", &ref);
            PostMessage(&refs);
        }
    }
    // The queue is served in order, so this arrives after the files posted above.
    PostMessage(B_READY_TO_RUN);
    // A Quit made before Run skips the loop altogether.
    if (!fAppQuitting && QCoreApplication::instance() != nullptr) {
        fInExec = true;
        QCoreApplication::exec();
        fInExec = false;
    }
    // From here on the application accepts no messages, and those it still had are dropped, so
    // only the other loopers are waited for.
    StopServing();
    // The other loopers finish what they were asked before they go (the
    // main window saving its lists on its quit request).
    process_messages_until([this] { return CountAllQueuedMessages(this) == 0; }, kShutdownDrain);
    QuitAllLoopers(this);
    process_pending_messages();
    return id;
}

void BApplication::Quit()
{
    if (fAppQuitting)
        return;
    fAppQuitting = true;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Leaves the loop once the running handler has returned.
        QMetaObject::invokeMethod(
            app,
            [this] {
                // The queued call may be served after exec has returned, when there is no loop
                // left to end.
                if (fInExec)
                    QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }
}

bool BApplication::QuitRequested()
{
    return true;
}

void BApplication::ReadyToRun() {}

void BApplication::RefsReceived(BMessage*) {}

void BApplication::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return;
    // Messages for other handlers of this looper take the ordinary way; only those for the
    // application itself reach the hooks below.
    if (handler != this) {
        BLooper::DispatchMessage(message, handler);
        return;
    }
    switch (message->what) {
    case B_QUIT_REQUESTED:
        // A subclass that answers false from QuitRequested keeps the program running.
        if (QuitRequested())
            Quit();
        break;
    case B_REFS_RECEIVED:
        RefsReceived(message);
        break;
    case B_READY_TO_RUN:
        ReadyToRun();
        break;
    default:
        MessageReceived(message);
        break;
    }
}

status_t BApplication::GetAppInfo(app_info* info) const
{
    if (info == nullptr)
        return B_BAD_VALUE;
    // The path is fetched before info is written, so a failure leaves info unchanged.
    std::string exe = ExecutablePath();
    if (exe.empty())
        return B_ENTRY_NOT_FOUND;
    info->ref.SetTo(exe.c_str());
    BoundedCopy(info->signature, fSignature.c_str());
    // Team and thread both carry the process id.
    info->team = int32(getpid());
    info->thread = int32(getpid());
    info->flags = fFlags;
    return B_OK;
}
