#pragma once
// The card editor: one card of a list as a form of cells (one per field, at
// most 20), laid out as stored in the data file's "dv_cell/ID%d" attributes.
// Below the cells: the "Optionen" pop-up, FIRST, PREV, NEXT, LAST and an
// info line with the card number. The shown card goes back into the list
// when the user moves to another card and when the window closes; the
// layout is written to the data file when the window closes.
//
// The editor holds a plain pointer to its list and registers as a ListUser:
// when the main window is about to destroy the list, the editor writes its
// card and layout back, lets go of the list and closes.

#include <memory>
#include <string>

#include "app/Workspace.h"
#include "import/CellFields.h"
#include "platform/interface/Window.h"
#include "platform/storage/Node.h"
#include "platform/support/GraphicsDefs.h"
#include "ui/main/MainPart.h"

class BBox;
class BScrollBar;
class BTextView;
class BView;
class InfoLine;
class VyButA;
class VyTextBox;
class VyVPop;
struct ListHead;

class SingleEdit : public BWindow, public ListUser
{
  public:
    SingleEdit(BRect frame, const char* title, ListHead* list, unsigned long index);
    ~SingleEdit() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
    void ListGoing(ListHead* list) override;

    // Writes the layout to a plain file in the settings folder; offered by
    // no command (nothing reads it).
    virtual bool SaveSingleSettings();
    virtual void FillLines(BView* view, ListHead* list, unsigned long index);
    virtual bool IsNewCard();
    virtual void CallCells(BView* view);
    virtual void Test(BView* view, const char* card);

    // The card text of the cells, valid until the next call.
    const char* GetCellsContent();
    bool GetNodeSettings(int i);
    bool SetNodeSettings(int n);
    bool AddCell(BView* view);
    // Grows the window to hold every cell where it is now, up to the screen
    // (moved onto it), and lets the cell area scroll beyond.
    void FitCells();
    BScrollBar* CellScrollBar() const { return fCellScroll; }

    // State, for the main window and for tests.
    ListHead* List() const { return fList; }
    uint32 CardIndex() const { return fCardIndex; }
    int32 CellCount() const { return fCellCount; }
    VyTextBox* Cell(int32 i) const { return i >= 0 && i < fCellCount ? fCells[i] : nullptr; }
    InfoLine* Info() const { return fInfoLine; }
    VyVPop* Options() const { return fOptions; }
    VyButA* Button(int which) const; // 0 FIRST, 1 PREV, 2 NEXT, 3 LAST
    BBox* CellArea() const { return fCellArea; }
    BView* MainView() const { return fMainView; }
    rgb_color CellAreaColor() const { return fCellAreaColor; }
    static int32 OpenWindows() { return sOpenWindows; }
    // The open editors in the order they were opened; null past the last.
    static SingleEdit* WindowAt(int32 i);

  private:
    // Writes the shown card back; false when nothing was changed. A busy
    // list is reported in the info line instead.
    bool SaveShown();
    // The form, with the stored card's fields beyond the last cell kept.
    std::string CardToStore();
    const char* BuildContent(size_t reserve);
    void ShowCounter();
    void WriteLayoutOnce();
    // The lowest bottom and rightmost right of the cells as they are now.
    void CellExtent(float* right, float* bottom) const;
    // A cell a drag left: shown above the others, and the window fitted.
    void CellDragged(VyTextBox* cell);
    // A scroll bar for the cell area while the cells reach below it.
    void UpdateCellScroll(float bottom);
    // Saves the list to path, which its layout needs; a failure is told.
    void SaveForLayout(const char* path);

    ListHead* fList;
    bool fHasPicture;
    BRect fFrame;
    BView* fMainView;
    BBox* fBottomBar;
    BBox* fCellArea;
    BNode fNode;
    uint32 fCardIndex;
    int32 fCellCount;
    rgb_color fCellAreaColor;
    fields fRecord;
    char fAttrName[32];
    float fMaxRight;
    float fMaxBottom;
    VyButA* fFirst;
    VyButA* fLast;
    VyButA* fNext;
    VyButA* fPrev;
    VyTextBox* fCells[kMaxCells];
    VyVPop* fOptions;
    InfoLine* fInfoLine;
    char fContent[5120];
    bool fBusyRefused;
    bool fLayoutWritten;
    BScrollBar* fCellScroll = nullptr;

    static int32 sOpenWindows;
};

// The main window's rows "vyED" and "vyTU".
std::unique_ptr<MainPart> MakeEditorPart();
