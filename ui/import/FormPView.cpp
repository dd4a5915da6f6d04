#include "ui/import/FormPView.h"
#include "ui/MessageCodes.h"

#include <cstring>

#include "app/Settings.h"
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

const char* const kTypeItems[] = {"Dravo +F", "Delimited",    "d-Base",          "Text (0a)",
                                  "Manual",   "CSV (quoted)", "CSV (no header)", nullptr};
const char* const kCsvTexts[] = {"CSV quoted !", "CSV no head!"};

bool IsCsv(uint8 type)
{
    return type == kImportCsv || type == kImportCsvNoHeader;
}

// The drop box: its frame and label, then the page's info text on top, so
// that a redraw of the box keeps the text.
class InfoDropBox : public BBox
{
  public:
    InfoDropBox(BRect frame, FormPView* page)
        : BBox(frame, "DragInfo", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM,
               B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE, B_FANCY_BORDER),
          fPage(page)
    {
    }
    void Draw(BRect updateRect) override
    {
        BBox::Draw(updateRect);
        fPage->DrawInfo();
    }

  private:
    FormPView* fPage;
};

} // namespace

FormPView::FormPView(BRect frame, const char* name, ListHead* list)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE),
      fList(list), fArea(frame)
{
    BoundedCopy(fInfoText, " ");
    const float L = frame.left, T = frame.top, R = frame.right;
    SetFont(be_bold_font, B_FONT_ALL);
    SetFontSize(12);
    SetViewColor(217, 217, 217, 0);

    fOuterBox =
        new BBox(BRect(L + 2, T + 1, R - 4, T + 140), "OLINEB", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM,
                 B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE, B_PLAIN_BORDER);

    fTypePopUp = new VyVPop(BRect(L + 10, T + 10, L + 100, T + 30), "ImpMenu", "InportTyp..",
                            kMsgImportType, kTypeItems);
    fTypePopUp->SetViewColor(217, 217, 217, 255);
    fTypePopUp->SetFixFont(be_bold_font, 12);
    fTypePopUp->SetTextMode(true);
    fTypePopUp->SetResizeMode(B_FOLLOW_LEFT | B_FOLLOW_TOP);

    const uint32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
    const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
    fCardEndField =
        new BTextControl(BRect(L + 10, T + 35, L + 100, T + 55), "sa_tr", "CardEnd:", "x0A",
                         new BMessage(kMsgImportCardEnd), mode, flags);
    fFieldEndField =
        new BTextControl(BRect(L + 10, T + 60, L + 100, T + 80), "fe_tr", "FieldEnd:", "x3E",
                         new BMessage(kMsgImportFieldEnd), mode, flags);
    fFilterField = new BTextControl(BRect(L + 10, T + 85, L + 100, T + 105), "ig_ch",
                                    "Filtern:", "x3E", new BMessage(kMsgImportFilter), mode, flags);
    for (BTextControl* field : {fCardEndField, fFieldEndField, fFilterField}) {
        field->SetDivider(55);
        field->SetFont(be_bold_font, B_FONT_ALL);
        field->SetFontSize(12);
    }

    fButton = new VyButA(BRect(L + 10, T + 110, L + 100, T + 130), "pv_ac", "Do it", false,
                         kMsgImportDoIt);
    fButton->SetFixFont(be_bold_font, 12, true);
    fButton->SetColors(TheSettings().Getsetbackcolor, ui_color(B_PANEL_BACKGROUND_COLOR));
    fButton->SetStyle(5, false, true);

    fDropBox = new InfoDropBox(BRect(L + 110, T + 10, R - 10, T + 130), this);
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
    AddChild(fOuterBox);
    Show();
    Draw(Bounds());
}

FormPView::~FormPView() = default;

void FormPView::DrawInfo()
{
    BRect r = fDropBox->Bounds();
    r.left += 3;
    r.top += 13;
    r.right -= 4;
    r.bottom -= 4;
    fDropBox->SetHighColor(fDropBox->ViewColor());
    fDropBox->FillRect(r);
    if (strlen(fInfoText) < 2)
        return;
    fDropBox->SetFontSize(16);
    fDropBox->SetHighColor(30, 30, 250, 255);
    fDropBox->DrawString(fInfoText, BPoint(12, r.bottom - 40));
    fDropBox->SetFont(be_bold_font, B_FONT_ALL);
    fDropBox->SetFontSize(12);
}

