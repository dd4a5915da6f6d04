// The card editor's cell layout: read from and written to the data file's
// "dv_cell/ID%d" attributes, and the cells made from it.

#include "ui/editor/SingleEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/interface/Box.h"
#include "platform/interface/Screen.h"
#include "platform/interface/ScrollBar.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/DataFile.h"
#include "store/NoticeReceiver.h"
#include "ui/controls/Helpers.h"
#include "ui/editor/VyTextBox.h"
#include "ui/editor/private/SingleEditPrivate.h"

using namespace single_edit;

namespace {

// A stored frame that is no frame at all (not a number, far off) is not
// used: the cell keeps its default place.
bool UsableFrame(BRect r)
{
    // The limit only weeds out damaged values. A frame that is merely too small, or whose right
    // edge lies left of its left one, passes here and is widened by CallCells.
    const float limit = 32768;
    float edges[4] = {r.left, r.top, r.right, r.bottom};
    for (float e : edges) {
        // The finite test is needed besides the limit: a NaN compares false with everything, so
        // the second test alone would let it through.
        if (!std::isfinite(e) || std::fabs(e) > limit)
            return false;
    }
    return true;
}

// Writes the lowest byte first whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00.
void PutLittle32(uint8* out, uint32 value)
{
    for (int i = 0; i < 4; i++)
        out[i] = uint8(value >> (8 * i));
}

} // namespace

// Loads the stored layout of cell i into the shared fRecord. On false, fRecord still holds
// whatever was there before, so a caller must test the result before using it.
bool SingleEdit::GetNodeSettings(int i)
{
    CellAttrName(i, fAttrName, sizeof(fAttrName));
    uint8 bytes[kFieldsSize];
    ssize_t got = fNode.InitCheck() == B_OK
                      ? fNode.ReadAttr(fAttrName, B_STRING_TYPE, 0, bytes, kFieldsSize)
                      : ssize_t(-1);
    // Anything but a whole record counts as none, and a node that could not be opened takes the
    // same way through the -1.
    if (got != ssize_t(kFieldsSize)) {
        DiagPrintf("No Defaults for: '%s'\n", fAttrName);
        return false;
    }
    FieldsFromBytes(bytes, kFieldsSize, &fRecord);
    return true;
}

// Stores the cells' present frames and captions, one attribute for each cell. A cell that fails
// does not stop the ones after it, and the user gets one alert at the end rather than one per
// cell.
bool SingleEdit::SetNodeSettings(int n)
{
    if (fNode.InitCheck() != B_OK) {
        DoAlert(kLoseSetting);
        return false;
    }
    bool written = true;
    for (int i = 0; i < n && i < fCellCount; i++) {
        // The caption field is blank-padded and ends in two zeros; the caption is then laid over
        // it with its own zero. It fits, because VyTextBox keeps at most 19 characters.
        memset(fRecord.id, ' ', 30);
        fRecord.id[30] = '\0';
        fRecord.id[31] = '\0';
        const char* id = fCells[i]->GetVarName();
        memcpy(fRecord.id, id, strlen(id) + 1);
        fRecord.rect = fCells[i]->Frame();
        if (!WriteCellLayout(fNode, i, fRecord))
            written = false;
    }
    // A layout that could not be written is lost like one without a file.
    if (!written)
        DoAlert(kLoseSetting);
    return written;
}

// Builds the cells when there are none yet, each at its stored place or, failing that, in a
// default row. Without a list there is one cell.
void SingleEdit::CallCells(BView*)
{
    int32 count = fList != nullptr ? fList->AnzCells : 1;
    // A count of 0 still gives one cell, and a count read too high stops at kMaxCells, the limit
    // AddCell keeps as well.
    fCellCount = std::clamp(count, int32(1), kMaxCells);
    fMaxRight = 30;
    fMaxBottom = 30;
    BRect bounds = Bounds();
    float y = bounds.top;
    for (int32 i = 0; i < fCellCount; i++) {
        // Default rows are 25 pixels apart: with the bounds' top at 0, cell 2 reaches from 55 to
        // 77. The row advances for cells with a stored frame too, so a default place depends on
        // the index alone.
        BRect frame(bounds.left + 10, y + 5, bounds.left + 350, y + 27);
        char id[32];
        snprintf(id, sizeof(id), "ID%d:", int(i));
        if (GetNodeSettings(i) && UsableFrame(fRecord.rect)) {
            frame = fRecord.rect;
            BoundedCopy(id, fRecord.id);
        }
        // Left and top are corrected before the size, since the new right and bottom are counted
        // from them: a frame from -20 to 30 starts at 5, is then 25 wide, and ends at 65.
        if (frame.left < 5)
            frame.left = 5;
        if (frame.top < 5)
            frame.top = 5;
        if (frame.Width() < 60)
            frame.right = frame.left + 60;
        if (frame.Height() < 22)
            frame.bottom = frame.top + 22;
        char name[16];
        snprintf(name, sizeof(name), "ID%d", int(i));
        fCells[i] = new VyTextBox(frame, name, id, "");
        fCellArea->AddChild(fCells[i]);
        y += 25;
        fMaxRight = std::max(fMaxRight, frame.right);
        fMaxBottom = std::max(fMaxBottom, frame.bottom);
    }
    // Sets the size the cells ask for, which may be smaller than the present one; FitCells starts
    // from the window's size and shrinks it only to the screen's.
    ResizeTo(fMaxRight + 10, fMaxBottom + 25);
    // a window taller than the screen shows the cells in a scrolled area
    FitCells();
}

