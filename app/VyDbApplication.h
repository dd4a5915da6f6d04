#pragma once
// The application object: brings the program folder and file types up,
// takes the files the desktop hands over, and ends the program in order.

#include "platform/app/Application.h"

class BWindow;

class VyDbApplication : public BApplication
{
  public:
    VyDbApplication();
    ~VyDbApplication() override;

    bool QuitRequested() override;
    void MessageReceived(BMessage* message) override;
    void RefsReceived(BMessage* message) override;
    void ReadyToRun() override;

    // The main window, or null while there is none.
    BWindow* MainWindow() const { return fMainWindow; }

  private:
    BWindow* fMainWindow = nullptr;
};