void FormPView::Draw(BRect)
{
    DrawInfo();
}

void FormPView::ViewDragInfo(const char* text, bool)
{
    BoundedCopy(fInfoText, text != nullptr ? text : "");
    Draw(Bounds());
}

void FormPView::SetEnabled(bool on)
{
    fCardEndField->SetEnabled(on);
    fFieldEndField->SetEnabled(on);
    fFilterField->SetEnabled(on);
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

void FormPView::SetResultConf(long type)
{
    if (IsCsv(uint8(type))) {
        // only the separator counts; the quote is always the double quote
        fCardEnd = 10;
        fFieldEnd = ',';
        fFilter = '"';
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
    if (!preset->fieldsEnabled) {
        if (fFieldsEnabled)
            SetEnabled(false);
        return;
    }
    if (!fFieldsEnabled || !fCardEndField->IsEnabled() || !fFilterField->IsEnabled())
        SetEnabled(true);
    fCardEndField->SetText(SetParasToControl(nullptr, fCardEnd, true));
    fFieldEndField->SetText(SetParasToControl(nullptr, fFieldEnd, true));
    fFilterField->SetText(SetParasToControl(nullptr, fFilter, true));
}

void FormPView::TakeALook(BPath path)
{
    char text[252];
    const char* file = path.Path() != nullptr ? path.Path() : "";
    if (IsCsv(fImportType)) {
        CsvOptions options;
        options.delimiter = char(fFieldEnd);
        options.header = fImportType == kImportCsv;
        CsvPreviewText(file, options, text, sizeof(text));
    } else {
        ImportPreviewText(file, fImportType, fCardEnd, fFieldEnd, fFilter, text, sizeof(text));
    }
    ViewDragInfo(text, false);
}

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
        message.AddInt8("delimiter", int8(fFieldEnd));
        message.AddBool("header", fImportType == kImportCsv);
        window->PostMessage(&message);
        return;
    }
    // A load the window refuses would leave the bytes set for the next one.
    const char* leaf = fPath.Leaf() != nullptr ? fPath.Leaf() : "";
    if (fHost != nullptr && fHost->IsLoaded(leaf)) {
        ViewDragInfo("soon in list.. :(", false);
        return;
    }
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
        fEntry.SetTo(&ref, false);
        fEntry.GetPath(&fPath);
        fEntry.GetRef(&fRef);
        fHasFile = fPath.Path() != nullptr;
        fDropBox->SetLabel(fPath.Path() != nullptr ? fPath.Path() : "");
        BoundedCopy(fInfoText, " ");
        TakeALook(fPath);
        return;
    }
    case kMsgImportType: {
        int32 number = 0;
        if (message->FindInt32("CellNr", &number) != B_OK || number == fImportType)
            return;
        if (number < 1 || number > kImportCsvNoHeader)
            return;
        if (IsCsv(uint8(number)))
            ViewDragInfo(kCsvTexts[number - kImportCsv], false);
        else
            ViewDragInfo(FindImportPreset(number)->shownText, false);
        fImportType = uint8(number);
        SetResultConf(number);
        if (fHasFile)
            TakeALook(fPath);
        return;
    }
    case kMsgImportFilter:
    case kMsgImportFieldEnd:
    case kMsgImportCardEnd: {
        const char* texts[3] = {fCardEndField->Text(), fFieldEndField->Text(),
                                fFilterField->Text()};
        fCardEnd = StrToUint8(texts[0]);
        fFieldEnd = StrToUint8(texts[1]);
        fFilter = StrToUint8(texts[2]);
        const uint8 values[3] = {fCardEnd, fFieldEnd, fFilter};
        char text[256];
        DelimiterInfoText(texts, values, text, sizeof(text));
        SendMsg(kMsgInfoText, text);
        if (fHasFile)
            TakeALook(fPath);
        return;
    }
    case kMsgImportDoIt:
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
