#pragma once
// The application object: brings the program folder, file types, settings
// and the main window up, takes the files the desktop hands over, and ends
// the program in order: settings written, lists saved (the main window
// agrees first), report stores deleted.

#include "platform/app/Application.h"

class BWindow;
class VyDbWindow;

class VyDbApplication : public BApplication
{
  public:
    // The process's own command line.
    VyDbApplication();
    // Explicit arguments (argv[0] names the program), for tests.
    VyDbApplication(int argc, const char* const* argv, uint32 flags = 0);
    ~VyDbApplication() override;

    bool QuitRequested() override;
    void MessageReceived(BMessage* message) override;
    void RefsReceived(BMessage* message) override;
    void ReadyToRun() override;

    // The main window, or null while there is none (or once it has quit).
    BWindow* MainWindow() const;

    // How long a handed-over file is let settle before its type is read.
    static constexpr bigtime_t kRefsDelay = 300000;

  private:
    void StartUp();
    void TakeFile(BMessage* message);

    VyDbWindow* fMainWindow = nullptr;
};
