#pragma once
// The application object: the program's first looper, served by the Qt event
// loop on the UI thread together with every window.
//
// The usual form makes a display application (windows, alerts as dialogs)
// and is single-launch: a second start of the same program by the same user
// hands its file arguments to the running one and exits 0. Files from the
// command line and from a second start arrive as B_REFS_RECEIVED, one
// message with one "refs" per file. B_APP_WITHOUT_WINDOWS makes a program that needs no display
// and never hands over.

#include <string>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/storage/Entry.h"
#include "platform/support/SupportDefs.h"

struct app_info
{
    app_info();

    int32 thread;
    int32 team;
    uint32 flags;
    // The executable the kernel runs (links resolved).
    entry_ref ref;
    char signature[B_MIME_TYPE_LENGTH];
};

enum : uint32 {
    B_APP_WITHOUT_WINDOWS = 0x1,
    // Starts beside a running instance instead of handing over to it.
    B_APP_MULTIPLE_LAUNCH = 0x2,
};

class BApplication : public BLooper
{
  public:
    // Arguments come from the process's own command line.
    explicit BApplication(const char* signature, uint32 flags = 0);
    // Explicit arguments; argv[0] names the program.
    BApplication(const char* signature, int argc, const char* const* argv, uint32 flags = 0);
    virtual ~BApplication();

    // Serves the loopers until Quit; files from the command line arrive as
    // B_REFS_RECEIVED first, then B_READY_TO_RUN. Before it returns, what
    // the other loopers still have queued is served and the loopers still
    // alive are asked QuitRequested and quit. Answers this looper's id.
    int32 Run() override;
    // Ends Run; the object stays until it is deleted.
    void Quit() override;
    bool QuitRequested() override;

    virtual void ReadyToRun();
    virtual void RefsReceived(BMessage* message);
    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;

    status_t GetAppInfo(app_info* info) const;
    const char* Signature() const { return fSignature.c_str(); }
    // B_OK, or why the application could not start.
    status_t InitCheck() const { return fInitStatus; }
    bool HasWindows() const { return fWindows; }
    bool IsQuitting() const { return fAppQuitting; }

    // The arguments after the program name that were not display options.
    const std::vector<std::string>& Arguments() const { return fArguments; }
    // The files among them: every argument that does not start with "-",
    // and every one after "--".
    std::vector<std::string> FileArguments() const;

  private:
    void Init(const char* signature, std::vector<std::string> args, uint32 flags);

    std::string fSignature;
    std::vector<std::string> fArguments;
    uint32 fFlags = 0;
    status_t fInitStatus = B_NO_INIT;
    bool fWindows = false;
    bool fAppQuitting = false;
    bool fOwnsQtApp = false;
    bool fRunCalled = false;
    bool fInExec = false;
    void* fQtApp = nullptr;
    void* fLaunchServer = nullptr;
};

// The application object; valid from its construction to its destruction.
extern BApplication* be_app;
