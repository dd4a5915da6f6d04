#include "ui/editor/SingleEdit.h"
#include "ui/MessageCodes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "app/Settings.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Box.h"
#include "platform/interface/TextView.h"
#include "platform/interface/View.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/DataFile.h"
#include "store/ListOps.h"
#include "store/NoticeReceiver.h"
#include "store/ProgramFolder.h"
#include "store/SafeFile.h"
#include "store/Search.h"
#include "store/Tagging.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyVPop.h"
#include "ui/editor/VyTextBox.h"
#include "ui/report/SelectorWin.h"

int32 SingleEdit::sOpenWindows = 0;

namespace {

std::vector<SingleEdit*>& OpenEditors()
{
    static std::vector<SingleEdit*> editors;
    return editors;
}

const rgb_color kGrey217 = {217, 217, 217, 255};
const rgb_color kTaggedText = {200, 10, 10, 255};
const rgb_color kPlainText = {10, 10, 10, 255};
const uint32 kViewFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE;
const char kSeparator = 0x02;
const char kCardMark = 0x01;
const size_t kCardBuffer = 5120;
const char kLoseSetting[] = "\tlose setting\nSave NEW-(or RENAMED)-LIST first!";
const char kCardTooBig[] = "Card-Size: is big!! \n\tnot CUTTED by 2KB!";

const char* const kOptionItems[] = {"Delete this", "Add as New", "Add new Field",
                                    "Drucken",     "Tag this",   nullptr};

enum {
    kOptDelete = 1,
    kOptAddNew = 2,
    kOptAddField = 3,
    kOptPrint = 4,
    kOptTag = 5,
};

// A stored frame that is no frame at all (not a number, far off) is not
// used: the cell keeps its default place.
bool UsableFrame(BRect r)
{
    const float limit = 32768;
    float edges[4] = {r.left, r.top, r.right, r.bottom};
    for (float e : edges) {
        if (!std::isfinite(e) || std::fabs(e) > limit)
            return false;
    }
    return true;
}

void PutLittle32(uint8* out, uint32 value)
{
    for (int i = 0; i < 4; i++)
        out[i] = uint8(value >> (8 * i));
}

} // namespace

