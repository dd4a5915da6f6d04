#pragma once
// The "Importer" page: a file dropped on it, an import type, the three
// delimiter bytes, a preview in its drop box and "Do it". The imports
// themselves are the engine's (ImportEngine.h, Csv.h); this page chooses
// and starts them.

#include <memory>

#include "platform/app/Message.h"
#include "platform/interface/View.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"

class BBox;
class BTextControl;
class MainPart;
class VyButA;
class VyVPop;
struct ListHead;

// The two CSV entries after the five byte-level types.
enum : uint8 {
    kImportCsv = 6,         // "CSV (quoted)": the first line names the fields
    kImportCsvNoHeader = 7, // the same, the first line a card
};

// What the page asks the window it lives in.
class ImporterHost
{
  public:
    virtual ~ImporterHost() = default;
    // Whether a list of that name is loaded.
    virtual bool IsLoaded(const char* name) = 0;
};

class FormPView : public BView
{
  public:
    FormPView(BRect frame, const char* name, ListHead* list);
    ~FormPView() override;

    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;

    virtual void ImportFile();
    virtual void ViewDragInfo(const char* text, bool unused);
    virtual void TakeALook(BPath path);
    virtual void SendMsg(unsigned long code, const char* text);
    virtual void SetEnabled(bool on);
    virtual void SetResultConf(long type);

    void SetHost(ImporterHost* host) { fHost = host; }

    // For the window and tests.
    const char* InfoText() const { return fInfoText; }
    uint8 ImportType() const { return fImportType; }
    uint8 CardEnd() const { return fCardEnd; }
    uint8 FieldEnd() const { return fFieldEnd; }
    uint8 Filter() const { return fFilter; }
    BBox* DropBox() const { return fDropBox; }
    BTextControl* CardEndField() const { return fCardEndField; }
    BTextControl* FieldEndField() const { return fFieldEndField; }
    BTextControl* FilterField() const { return fFilterField; }
    VyVPop* TypePopUp() const { return fTypePopUp; }
    VyButA* Button() const { return fButton; }
    bool HasFile() const { return fHasFile; }

    // Draws the info text into the drop box.
    void DrawInfo();
    // The drop box's label for its width: the file's path, cut at the front
    // when it does not fit.
    void UpdateLabel();

    // The encoding the CSV types read the file in (an iconv name), and the
    // encoding pop-up.
    const char* Encoding() const;
    VyVPop* EncodingPopUp() const { return fEncodingPopUp; }
    // The lines the info text was drawn in the last time.
    int32 InfoLines() const { return fInfoLines; }

  private:
    ListHead* fList;
    uint8 fCardEnd = 0;
    uint8 fFieldEnd = 0;
    uint8 fFilter = 0;
    uint8 fImportType = 0;
    BBox* fOuterBox = nullptr;
    BBox* fDropBox = nullptr;
    BRect fArea;
    BRect fWork;
    BTextControl* fCardEndField = nullptr;
    BTextControl* fFieldEndField = nullptr;
    BTextControl* fFilterField = nullptr;
    char fInfoText[252];
    VyButA* fButton = nullptr;
    VyVPop* fTypePopUp = nullptr;
    BPath fPath;
    BEntry fEntry;
    entry_ref fRef;
    bool fFieldsEnabled = true;
    bool fHasFile = false;
    ImporterHost* fHost = nullptr;
    VyVPop* fEncodingPopUp = nullptr;
    int32 fEncoding = 0; // in kTextEncodings
    char fEncodingText[48] = {};
    bool fLabelCut = false;
    bool fInfoCut = false;
    int32 fInfoLines = 0;

    // Posts the chosen bytes (and, for CSV, the encoding) to the info line.
    void PostChoices();
    void UpdateToolTip();
};

// The page's part of the main window: the fourth tab "Importer", the page's
// rows and the dBase and CSV imports.
std::unique_ptr<MainPart> MakeImporterPart();