// Frames are in the cell area's coordinates, so the result does not change when the area is
// scrolled. With no cells it is 30 by 30.
void SingleEdit::CellExtent(float* right, float* bottom) const
{
    *right = 30;
    *bottom = 30;
    for (int32 i = 0; i < fCellCount; i++) {
        BRect frame = fCells[i]->Frame();
        *right = std::max(*right, frame.right);
        *bottom = std::max(*bottom, frame.bottom);
    }
}

// Makes room for the cells as they now stand: grows the window, keeps it on the screen, and leaves
// the rest to the scroll bar.
void SingleEdit::FitCells()
{
    float right, bottom;
    CellExtent(&right, &bottom);
    BRect bounds = Bounds();
    float width = std::max(bounds.Width(), right + 10);
    float height = std::max(bounds.Height(), bottom + 25);
    BScreen screen(this);
    if (screen.IsValid()) {
        // beyond the screen the cell area scrolls instead
        BRect s = screen.Frame();
        width = std::min(width, s.Width());
        height = std::min(height, s.Height());
        BRect frame = Frame();
        // On a screen whose right edge is 1023, a window 400 wide at 800 moves to 623. The outer
        // max brings back a window that stands off the left edge.
        float left = std::max(s.left, std::min(frame.left, s.right - width));
        float top = std::max(s.top, std::min(frame.top, s.bottom - height));
        if (left != frame.left || top != frame.top)
            MoveTo(left, top);
    }
    if (width != bounds.Width() || height != bounds.Height())
        ResizeTo(width, height);
    // Comes after the resize, because it compares the cells with the cell area's height.
    UpdateCellScroll(bottom);
}

void SingleEdit::UpdateCellScroll(float bottom)
{
    const float shown = fCellArea->Bounds().Height();
    // the room a cell has below it when the window holds them all
    const float needed = bottom + 11;
    // If the lowest cell ends at 500, 511 pixels are needed; with 300 shown, the bar runs from 0
    // to 211.
    if (needed <= shown + 1) {
        if (fCellScroll != nullptr) {
            // The bar is taken out of the view tree before it is deleted, and the pointer is
            // cleared so that a later call makes a new one.
            fCellScroll->RemoveSelf();
            delete fCellScroll;
            fCellScroll = nullptr;
        }
        // With no bar left the user could not scroll back, so the area returns to its top.
        fCellArea->ScrollTo(0, 0);
        return;
    }
    if (fCellScroll == nullptr) {
        BRect b = Bounds();
        // The bar is a child of the main view, not of the cell area, so it does not scroll away
        // with the cells.
        fCellScroll =
            new BScrollBar(BRect(b.right - B_V_SCROLL_BAR_WIDTH, 0, b.right, b.bottom - 14),
                           "SViewS", fCellArea, 0, needed - shown, B_VERTICAL);
        fCellScroll->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM);
        fMainView->AddChild(fCellScroll);
    } else {
        fCellScroll->SetRange(0, needed - shown);
    }
    fCellScroll->SetProportion(shown / needed);
    // A page step is one 25 pixel row less than what shows, so a row stays in sight across it.
    fCellScroll->SetSteps(25, std::max(25.0f, shown - 25));
}

void SingleEdit::CellDragged(VyTextBox* cell)
{
    // The pointer is only compared until it matches a held cell; nothing is read through it before
    // that.
    bool ours = false;
    for (int32 i = 0; i < fCellCount; i++)
        ours = ours || fCells[i] == cell;
    if (!ours || cell->Parent() != fCellArea)
        return;
    // The cell the user just placed lies above any it was dropped on.
    if (fCellArea->ChildAt(fCellArea->CountChildren() - 1) != cell) {
        // Taking a view out of the window loses its focus, so the focus is noted first and given
        // back afterwards.
        BView* focus = CurrentFocus();
        fCellArea->RemoveChild(cell);
        fCellArea->AddChild(cell);
        // The focus is usually on a field inside the cell, so the search climbs the parents until
        // it meets the cell.
        bool inCell = false;
        for (BView* v = focus; v != nullptr && !inCell; v = v->Parent())
            inCell = v == cell;
        if (inCell)
            focus->MakeFocus(true);
    }
    FitCells();
}

