/*
 * Keeps the report text of one list in an editable view and writes it back as that list's own
 * report. ViewReport finds and reads a file into the view; SaveReport takes the text out again,
 * completes it with a head line and an end marker where they are missing, and replaces the report
 * on disk. The buttons and the help menu only send messages, which the page's part in the main
 * window passes to MessageReceived. Reload and save there work on fList, so a list has to be set
 * first through ListSelected or SetList.
 */
#include "ui/report/FormBView.h"
#include "ui/MessageCodes.h"

#include <cstdio>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/interface/Font.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TextView.h"
#include "platform/storage/SafeFile.h"
#include "platform/support/Diagnostics.h"
#include "report/ReportLookup.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "store/Search.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/VyButA.h"

namespace {

const char kReportType[] = "text/x-dv_report";
// The leading line feed is part of the marker: it puts the marker on a line of its own even when
// the text ends without one, and SaveReport looks for it too.
const char kEndMarker[] = "\n# -----------\n# EndOfReport";

const char* const kVariables[] = {"ID8$", "ID7$", "ID6$", "ID5$", "ID4$",
                                  "ID3$", "ID2$", "ID1$", "ID0$"};
const char* const kFunctions[] = {"LEFT$(",   "RIGHT$(", "MID$(",  "WORDS$(", "UPPER$(", "LOWER$(",
                                  "STRING$(", "TRIM$(",  "INSTR(", "LEN(",    "ASC(",    "SET$(",
                                  "F_TIME$(", "LET(",    "IF(",    "CALC$("};
// These continue or close a call that an entry of kFunctions has opened. Picking "LEFT$(", "ID0$",
// ",3" and ");" in turn builds "LEFT$(ID0$,3);".
const char* const kNumerics[] = {");", ",0", ",1", ",2", ",3", ",4", ",5", ",6", ",7", ",8", ",9"};
const char* const kTargets[] = {"TEXT", "HTML"};

// N comes from the array itself, so a new entry in one of the tables above needs no other change.
// Each item carries its own text under "GWrite", the name MessageReceived reads it by.
template <size_t N> BMenu* HelpSubmenu(const char* name, const char* const (&texts)[N])
{
    BMenu* menu = new BMenu(name, B_ITEMS_IN_COLUMN);
    for (const char* text : texts) {
        BMessage* message = new BMessage(kMsgReportHelp);
        message->AddString("GWrite", text);
        menu->AddItem(new BMenuItem(text, message));
    }
    return menu;
}

// The head line of a list's report: "# <name>-report ! " and a line feed.
void FormatTopLine(const ListHead* list, char* line, size_t size)
{
    snprintf(line, size, "# %s%s ! %c", list->DFName, kReportSuffix, '\n');
}

VyButA* AddButton(BView* parent, BRect frame, const char* name, const char* label, uint32 command)
{
    VyButA* button = new VyButA(frame, name, label, true, command);
    button->SetFixFont(be_bold_font, 11, true);
    button->SetStyle(0, false, true);
    parent->AddChild(button);
    return button;
}

} // namespace

