#pragma once
// The report selector: a small window that loads the report of a list,
// offers its card templates, takes the choice of cards ("All", "Tag",
// "Single") and target ("Editor", "Browser", "Printer"), runs one job on
// " O K " and closes; closing finishes the result (names, types, opens or
// prints it). At most one is open at a time.
//
// The window holds a plain pointer to its list and registers as a ListUser:
// when the main window closes that list, the selector lets go of it and
// closes without running a job.

#include <memory>

#include "app/Workspace.h"
#include "platform/interface/Window.h"
#include "platform/support/OS.h"
#include "ui/main/MainPart.h"

class BBox;
class BLocker;
class BMenuField;
class BPopUpMenu;
class FileToRam;
class InfoLine;
class VyButA;
class VyVarRam;
struct ListHead;

class SelectorWin : public BWindow, public ListUser
{
  public:
    SelectorWin(BRect frame, const char* title, ListHead* list, unsigned long index, int which);
    ~SelectorWin() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    virtual void AttachedToWindow();
    virtual void ExicutivRout(int which, int target, int unused);
    virtual void SetWohin(int where);
    virtual void SetSelDefault(ListHead* list, unsigned long index, int which);

    void ListGoing(ListHead* list) override;

    // The open selector, or null.
    static SelectorWin* Current() { return sCurrent; }
    static bool IsOpen() { return TheWorkspace().selector.selOpen; }

    // Read by tests and the main window.
    ListHead* List() const { return fList; }
    InfoLine* Info() const { return fInfoLine; }
    BMenuField* ReportField() const { return fReportField; }
    VyVarRam* Store() const { return fStore; }
    const char* ReportPath() const { return fReportPath; }
    int32 LabelPos() const { return labelPos; }
    bool JobRan() const { return jobRan; }

  private:
    friend bool SelectorWinInit(ListHead* list, unsigned long index, int which);

    void BuildViews();
    void BuildReportMenu();
    // Finishes the result once: statusView released, stream closed, named,
    // opened or printed; a failure is shown.
    void Finish();

    ListHead* fList;
    unsigned long curIndex;
    bool jobRan;
    int32 labelPos;
    BLocker* runLock;
    sem_id woutSem;
    VyVarRam* fStore;
    FileToRam* reportBuf;
    InfoLine* fInfoLine;
    char fReportPath[B_PATH_NAME_LENGTH];

    BView* fBack;
    BBox* fPanel;
    VyButA* fAll;
    VyButA* fTag;
    VyButA* fSingle;
    VyButA* fEditor;
    VyButA* fBrowser;
    VyButA* fPrinter;
    VyButA* fCancel;
    VyButA* fOk;
    BPopUpMenu* fReportMenu;
    BMenuField* fReportField;
    bool fRunning;
    bool fFinished;
    bool fJobDone;

    static SelectorWin* sCurrent;
};

// Opens the selector for the card at index of list with the card choice
// which (0 "Single", 1 "Tag", other "All"); false while one is open.
bool SelectorWinInit(ListHead* list, unsigned long index, int which);

// The main window's row "vy_O": opens the selector on the current list.
std::unique_ptr<MainPart> MakeSelectorPart();
