#pragma once
// The open and save panels: a modeless Qt file dialog of the layer's own
// (not the desktop's, so it works the same everywhere). A chosen file is
// posted to the target as the panel's message: open with "refs", save with
// "directory" and "name". Cancel posts nothing. The panel hides itself when
// done and opens again in the folder last used; the save panel asks before
// it replaces a file.

#include <string>

#include "platform/app/Messenger.h"
#include "platform/storage/Entry.h"
#include "platform/storage/StorageDefs.h"
#include "platform/support/SupportDefs.h"

class BMessage;
class QFileDialog;

enum file_panel_mode {
    B_OPEN_PANEL,
    B_SAVE_PANEL,
};

enum file_panel_button {
    B_CANCEL_BUTTON,
    B_DEFAULT_BUTTON,
};

enum : uint32 {
    B_SAVE_REQUESTED = '_SVR',
    B_CANCEL = '_CNC',
};

class BRefFilter;

class BFilePanel
{
  public:
    // Takes ownership of the message; without one, open posts
    // B_REFS_RECEIVED and save B_SAVE_REQUESTED.
    BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
               const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
               bool allowMultipleSelection = true, BMessage* message = nullptr,
               BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
    virtual ~BFilePanel();

    void Show();
    void Hide();
    bool IsShowing() const;

    void SetTarget(BMessenger target);
    void SetMessage(BMessage* message);
    void SetPanelDirectory(const entry_ref* directory);
    void SetPanelDirectory(const char* path);
    void GetPanelDirectory(entry_ref* directory) const;
    // The proposed file name of the save panel.
    void SetSaveText(const char* text);
    void SetButtonLabel(file_panel_button button, const char* label);
    file_panel_mode PanelMode() const { return fMode; }

  private:
    void Accepted();

    file_panel_mode fMode;
    BMessenger fTarget;
    BMessage* fMessage;
    QFileDialog* fDialog;
    std::string fDirectory;
    std::string fSaveText;
    uint32 fFlavors;
    bool fMultiple;
    bool fHideWhenDone;
};