// Builds the page from the back forward: the grey panel, the text view in its scroll view, then
// the row of controls above it. The views belong to their parents once added; the members only
// point to them.
FormBView::FormBView(BRect frame, const char* name)
    : BView(frame, name, B_FOLLOW_ALL, B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_FRAME_EVENTS),
      fList(nullptr), fTextView(nullptr), fScrollView(nullptr), fPanel(nullptr), fHelpMenu(nullptr),
      fVariables(nullptr), fFunctions(nullptr), fNumerics(nullptr), fTargets(nullptr),
      fHelpField(nullptr), fReload(nullptr), fSave(nullptr)
{
    fReportPath[0] = '\0';
    fTopLine[0] = '\0';
    // Everything lies in the page's own coordinates.
    BRect f = Bounds();
    float l = f.left, t = f.top, r = f.right, b = f.bottom;

    fPanel = new BView(f, "BOutB", B_FOLLOW_ALL, B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW);
    fPanel->SetViewColor(217, 217, 217);
    AddChild(fPanel);

    // The 29 units on top leave room for the controls, which end at t + 22. The right margin is
    // wider than the left because the scroll bar stands outside the text view's frame.
    BRect textFrame(l + 7, t + 29, r - 23, b - 8);
    BRect textRect = textFrame;
    // The text rectangle counts from the text view's own corner, not from the page's.
    textRect.OffsetTo(0, 0);
    fTextView = new BTextView(textFrame, "BMTextView", textRect, B_FOLLOW_ALL,
                              B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW);
    fTextView->MakeEditable(true);
    fTextView->SetWordWrap(true);
    fTextView->SetStylable(false);
    fScrollView =
        new BScrollView("ScrFView", fTextView, B_FOLLOW_ALL, B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW,
                        false, true, B_FANCY_BORDER);
    // The scroll view has taken the text view as its child, so only the scroll view is added here.
    fPanel->AddChild(fScrollView);
    fTextView->MakeFocus(true);

    // Neither radio mode nor a label from the marked item: the entries insert text and are not a
    // lasting choice.
    fHelpMenu = new BPopUpMenu("Possible Help  ", false, false);
    fVariables = HelpSubmenu("Variables", kVariables);
    fFunctions = HelpSubmenu("Functions", kFunctions);
    fNumerics = HelpSubmenu("Nummerics", kNumerics);
    fTargets = HelpSubmenu("Target Typ", kTargets);
    fHelpMenu->AddItem(fVariables);
    fHelpMenu->AddItem(fFunctions);
    fHelpMenu->AddItem(fNumerics);
    fHelpMenu->AddItem(fTargets);
    fHelpField = new BMenuField(BRect(l + 12, t + 1, l + 120, t + 22), "D_BUT", "M", fHelpMenu,
                                B_FOLLOW_LEFT, B_WILL_DRAW | B_FRAME_EVENTS);
    fHelpField->SetFont(be_plain_font);
    fHelpField->SetDivider(0);
    fPanel->AddChild(fHelpField);

    fReload = AddButton(fPanel, BRect(l + 130, t + 1, l + 230, t + 22), "rr1", "Oops-Reload!",
                        kMsgReportReload);
    fSave = AddButton(fPanel, BRect(l + 235, t + 1, l + 390, t + 22), "rr2", "Use this Report",
                      kMsgReportSave);
}

FormBView::~FormBView() {}

void FormBView::AttachedToWindow()
{
    BView::AttachedToWindow();
    MakeFocus(true);
}

// Nothing to do here: the panel and the text view are made with B_FOLLOW_ALL and so follow the
// page's size by themselves.
void FormBView::ResizeFrame(float, float) {}

int32 FormBView::GetLines()
{
    return fTextView->CountLines();
}

// A null text with lineEnd set adds just the line end.
void FormBView::TextIn(const char* text, bool lineEnd)
{
    if (text != nullptr)
        fTextView->Insert(text);
    if (lineEnd)
        fTextView->Insert("\n");
}

// The result points into fTopLine, so the next call overwrites it. Without a list it is an empty
// string, not null.
const char* FormBView::RepTopLine(ListHead* list)
{
    fTopLine[0] = '\0';
    if (list != nullptr)
        FormatTopLine(list, fTopLine, sizeof(fTopLine));
    return fTopLine;
}

void FormBView::ViewListAll(ListHead* list)
{
    if (list == nullptr)
        return;
    for (uint32 i = 0; i < list->anzahl; i++)
        TextIn(ZeigeIndexNr(list, i), true);
}

// With null the page only forgets its list and the old text stays; ShowNoList replaces the text as
// well.
void FormBView::ListSelected(ListHead* list)
{
    fList = list;
    if (fList != nullptr)
        ViewReport(fList);
}

void FormBView::ShowNoList()
{
    fList = nullptr;
    fTextView->SetText("No List..");
}

