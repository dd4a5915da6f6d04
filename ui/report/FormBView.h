#pragma once
// The "Formular" page of the main window: a plain text editor for the report
// of the current list, a help menu that inserts variable names, function
// heads, argument endings and target types at the cursor, a button that
// reloads the report from disk and one that saves the text as the list's
// report (safely: the old report stays whole when the save fails).

#include <memory>

#include "platform/interface/View.h"
#include "ui/main/MainPart.h"

class BMenu;
class BMenuField;
class BPopUpMenu;
class BScrollView;
class BTextView;
class VyButA;
struct ListHead;

class FormBView : public BView
{
  public:
    FormBView(BRect frame, const char* name);
    ~FormBView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

    virtual void ResizeFrame(float width, float height);
    virtual int32 GetLines();
    virtual void TextIn(const char* text, bool lineEnd);
    virtual void ViewReport(ListHead* list);
    // True when the report was written whole.
    virtual bool SaveReport(ListHead* list);
    virtual const char* RepTopLine(ListHead* list);
    void ViewListAll(ListHead* list);
    // The current list changed: the page shows its report.
    void ListSelected(ListHead* list);
    // The list "Oops-Reload!" and "Use this Report" work on, without
    // showing its report.
    void SetList(ListHead* list) { fList = list; }
    // No list is current any more: the page forgets its list.
    void ShowNoList();

    // Read by the main window's part and by tests.
    BTextView* TextView() const { return fTextView; }
    BMenuField* HelpField() const { return fHelpField; }
    const char* ReportPath() const { return fReportPath; }
    ListHead* List() const { return fList; }

  private:
    ListHead* fList;
    char fReportPath[B_PATH_NAME_LENGTH];
    char fTopLine[128];
    BTextView* fTextView;
    BScrollView* fScrollView;
    BView* fPanel;
    BPopUpMenu* fHelpMenu;
    BMenu* fVariables;
    BMenu* fFunctions;
    BMenu* fNumerics;
    BMenu* fTargets;
    BMenuField* fHelpField;
    VyButA* fReload;
    VyButA* fSave;
};

// The page part of the main window: tab "Formular", its report store and the
// rows "vyPA", "vyRR", "vyRS".
std::unique_ptr<MainPart> MakeFormBPart();
