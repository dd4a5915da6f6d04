/*
 * Runs the import page, where the user drops a file, picks its type, encoding and delimiter bytes,
 * looks at a preview and starts the import. A drop records the path and ref, guesses the encoding
 * and draws the preview; a later choice changes the stored values, reports them to the window and
 * previews again. MessageReceived handles these steps, and ImportFile then posts the ref to the
 * window, which does the loading. Preview and import read the same members, so those must be set
 * before either runs.
 */
#include "ui/import/FormPView.h"
#include "ui/MessageCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "import/CodePage.h"
#include "import/Csv.h"
#include "import/ImportDefs.h"
#include "import/ImportEngine.h"
#include "platform/app/AppDefs.h"
#include "platform/interface/Box.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/Window.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/FileToRam.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyVPop.h"

namespace {

// The order matters: the pop-up reports its entries counted from 1, and MessageReceived takes that
// number as the import type. The null ends the list.
const char* const kTypeItems[] = {"Dravo +F", "Delimited",    "d-Base",          "Text (0a)",
                                  "Manual",   "CSV (quoted)", "CSV (no header)", nullptr};
// Indexed by the type less kImportCsv, so the type without a header must directly follow the one
// with it.
const char* const kCsvTexts[] = {"CSV quoted !", "CSV no head!"};

// The right edge of the column of controls: wide enough for the labels and
// the byte names beside them.
const float kColumn = 110;

bool IsCsv(uint8 type)
{
    return type == kImportCsv || type == kImportCsvNoHeader;
}

// The entries of the encoding pop-up: the names kTextEncodings shows.
const char* const* EncodingItems()
{
    // Static, so the pointers stay valid after the return. At most 15 of the 16 places are filled,
    // which leaves a null to end the list.
    static const char* items[16] = {};
    if (items[0] == nullptr)
        for (int32 i = 0; i < kTextEncodingCount && i < 15; i++)
            items[i] = kTextEncodings[i].shown;
    return items;
}

// The bytes of text that fit width when drawn in view's font, cut between
// characters.
size_t FittingBytes(BView* view, const char* text, size_t length, float width)
{
    // Stays 0 when not even the first character fits; the caller has to deal with that.
    size_t fit = 0;
    for (size_t i = 0; i < length;) {
        size_t next = i + 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte letter such as C3
        // A4 is taken or left as a whole.
        while (next < length && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            next++;
        if (view->StringWidth(text, int32(next)) > width)
            break;
        fit = next;
        i = next;
    }
    return fit;
}

// text in lines no wider than width: broken at blanks, and a word wider
// than a line between its characters.
std::vector<std::string> WrapText(BView* view, const char* text, float width)
{
    std::vector<std::string> lines;
    std::string line;
    const char* p = text;
    while (*p != '\0') {
        const char* end = p;
        while (*end != '\0' && *end != ' ')
            end++;
        std::string word(p, size_t(end - p));
        // The line is measured together with the new word, blank included, before the word is
        // accepted.
        std::string joined = line.empty() ? word : line + " " + word;
        if (view->StringWidth(joined.c_str()) <= width) {
            line = joined;
        } else {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
            while (!word.empty() && view->StringWidth(word.c_str()) > width) {
                size_t fit = FittingBytes(view, word.data(), word.size(), width);
                // At least one byte is taken each time; with 0 the word would never get shorter
                // and the loop would not end.
                if (fit == 0)
                    fit = 1;
                lines.push_back(word.substr(0, fit));
                word.erase(0, fit);
            }
            // What is left of a long word opens the next line, and the words after it may still
            // join it there.
            line = word;
        }
        // Skips a single blank. A second one yields an empty word, which adds its blank to the
        // line, so double blanks within a line are kept.
        p = *end == ' ' ? end + 1 : end;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The drop box: its frame and label, then the page's info text on top, so
// that a redraw of the box keeps the text.
class InfoDropBox : public BBox
{
  public:
    InfoDropBox(BRect frame, FormPView* page)
        : BBox(frame, "DragInfo", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
               B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE, B_FANCY_BORDER),
          fPage(page)
    {
    }
    void Draw(BRect updateRect) override
    {
        BBox::Draw(updateRect);
        fPage->DrawInfo();
    }
    // How much of the path fits depends on the width, so the label is cut anew after a resize.
    void FrameResized(float width, float height) override
    {
        BBox::FrameResized(width, height);
        fPage->UpdateLabel();
    }

  private:
    // Not owned: the page is the one that holds this box, inside its outer box.
    FormPView* fPage;
};

} // namespace

FormPView::FormPView(BRect frame, const char* name, ListHead* list)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE),
      fList(list), fArea(frame)
{
    // A single blank stands for no text: DrawInfo draws only texts of two bytes or more.
    BoundedCopy(fInfoText, " ");
    const float L = frame.left, T = frame.top, R = frame.right;
    SetFont(be_bold_font, B_FONT_ALL);
    SetFontSize(12);
    SetViewColor(217, 217, 217, 0);

    // The boxes follow the page's width, so the text in them has the room
    // the window gives.
    fOuterBox =
        new BBox(BRect(L + 2, T + 1, R - 4, T + 140), "OLINEB", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                 B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE, B_PLAIN_BORDER);

    fTypePopUp = new VyVPop(BRect(L + 10, T + 10, L + kColumn, T + 30), "ImpMenu", "InportTyp..",
                            kMsgImportType, kTypeItems);
    fTypePopUp->SetViewColor(217, 217, 217, 255);
    fTypePopUp->SetFixFont(be_bold_font, 12);
    fTypePopUp->SetTextMode(true);
    fTypePopUp->SetResizeMode(B_FOLLOW_LEFT | B_FOLLOW_TOP);

    const uint32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
    const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
    fCardEndField =
        new BTextControl(BRect(L + 10, T + 35, L + kColumn, T + 55), "sa_tr", "CardEnd:", "x0A",
                         new BMessage(kMsgImportCardEnd), mode, flags);
    fFieldEndField =
        new BTextControl(BRect(L + 10, T + 60, L + kColumn, T + 80), "fe_tr", "FieldEnd:", "x3E",
                         new BMessage(kMsgImportFieldEnd), mode, flags);
    fFilterField = new BTextControl(BRect(L + 10, T + 85, L + kColumn, T + 105), "ig_ch",
                                    "Filtern:", "x3E", new BMessage(kMsgImportFilter), mode, flags);
    // The divider leaves room for the widest label in the fields' font.
    float divider = 55;
    // Two passes are needed: a label can be measured only after its font is set, and the widest
    // must be known before the first divider is placed. All three fields then line up.
    for (BTextControl* field : {fCardEndField, fFieldEndField, fFilterField}) {
        field->SetFont(be_bold_font, B_FONT_ALL);
        field->SetFontSize(12);
        divider = std::max(divider, std::ceil(field->StringWidth(field->Label())) + 4);
    }
    for (BTextControl* field : {fCardEndField, fFieldEndField, fFilterField})
        field->SetDivider(divider);

    fButton = new VyButA(BRect(L + 10, T + 110, L + kColumn, T + 130), "pv_ac", "Do it", false,
                         kMsgImportDoIt);
    fButton->SetFixFont(be_bold_font, 12, true);
    fButton->SetColors(TheSettings().Getsetbackcolor, ui_color(B_PANEL_BACKGROUND_COLOR));
    fButton->SetStyle(5, false, true);

    fDropBox = new InfoDropBox(BRect(L + kColumn + 8, T + 10, R - 10, T + 106), this);
    fDropBox->SetLabel("Drag File here...");
    fDropBox->SetViewColor(30, 30, 250, 255);
    fDropBox->SetFont(be_bold_font, B_FONT_ALL);
    fDropBox->SetFontSize(12);

    fOuterBox->AddChild(fTypePopUp);
    fOuterBox->AddChild(fCardEndField);
    fOuterBox->AddChild(fFieldEndField);
    fOuterBox->AddChild(fFilterField);
    fOuterBox->AddChild(fButton);
    fOuterBox->AddChild(fDropBox);

    // The encoding of the CSV types, guessed when a file is dropped.
    fEncodingPopUp = new VyVPop(BRect(L + kColumn + 8, T + 110, L + kColumn + 208, T + 130),
                                "EncMenu", "Encoding..", kMsgImportEncoding, EncodingItems());
    fEncodingPopUp->SetViewColor(217, 217, 217, 255);
    fEncodingPopUp->SetFixFont(be_bold_font, 12);
    fEncodingPopUp->SetTextMode(true);
    fEncodingPopUp->SetResizeMode(B_FOLLOW_LEFT | B_FOLLOW_TOP);
    fOuterBox->AddChild(fEncodingPopUp);
    AddChild(fOuterBox);
    Show();
    Draw(Bounds());
}

FormPView::~FormPView() = default;

// Draws into the drop box, not into the page itself. Both the box's Draw and the page's come here,
// so it first clears the inside and can run any number of times.
void FormPView::DrawInfo()
{
    BRect r = fDropBox->Bounds();
    r.left += 3;
    // Leaves out the border and the strip at the top where the box has its label.
    r.top += 13;
    r.right -= 4;
    r.bottom -= 4;
    fDropBox->SetHighColor(fDropBox->ViewColor());
    fDropBox->FillRect(r);
    fInfoLines = 0;
    const bool wasCut = fInfoCut;
    fInfoCut = false;
    if (strlen(fInfoText) >= 2) {
        // The larger size is set before anything is measured, so that the line breaks match what
        // is drawn.
        fDropBox->SetFontSize(16);
        fDropBox->SetHighColor(30, 30, 250, 255);
        // A text wider than the box goes on in more lines, all inside the
        // box: nothing is drawn where the next text would not clear it.
        font_height fh;
        fDropBox->GetFontHeight(&fh);
        const float lineHeight = std::ceil(fh.ascent + fh.descent + fh.leading);
        // The lines start at 12, so this width ends them 2 pixels before the right edge of the
        // cleared area.
        const float width = r.right - 14;
        std::vector<std::string> lines = WrapText(fDropBox, fInfoText, width);
        // With 79 pixels of height and lines of 19, (79 - 4) / 19 gives 3 lines. The lower bound
        // of 1 means that a line remains to carry the ellipsis even in a very low box.
        const size_t room = size_t(std::max(1.0f, std::floor((r.Height() - 4) / lineHeight)));
        if (lines.size() > room) {
            lines.resize(room);
            std::string& last = lines.back();
            const float ellipsis = fDropBox->StringWidth("\xE2\x80\xA6");
            // The last line is shortened by the ellipsis' width first, so that it still fits once
            // the ellipsis is added.
            last.resize(FittingBytes(fDropBox, last.data(), last.size(), width - ellipsis));
            last += "\xE2\x80\xA6";
            fInfoCut = true;
        }
        // one line stands where the system draws it, more end there
        float y = r.bottom - 40 - lineHeight * float(lines.size() - 1);
        // With r.bottom at 92 and lines of 19, one line stands at 52 and two at 33 and 52. Three
        // would start at 14, above the area, so the start is held below the top by the ascent and
        // the lines run further down instead.
        y = std::max(y, r.top + 2 + std::ceil(fh.ascent));
        for (const std::string& line : lines) {
            fDropBox->DrawString(line.c_str(), BPoint(12, y));
            y += lineHeight;
        }
        fInfoLines = int32(lines.size());
        // Back to the label's font: BBox draws the label with it, and UpdateLabel measures the
        // path in it.
        fDropBox->SetFont(be_bold_font, B_FONT_ALL);
        fDropBox->SetFontSize(12);
    }
    if (wasCut != fInfoCut)
        UpdateToolTip();
}

// Fits the dropped file's path into the box's label. Without a path the label stays as it is and
// only the tooltip is brought up to date.
void FormPView::UpdateLabel()
{
    const char* path = fHasFile && fPath.Path() != nullptr ? fPath.Path() : nullptr;
    if (path == nullptr) {
        fLabelCut = false;
        UpdateToolTip();
        return;
    }
    const float width = fDropBox->Bounds().Width() - 24;
    std::string label = path;
    fLabelCut = fDropBox->StringWidth(path) > width;
    if (fLabelCut) {
        // the end of a path names the file: the front goes
        const char* ellipsis = "\xE2\x80\xA6";
        const float room = width - fDropBox->StringWidth(ellipsis);
        // Drops bytes from the front until the rest fits beside the ellipsis, so
        // "/boot/home/data/names.txt" may show as "…/data/names.txt".
        size_t from = 0;
        while (from < label.size() && fDropBox->StringWidth(label.c_str() + from) > room)
            from++;
        // The cut may have landed inside a UTF-8 character; its remaining bytes go too, which can
        // only make the text narrower.
        while (from < label.size() && (static_cast<unsigned char>(label[from]) & 0xC0) == 0x80)
            from++;
        label = ellipsis + label.substr(from);
    }
    // This runs at each resize of the box, so the label is set only when it really differs.
    if (strcmp(fDropBox->Label() != nullptr ? fDropBox->Label() : "", label.c_str()) != 0)
        fDropBox->SetLabel(label.c_str());
    UpdateToolTip();
}

void FormPView::UpdateToolTip()
{
    // Collects what the box could not show in full: the path, the info text, or both on separate
    // lines. If neither was cut, the tip is empty.
    std::string tip;
    if (fLabelCut && fPath.Path() != nullptr)
        tip = fPath.Path();
    if (fInfoCut)
        tip += (tip.empty() ? "" : "\n") + std::string(fInfoText);
    fDropBox->SetToolTip(tip.c_str());
}

const char* FormPView::Encoding() const
{
    return kTextEncodings[fEncoding].name;
}

void FormPView::PostChoices()
{
    const char* texts[3] = {fCardEndField->Text(), fFieldEndField->Text(), fFilterField->Text()};
    const uint8 values[3] = {fCardEnd, fFieldEnd, fFilter};
    char text[256];
    DelimiterInfoText(texts, values, text, sizeof(text));
    if (IsCsv(fImportType)) {
        // The encoding matters to the CSV types alone. It is appended at the terminating zero, and
        // snprintf gets only the room that is left.
        size_t used = strlen(text);
        snprintf(text + used, sizeof(text) - used, " [Encoding: %s ]",
                 kTextEncodings[fEncoding].shown);
    }
    SendMsg(kMsgInfoText, text);
}

void FormPView::Draw(BRect)
{
    DrawInfo();
}

void FormPView::ViewDragInfo(const char* text, bool)
{
    // A null text counts as empty and leaves the box cleared. The drawing is done at once rather
    // than left to the next update.
    BoundedCopy(fInfoText, text != nullptr ? text : "");
    Draw(Bounds());
}

void FormPView::SetEnabled(bool on)
{
    fCardEndField->SetEnabled(on);
    fFieldEndField->SetEnabled(on);
    fFilterField->SetEnabled(on);
    // Records the last call for all three fields, not the state of each: for CSV two of them are
    // switched off afterwards while this stays true.
    fFieldsEnabled = on;
}

void FormPView::SendMsg(unsigned long code, const char* text)
{
    if (Window() == nullptr) {
        DiagPrintf("can't send Message to Win :(\n");
        return;
    }
    MsgToWin(code, text, Window());
}

// Sets the three delimiter bytes for a type and brings the fields in line with them. A type that
// has no preset changes nothing.
void FormPView::SetResultConf(long type)
{
    if (IsCsv(uint8(type))) {
        // only the separator counts; the quote is always the double quote
        fCardEnd = 10;
        fFieldEnd = ',';
        fFilter = '"';
        // All three are switched on first and two off again, so the separator can be edited
        // whatever the type before had left.
        SetEnabled(true);
        fCardEndField->SetEnabled(false);
        fFilterField->SetEnabled(false);
        fCardEndField->SetText(SetParasToControl(nullptr, fCardEnd, true));
        fFieldEndField->SetText(SetParasToControl(nullptr, fFieldEnd, true));
        fFilterField->SetText(SetParasToControl(nullptr, fFilter, true));
        return;
    }
    const ImportPreset* preset = FindImportPreset(int32(type));
    if (preset == nullptr)
        return;
    fCardEnd = preset->cardEnd;
    fFieldEnd = preset->fieldEnd;
    fFilter = preset->filter;
    // For a type with fixed bytes the fields are only switched off; their texts stay, while the
    // members already hold the preset's values.
    if (!preset->fieldsEnabled) {
        if (fFieldsEnabled)
            SetEnabled(false);
        return;
    }
    // After a CSV type fFieldsEnabled is true although two fields are off, so those two are asked
    // as well.
    if (!fFieldsEnabled || !fCardEndField->IsEnabled() || !fFilterField->IsEnabled())
        SetEnabled(true);
    fCardEndField->SetText(SetParasToControl(nullptr, fCardEnd, true));
    fFieldEndField->SetText(SetParasToControl(nullptr, fFieldEnd, true));
    fFilterField->SetText(SetParasToControl(nullptr, fFilter, true));
}

// Previews the file with the present choices and shows the result in the drop box; nothing is
// imported here.
void FormPView::TakeALook(BPath path)
{
    char text[252];
    const char* file = path.Path() != nullptr ? path.Path() : "";
    if (IsCsv(fImportType)) {
        CsvOptions options;
        // Of the three bytes only the field end counts for CSV.
        options.delimiter = char(fFieldEnd);
        options.header = fImportType == kImportCsv;
        options.encoding = Encoding();
        CsvPreviewText(file, options, text, sizeof(text));
    } else {
        ImportPreviewText(file, fImportType, fCardEnd, fFieldEnd, fFilter, text, sizeof(text));
    }
    ViewDragInfo(text, false);
}

// Hands the file to the window in one of three ways: dBase with the ref alone, CSV with its
// options in the message, and the other types through FileToRam's static settings.
void FormPView::ImportFile()
{
    BWindow* window = Window();
    if (window == nullptr) {
        ViewDragInfo("Upps-No Win?..", false);
        return;
    }
    if (fImportType == kImportDBase) {
        BMessage message(kMsgImportDBase);
        message.AddRef("refs", &fRef);
        window->PostMessage(&message);
        return;
    }
    if (IsCsv(fImportType)) {
        BMessage message(kMsgImportCsv);
        message.AddRef("refs", &fRef);
        // Sent as a signed byte: a separator of 0xA7 travels as -89, and the receiver has to cast
        // it back to get the byte.
        message.AddInt8("delimiter", int8(fFieldEnd));
        message.AddBool("header", fImportType == kImportCsv);
        message.AddString("encoding", Encoding());
        window->PostMessage(&message);
        return;
    }
    // A load the window refuses would leave the bytes set for the next one.
    const char* leaf = fPath.Leaf() != nullptr ? fPath.Leaf() : "";
    if (fHost != nullptr && fHost->IsLoaded(leaf)) {
        ViewDragInfo("soon in list.. :(", false);
        return;
    }
    // The open message does not carry the delimiter bytes, so they are left here for the load, and
    // must be set before the message is posted.
    FileToRam::SetStaticImpDefs(fCardEnd, fFieldEnd, fFilter, true);
    BMessage message(kMsgOpenFile);
    message.AddRef("refs", &fRef);
    message.AddBool("import", true); // loaded as a list whatever it looks like
    window->PostMessage(&message);
}

void FormPView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case B_SIMPLE_DATA: {
        entry_ref ref;
        if (message->FindRef("refs", &ref) != B_OK)
            return;
        // False means that a link is not followed: the entry is the link itself.
        fEntry.SetTo(&ref, false);
        fEntry.GetPath(&fPath);
        fEntry.GetRef(&fRef);
        fHasFile = fPath.Path() != nullptr;
        // Set here even when there is no path, because UpdateLabel then returns without touching
        // the label and the last file's name would stay.
        fDropBox->SetLabel(fPath.Path() != nullptr ? fPath.Path() : "");
        UpdateLabel();
        // When no guess can be made, the encoding chosen before stays in force.
        if (const char* guess = fHasFile ? GuessTextEncoding(fPath.Path()) : nullptr) {
            for (int32 i = 0; i < kTextEncodingCount; i++)
                if (strcmp(kTextEncodings[i].name, guess) == 0)
                    fEncoding = i;
            snprintf(fEncodingText, sizeof(fEncodingText), "%s (guessed)",
                     kTextEncodings[fEncoding].shown);
            fEncodingPopUp->SetText(fEncodingText);
            // The other types' info line does not mention the encoding, so it has nothing new to
            // show.
            if (IsCsv(fImportType))
                PostChoices();
        }
        BoundedCopy(fInfoText, " ");
        TakeALook(fPath);
        return;
    }
    case kMsgImportType: {
        int32 number = 0;
        // Choosing the present type again does nothing, so bytes the user has edited are not reset
        // to the preset.
        if (message->FindInt32("CellNr", &number) != B_OK || number == fImportType)
            return;
        // The range is checked before the number is used, both as an index into kCsvTexts and to
        // find a preset whose text is read without a null test.
        if (number < 1 || number > kImportCsvNoHeader)
            return;
        if (IsCsv(uint8(number)))
            ViewDragInfo(kCsvTexts[number - kImportCsv], false);
        else
            ViewDragInfo(FindImportPreset(number)->shownText, false);
        fImportType = uint8(number);
        // Comes before PostChoices and TakeALook, which read the bytes and field texts it sets.
        SetResultConf(number);
        // the info line shows the bytes the choice set
        PostChoices();
        if (fHasFile)
            TakeALook(fPath);
        return;
    }
    case kMsgImportEncoding: {
        int32 number = 0;
        if (message->FindInt32("CellNr", &number) != B_OK || number < 1 ||
            number > kTextEncodingCount)
            return;
        // The pop-up counts from 1 and the table from 0: entry 1 is kTextEncodings[0].
        fEncoding = number - 1;
        PostChoices();
        if (fHasFile)
            TakeALook(fPath);
        return;
    }
    // Whichever field was changed, all three are read again, so the bytes always agree with the
    // texts after an edit.
    case kMsgImportFilter:
    case kMsgImportFieldEnd:
    case kMsgImportCardEnd: {
        const char* texts[3] = {fCardEndField->Text(), fFieldEndField->Text(),
                                fFilterField->Text()};
        fCardEnd = StrToUint8(texts[0]);
        fFieldEnd = StrToUint8(texts[1]);
        fFilter = StrToUint8(texts[2]);
        PostChoices();
        if (fHasFile)
            TakeALook(fPath);
        return;
    }
    case kMsgImportDoIt:
        // Without a dropped file fRef names nothing, so ImportFile is not reached.
        if (!fHasFile) {
            ViewDragInfo("No File to Load/Preview ! ", false);
            return;
        }
        ImportFile();
        return;
    default:
        DiagPrintf("xFPV-> '%d' <default>\n", int(message->what));
        return;
    }
}