// Replaces the whole text, so edits not yet saved are lost; that is what the reload button relies
// on.
void FormBView::ViewReport(ListHead* list)
{
    if (list == nullptr)
        return;
    char path[sizeof(fReportPath)];
    const ReportFound found = FindReportOfList(list, true, path, sizeof(path));
    // The alerts add up: a default report brings two of them, a missing one all three, and another
    // find that is not the list's own just the first.
    if (found != kReportOfList)
        DoAlert("Looking for old Report !");
    if (found == kReportDefault || found == kReportMissing)
        DoAlert("Refort-File - Missing\n\tLoading Default!");
    if (found == kReportMissing)
        DoAlert("Default-Refort-Missing! :( \n");
    snprintf(fReportPath, sizeof(fReportPath), "%s", path);
    FileToRam report(path);
    // When the file could not be read, the view keeps the text it had, although fReportPath
    // already names the new file.
    if (report.flag == 1 && report.data != nullptr)
        fTextView->SetText(report.data, report.size);
}

bool FormBView::SaveReport(ListHead* list)
{
    if (list == nullptr)
        return false;
    char head[128];
    FormatTopLine(list, head, sizeof(head));
    // Always the list's own report, whichever file the text came from.
    char path[sizeof(fReportPath)];
    if (!ReportPathOfList(list, path, sizeof(path))) {
        DoAlert("Report not saved:\n\tits path is too long.");
        return false;
    }
    const char* text = fTextView->Text();
    size_t length = static_cast<size_t>(fTextView->TextLength());
    size_t headLength = strlen(head);
    size_t endLength = strlen(kEndMarker);
    // The length is tested first so that memcmp stays within the text. A head line with another
    // list's name counts as missing: the new one goes in front and the old one stays below it.
    bool needHead = length < headLength || memcmp(text, head, headLength) != 0;
    // The marker followed by a line end or blanks is there all the same: a
    // saved and reloaded report must not grow a marker each save.
    size_t ended = length;
    while (ended > 0 && strchr(" \t\r\n", text[ended - 1]) != nullptr)
        ended--;
    // For a text that ends in the marker and two line feeds, ended is length - 2 and the marker is
    // found. The text is still written up to length, so those line feeds are kept.
    bool needEnd =
        ended < endLength || memcmp(text + ended - endLength, kEndMarker, endLength) != 0;
    // Asked before the write, while path still names the old report.
    bool typed = IsNodeTypeOk(path, kReportType);
    if (!typed)
        DiagPrintf("Muss noch auf Report-setzten\n");

    // Written beside the old report and renamed over it when whole: a failed
    // save keeps the old one, and the type goes only on a file written.
    SafeFileWriter writer;
    // Once a step fails, the && chain skips the rest, so Commit is reached only when each needed
    // piece has been written.
    bool good = writer.Open(path);
    good = good && (!needHead || writer.Write(head, headLength));
    good = good && writer.Write(text, length);
    good = good && (!needEnd || writer.Write(kEndMarker, endLength));
    good = good && writer.Commit(typed ? nullptr : kReportType);
    if (!good) {
        // Only the folder's sync can fail after the rename: the new report
        // is in place then, but may not last a crash.
        char message[sizeof(path) + 400];
        snprintf(message, sizeof(message), "%s\n\t%s\n\t%s",
                 writer.Replaced() ? "Report saved, but not synced:" : "Report not saved:", path,
                 writer.Error()[0] != '\0' ? writer.Error() : "write failed");
        DiagPrintf("%s\n", message);
        // Read before Abort, so the answer rests on what Commit achieved. The caller gets true
        // when the new report is in place, even though the alert has told of a failed sync.
        bool replaced = writer.Replaced();
        writer.Abort();
        DoAlert(message);
        return replaced;
    }
    return true;
}

// FormBPart::FirstTable lists the same three codes; a new command has to be added there too, or it
// does not arrive here.
void FormBView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgReportHelp: {
        const char* text = nullptr;
        if (message->FindString("GWrite", &text) == B_OK)
            TextIn(text, false);
        break;
    }
    case kMsgReportReload:
        if (fList != nullptr)
            ViewReport(fList);
        else
            DoAlert("No List Loaded !");
        break;
    case kMsgReportSave:
        if (fList != nullptr)
            SaveReport(fList);
        else
            DoAlert("No List Loaded !");
        break;
    default:
        break;
    }
}