SingleEdit::SingleEdit(BRect frame, const char* title, ListHead* list, unsigned long index)
    : BWindow(frame, title, B_DOCUMENT_WINDOW, 0, B_CURRENT_WORKSPACE), fList(list),
      fHasPicture(false), fFrame(frame), fMainView(nullptr), fBottomBar(nullptr),
      fCellArea(nullptr), fCardIndex(uint32(index)), fCellCount(1), fCellAreaColor(kGrey217),
      fMaxRight(30), fMaxBottom(30), fFirst(nullptr), fLast(nullptr), fNext(nullptr),
      fPrev(nullptr), fCells{}, fOptions(nullptr), fInfoLine(nullptr), fBusyRefused(false),
      fLayoutWritten(false)
{
    sOpenWindows++;
    OpenEditors().push_back(this);
    fAttrName[0] = '\0';
    fContent[0] = '\0';
    if (fList != nullptr) {
        TheWorkspace().AddListUser(this);
        SetTitle(fList->DFName);

        // The layout lives on the data file, so it must exist.
        char path[B_PATH_NAME_LENGTH + 64];
        int n = snprintf(path, sizeof(path), "%s%s/%s", ProgramFolder(), "_DATA", fList->DFName);
        // A name that is no plain file name never leads the layout elsewhere.
        if (IsPlainListName(fList->DFName) && n > 0 && size_t(n) < sizeof(path)) {
            if (!IsNodeTypeOk(path, "text/x-dv_data"))
                SaveForLayout(path);
            fNode.SetTo(path);
        }
    }

    float W = Bounds().Width();
    float H = Bounds().Height();
    fMainView = new BView(BRect(0, 0, W + 300, H), "SViewA", B_FOLLOW_ALL, kViewFlags);
    fBottomBar = new BBox(BRect(-1, H - 13, W + 300, H + 2), "SViewI",
                          B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, kViewFlags, B_NO_BORDER);
    fCellArea =
        new BBox(BRect(0, 0, W, H - 14), "SViewO", B_FOLLOW_ALL, kViewFlags, B_PLAIN_BORDER);
    fMainView->SetViewColor(kGrey217);
    fBottomBar->SetViewColor(kGrey217);
    fCellArea->SetViewColor(kGrey217);
    AddChild(fMainView);
    fMainView->AddChild(fBottomBar);
    fMainView->AddChild(fCellArea);

    BRect bar = fBottomBar->Bounds();
    float w = bar.right;
    float h = bar.bottom;
    fOptions =
        new VyVPop(BRect(0, 0, 60, h - 1), "OpMenu", "Optionen", kMsgCardOptions, kOptionItems);
    fOptions->SetFixFont(be_plain_font, 10);
    fOptions->SetViewColor(kGrey217);
    fBottomBar->AddChild(fOptions);

    struct ButtonRow
    {
        const char* label;
        const char* name;
        float left;
        uint32 command;
        VyButA** slot;
    };
    const ButtonRow rows[] = {
        {"FIRST", "mbA", 60, kMsgCardFirst, &fFirst},
        {"PREV", "mbD", 110, kMsgCardPrev, &fPrev},
        {"NEXT", "mbC", 160, kMsgCardNext, &fNext},
        {"LAST", "mbB", 210, kMsgCardLast, &fLast},
    };
    for (const ButtonRow& row : rows) {
        auto* button = new VyButA(BRect(row.left, 0, row.left + 50, h - 1), row.name, row.label,
                                  false, row.command);
        button->SetFixFont(be_bold_font, 11, true);
        button->SetStyle(5, true, true);
        fBottomBar->AddChild(button);
        *row.slot = button;
    }

    fInfoLine = new InfoLine(BRect(260, 0, w, h - 1), "IL_S", "IL_S");
    fInfoLine->SetOptionals(false, TheSettings().Getsetbackcolor);
    fBottomBar->AddChild(fInfoLine);

    if (IsNodeTypeOk(TheSettings().Getsetbackimage, "image/")) {
        if (BBitmap* picture = GetImage(TheSettings().Getsetbackimage)) {
            fCellArea->SetViewBitmap(picture, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
            delete picture;
        }
        fHasPicture = true;
        fCellAreaColor = kGrey217;
    } else {
        fCellAreaColor = TheSettings().Getsetbackcolor;
    }

    CallCells(fMainView);
    FillLines(fMainView, fList, fCardIndex);

    fMainView->SetViewColor(kGrey217);
    fBottomBar->SetViewColor(kGrey217);
    fCellArea->SetViewColor(fCellAreaColor);
    fCellArea->SetLowColor(fCellAreaColor);
    fCellArea->Invalidate();

    MoveTo(frame.left + 25 * sOpenWindows, frame.top + 25 * sOpenWindows);
    Show();
}

SingleEdit::~SingleEdit()
{
    sOpenWindows--;
    auto& open = OpenEditors();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    TheWorkspace().RemoveListUser(this);
}

SingleEdit* SingleEdit::WindowAt(int32 i)
{
    auto& open = OpenEditors();
    return i >= 0 && size_t(i) < open.size() ? open[size_t(i)] : nullptr;
}

VyButA* SingleEdit::Button(int which) const
{
    VyButA* buttons[] = {fFirst, fPrev, fNext, fLast};
    return which >= 0 && which < 4 ? buttons[which] : nullptr;
}

// ---------------------------------------------------------------- layout

bool SingleEdit::GetNodeSettings(int i)
{
    CellAttrName(i, fAttrName, sizeof(fAttrName));
    uint8 bytes[kFieldsSize];
    ssize_t got = fNode.InitCheck() == B_OK
                      ? fNode.ReadAttr(fAttrName, B_STRING_TYPE, 0, bytes, kFieldsSize)
                      : ssize_t(-1);
    if (got != ssize_t(kFieldsSize)) {
        DiagPrintf("No Defaults for: '%s'\n", fAttrName);
        return false;
    }
    FieldsFromBytes(bytes, kFieldsSize, &fRecord);
    return true;
}

bool SingleEdit::SetNodeSettings(int n)
{
    if (fNode.InitCheck() != B_OK) {
        DoAlert(kLoseSetting);
        return false;
    }
    bool written = true;
    for (int i = 0; i < n && i < fCellCount; i++) {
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

void SingleEdit::CallCells(BView*)
{
    int32 count = fList != nullptr ? fList->AnzCells : 1;
    fCellCount = std::clamp(count, int32(1), kMaxCells);
    fMaxRight = 30;
    fMaxBottom = 30;
    BRect bounds = Bounds();
    float y = bounds.top;
    for (int32 i = 0; i < fCellCount; i++) {
        BRect frame(bounds.left + 10, y + 5, bounds.left + 350, y + 27);
        char id[32];
        snprintf(id, sizeof(id), "ID%d:", int(i));
        if (GetNodeSettings(i) && UsableFrame(fRecord.rect)) {
            frame = fRecord.rect;
            BoundedCopy(id, fRecord.id);
        }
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
    ResizeTo(fMaxRight + 10, fMaxBottom + 25);
}

bool SingleEdit::AddCell(BView* view)
{
    if (fCellCount >= kMaxCells) {
        DiagPrintf("max: 20 Felder\n");
        return false;
    }
    float left = view->Bounds().left;
    BRect frame(left + 10, fMaxBottom + 8, left + 200, fMaxBottom + 30);
    char name[16];
    snprintf(name, sizeof(name), "ID%d", int(fCellCount));
    fCells[fCellCount] = new VyTextBox(frame, name, name, "");
    fCellArea->AddChild(fCells[fCellCount]);
    fMaxBottom = frame.bottom;
    ResizeTo(fMaxRight + 10, fMaxBottom + 25);
    fCellCount++;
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

bool SingleEdit::SaveSingleSettings()
{
    if (fList == nullptr || !IsPlainListName(fList->DFName))
        return false;
    BPath dir;
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &dir, true) != B_OK)
        return false;
    char path[B_PATH_NAME_LENGTH + 128];
    int n = snprintf(path, sizeof(path), "%s/VYDB.settings", dir.Path());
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
    if (ok)
        ok = writer.Commit();
    else
        writer.Abort();
    if (!ok)
        DiagPrintf("SaveSingleSettings: '%s' not written\n", path);
    return ok;
}

// ---------------------------------------------------------------- cards

void SingleEdit::Test(BView*, const char* card)
{
    const char* p = card != nullptr ? card : "";
    for (int32 k = 0; k < fCellCount; k++) {
        const char* end = strchr(p, kSeparator);
        if (end == nullptr) {
            // Text after the last separator is no field.
            fCells[k]->SetInhalt("");
            continue;
        }
        size_t length = std::min(size_t(end - p), kCardBuffer - 1);
        std::string field(p, length);
        fCells[k]->SetInhalt(field.c_str());
        p = end + 1;
    }
}

void SingleEdit::FillLines(BView* view, ListHead* list, unsigned long index)
{
    if (list != nullptr && index < list->anzahl) {
        if (char* text = ZeigeIndexNr(list, uint32(index)))
            Test(view, text);
    } else {
        // No such card (an empty list): an empty form.
        Test(view, "");
    }
    ShowCounter();
}

void SingleEdit::ShowCounter()
{
    char text[160];
    rgb_color color = kPlainText;
    if (fList == nullptr || fList->anzahl == 0) {
        snprintf(text, sizeof(text), "0 of 0");
    } else {
        if (fCardIndex < fList->anzahl && fList->index != nullptr &&
            fList->index[fCardIndex]->tag == 1)
            color = kTaggedText;
        snprintf(text, sizeof(text), "%d of %ld", int(fCardIndex + 1), long(fList->anzahl));
    }
    if (fBusyRefused) {
        size_t used = strlen(text);
        snprintf(text + used, sizeof(text) - used, "  List is in Progress... not saved!");
        fBusyRefused = false;
    }
    fInfoLine->ShowTextInColor(text, color);
}

const char* SingleEdit::BuildContent(size_t reserve)
{
    // Room for the terminator and a separator for every cell, whatever the
    // cells hold, so that a cut never drops a field.
    size_t floor = size_t(fCellCount) + 1;
    size_t capacity = kCardBuffer - std::min(reserve, kCardBuffer - floor);
    size_t length = 0;
    bool warned = false;
    fContent[0] = '\0';
    for (int32 i = 0; i < fCellCount; i++) {
        const char* text = fCells[i]->GetThisText();
        size_t size = std::min(strlen(text), kCardBuffer - 1);
        size_t room = capacity - 1 - length - size_t(fCellCount - i);
        if (size > room) {
            if (!warned)
                DoAlert(kCardTooBig);
            warned = true;
            size = room;
        }
        memcpy(fContent + length, text, size);
        // A separator or card mark pasted into a cell would split the card
        // into other fields or cards: it stays as a blank.
        for (size_t k = length; k < length + size; k++) {
            if (fContent[k] == kSeparator || fContent[k] == kCardMark)
                fContent[k] = ' ';
        }
        length += size;
        fContent[length++] = kSeparator;
        fContent[length] = '\0';
    }
    return fContent;
}

const char* SingleEdit::GetCellsContent()
{
    return BuildContent(0);
}

std::string SingleEdit::CardToStore()
{
    // Fields beyond the last cell (a list of more than 20 fields) stay as
    // they were, and so do the bytes after them.
    std::string tail;
    if (fList != nullptr && fCardIndex < fList->anzahl && fList->index != nullptr) {
        const char* p = fList->index[fCardIndex]->card->text;
        int32 separators = 0;
        while (*p != '\0' && separators < fCellCount) {
            if (*p == kSeparator)
                separators++;
            p++;
        }
        if (separators == fCellCount)
            tail = p;
    }
    std::string card = BuildContent(tail.size());
    return card + tail;
}

bool SingleEdit::SaveShown()
{
    if (fList == nullptr || fCardIndex >= fList->anzahl)
        return false;
    if (fList->progress) {
        fBusyRefused = true;
        return false;
    }
    std::string card = CardToStore();
    // The list may have gone while an alert was up.
    if (fList == nullptr || fCardIndex >= fList->anzahl)
        return false;
    return ModifyIndexNr(fList, fCardIndex, card.c_str()) == 1;
}

bool SingleEdit::IsNewCard()
{
    if (fList == nullptr)
        return false;
    const char* card = GetCellsContent();
    if (fList == nullptr || ListInputC(fList, card) != 1)
        return false;
    fList->ismodify = 1;
    return true;
}

void SingleEdit::WriteLayoutOnce()
{
    if (fLayoutWritten)
        return;
    fLayoutWritten = true;
    SetNodeSettings(fCellCount);
}

bool SingleEdit::QuitRequested()
{
    SaveShown();
    WriteLayoutOnce();
    return true;
}

void SingleEdit::ListGoing(ListHead* list)
{
    if (list == nullptr || list != fList)
        return;
    SaveShown();
    WriteLayoutOnce();
    TheWorkspace().RemoveListUser(this);
    fList = nullptr;
    // Closed through the queue: this window may be inside a handler of
    // its own (an alert, a menu) right now.
    PostMessage(B_QUIT_REQUESTED);
}

// ---------------------------------------------------------------- messages

void SingleEdit::MessageReceived(BMessage* message)
{
    bool handled = false;
    bool refresh = true;
    const uint32 what = message->what;

    if (what == kMsgCellCaptionEdited) {
        DiagPrintf("SingleEdit::EDITAT\n");
        int32 nr = 0;
        message->FindInt32("ETB_NR", &nr);
        return;
    }
    if (what == kMsgCardFirst || what == kMsgCardLast || what == kMsgCardNext ||
        what == kMsgCardPrev) {
        fFirst->SetBValue(false);
        fPrev->SetBValue(false);
        fNext->SetBValue(false);
        fLast->SetBValue(false);
    }
    // The list has gone: the window is closing.
    if (fList == nullptr)
        return;

    // A drop changes the look only and keeps what was typed.
    rgb_color color = HasMsgColor(message, fCellAreaColor);
    if (color != fCellAreaColor) {
        fCellArea->SetViewColor(color);
        fCellArea->SetLowColor(color);
        fCellArea->ClearViewBitmap();
        fCellArea->Invalidate();
        fCellAreaColor = color;
        handled = true;
        refresh = false;
    }
    entry_ref ref;
    if (!handled && message->FindRef("refs", &ref) == B_OK) {
        BPath path(&ref);
        if (path.InitCheck() == B_OK && IsNodeTypeOk(path.Path(), "image/")) {
            // The picture lasts for this window only, so the setting stays.
            char setting[sizeof(TheSettings().Getsetbackimage)];
            BoundedCopy(setting, TheSettings().Getsetbackimage);
            BBitmap* picture = GetImage(path.Path());
            BoundedCopy(TheSettings().Getsetbackimage, setting);
            fCellArea->SetViewColor(kGrey217);
            if (picture != nullptr) {
                fCellArea->SetViewBitmap(picture, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
                delete picture;
            }
            fCellArea->Invalidate();
            handled = true;
            refresh = false;
        }
    }

    int32 option = 0;
    if (!handled && message->FindInt32("CellNr", &option) == B_OK) {
        DiagPrintf("Find CellNr...\n");
        switch (option) {
        case kOptDelete:
            if (fCardIndex < fList->anzahl)
                ListRemoveIndex(fList, fCardIndex);
            if (fCardIndex > 0)
                fCardIndex--;
            if (fList->anzahl == 0)
                fCardIndex = 0;
            else if (fCardIndex > fList->anzahl - 1)
                fCardIndex = fList->anzahl - 1;
            break;
        case kOptAddNew:
            if (IsNewCard() && fList != nullptr)
                fCardIndex = fList->anzahl - 1;
            break;
        case kOptAddField:
            // The new cell is empty: refilling would only throw the typing away.
            AddCell(fMainView);
            refresh = false;
            ShowCounter();
            break;
        case kOptPrint:
            SelectorWinInit(fList, fCardIndex, 0);
            refresh = false;
            break;
        case kOptTag:
            SetTag(fList, 1, fCardIndex, "");
            refresh = false;
            ShowCounter();
            break;
        default:
            break;
        }
        handled = true;
    }

    if (!handled) {
        switch (what) {
        case kMsgCardFirst:
            if (fCardIndex == 0) {
                refresh = false;
            } else {
                SaveShown();
                fCardIndex = 0;
            }
            break;
        case kMsgCardPrev:
            if (fCardIndex == 0) {
                refresh = false;
            } else {
                SaveShown();
                fCardIndex--;
            }
            break;
        case kMsgCardNext:
            if (fCardIndex + 1 >= fList->anzahl) {
                refresh = false;
            } else {
                SaveShown();
                fCardIndex++;
            }
            break;
        case kMsgCardLast:
            if (fList->anzahl == 0) {
                refresh = false;
            } else {
                SaveShown();
                if (fList != nullptr)
                    fCardIndex = fList->anzahl - 1;
            }
            break;
        default:
            refresh = false;
            break;
        }
    }

    if (refresh && fList != nullptr)
        FillLines(fMainView, fList, fCardIndex);
}