bool SingleEdit::AddCell(BView* view)
{
    if (fCellCount >= kMaxCells) {
        DiagPrintf("max: 20 Felder\n");
        return false;
    }
    // Below the lowest cell as the cells stand now, not as they were laid
    // out when the window opened.
    CellExtent(&fMaxRight, &fMaxBottom);
    // The view only supplies the left edge. With the lowest cell ending at 100, the new one
    // reaches from 108 to 130, low enough for a one-line content field.
    float left = view->Bounds().left;
    BRect frame(left + 10, fMaxBottom + 8, left + 200, fMaxBottom + 30);
    char name[16];
    snprintf(name, sizeof(name), "ID%d", int(fCellCount));
    fCells[fCellCount] = new VyTextBox(frame, name, name, "");
    fCellArea->AddChild(fCells[fCellCount]);
    fMaxBottom = frame.bottom;
    ResizeTo(fMaxRight + 10, fMaxBottom + 25);
    // Counted only once the cell is stored and attached, and before FitCells, which measures the
    // counted cells and so also takes in the new one's right edge.
    fCellCount++;
    FitCells();
    if (fList != nullptr) {
        fList->AnzCells++;
        // Another editor may have added its field already.
        if (fList->AnzCells < fCellCount)
            fList->AnzCells = fCellCount;
    }
    return true;
}

void SingleEdit::SaveForLayout(const char* path)
{
    struct stat st;
    // Asked before the save, which may itself create the file; the notice needs to know what was
    // there earlier.
    const bool hadFile = lstat(path, &st) == 0;
    ListFileProblem problem;
    // An empty list has no file to save: the close says the layout is lost.
    if (ListSave(fList, path, &problem) || problem.error == ENODATA)
        return;
    char text[B_PATH_NAME_LENGTH + 400];
    snprintf(text, sizeof(text), "'%s' could not be saved for the layout of its cells:\n\t%s; %s.",
             path, problem.text,
             problem.saved ? "the new file is in place, but may not outlast a power failure"
             : hadFile     ? "the old file is unchanged"
                           : "no file was made");
    UserNotice(text);
}

// Writes the layout to a settings file named after the list. For each cell there are 20 bytes, the
// four edges as float bits and the caption's length, then the caption without its zero: "ID0:"
// takes 24 bytes in all.
bool SingleEdit::SaveSingleSettings()
{
    // The list's name becomes the last part of the path, so it must be a plain one.
    if (fList == nullptr || !IsPlainListName(fList->DFName))
        return false;
    BPath dir;
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &dir, true) != B_OK)
        return false;
    char path[B_PATH_NAME_LENGTH + 128];
    int n = snprintf(path, sizeof(path), "%s/VYDB.settings", dir.Path());
    // snprintf returns the length it wanted, so this catches a path that was cut and would name
    // something else.
    if (n < 0 || size_t(n) >= sizeof(path))
        return false;
    // Made at start-up; made here too, should it have gone since.
    mkdir(path, 0755);
    size_t used = size_t(n);
    n = snprintf(path + used, sizeof(path) - used, "/%s", fList->DFName);
    if (n < 0 || size_t(n) >= sizeof(path) - used)
        return false;
    SafeFileWriter writer;
    bool ok = writer.Open(path);
    for (int32 i = 0; ok && i < fCellCount; i++) {
        uint8 record[20];
        BRect r = fCells[i]->Frame();
        float edges[4] = {r.left, r.top, r.right, r.bottom};
        for (int e = 0; e < 4; e++) {
            uint32 bits;
            memcpy(&bits, &edges[e], sizeof(bits));
            PutLittle32(record + 4 * e, bits);
        }
        const char* id = fCells[i]->GetVarName();
        uint32 length = uint32(strlen(id));
        PutLittle32(record + 16, length);
        ok = writer.Write(record, sizeof(record)) && writer.Write(id, length);
    }
    // Commit is reached only if the file opened and each record was written; any failure goes to
    // Abort.
    if (ok)
        ok = writer.Commit();
    else
        writer.Abort();
    if (!ok)
        DiagPrintf("SaveSingleSettings: '%s' not written\n", path);
    return ok;
}

void SingleEdit::WriteLayoutOnce()
{
    if (fLayoutWritten)
        return;
    // Set before the attempt, so a layout that fails to be written is not tried again and its
    // alert is not repeated.
    fLayoutWritten = true;
    SetNodeSettings(fCellCount);
}
