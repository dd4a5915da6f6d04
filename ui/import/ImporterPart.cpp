// The main window's side of the importer: the page as its fourth tab, the
// page's rows, and the dBase and CSV imports that end as a new list.

#include <cstdio>
#include <cstring>

#include "import/Csv.h"
#include "import/ImportEngine.h"
#include "platform/app/Message.h"
#include "platform/storage/Entry.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "ui/import/FormPView.h"
#include "ui/main/MainPart.h"
#include "ui/main/VyDbWindow.h"

namespace {

FormPView* ImporterPage(VyDbWindow* window)
{
    return dynamic_cast<FormPView*>(window->FindView("form_pv"));
}

// Shows a text in the page's drop box, or in the info line without a page.
void Tell(VyDbWindow* window, const char* text)
{
    if (FormPView* page = ImporterPage(window))
        page->ViewDragInfo(text, false);
    else
        window->ToInfoLine(text);
}

bool PathOfRefs(BMessage* message, BPath* path)
{
    entry_ref ref;
    if (message->FindRef("refs", &ref) != B_OK)
        return false;
    BEntry entry(&ref, true);
    return entry.GetPath(path) == B_OK && path->Path() != nullptr;
}

void ImportCsvFile(VyDbWindow* window, BMessage* message)
{
    BPath path;
    if (!PathOfRefs(message, &path))
        return;
    const char* leaf = path.Leaf() != nullptr ? path.Leaf() : "";
    if (window->FindLoaded(leaf) != nullptr) {
        Tell(window, "soon in list.. :(");
        return;
    }
    CsvOptions options;
    int8 delimiter = ',';
    if (message->FindInt8("delimiter", &delimiter) == B_OK && delimiter != '"' &&
        delimiter != '\n' && delimiter != '\r')
        options.delimiter = char(delimiter);
    bool header = true;
    message->FindBool("header", &header);
    options.header = header;
    CsvImport result;
    char text[252];
    if (!ImportCsvToDataFolder(path.Path(), options, &result)) {
        snprintf(text, sizeof(text), "%.200s :(", result.read.problem);
        Tell(window, text);
        return;
    }
    if (result.status == kCsvNotSaved) {
        // nothing on disk: no list that could pass for a saved one
        ListDelAll(result.list);
        snprintf(text, sizeof(text), "not saved: %.190s :(", result.read.problem);
        Tell(window, text);
        return;
    }
    window->AddLoadedList(result.list);
    if (result.read.cutRecords > 0)
        snprintf(text, sizeof(text), "Cards:'%u' cut:'%u' from line %u",
                 unsigned(result.list->anzahl), unsigned(result.read.cutRecords),
                 unsigned(result.read.firstCutLine));
    else
        snprintf(text, sizeof(text), "Cards:'%u' Fields:'%u'", unsigned(result.list->anzahl),
                 unsigned(result.read.maxFields));
    Tell(window, text);
}

class ImporterPart : public MainPart, public ImporterHost
{
  public:
    const char* TabLabel() const override { return "Importer"; }
    BView* MakePage(VyDbWindow* window, BRect pageRect) override
    {
        fWindow = window;
        fPage = new FormPView(pageRect, "form_pv", liste);
        fPage->SetHost(this);
        return fPage;
    }

    bool IsLoaded(const char* name) override
    {
        return fWindow != nullptr && fWindow->FindLoaded(name) != nullptr;
    }

    bool FirstTable(VyDbWindow* window, BMessage* message) override
    {
        switch (message->what) {
        case 'vyIP':
        case 'vyV>':
        case 'vyV?':
        case 'vyV@':
        case 'vyVA':
            if (fPage != nullptr)
                fPage->MessageReceived(message);
            return true;
        case 'vy_r': {
            const char* defs = nullptr;
            if (message->FindString("import_defs", &defs) == B_OK && defs != nullptr) {
                const unsigned char* d = reinterpret_cast<const unsigned char*>(defs);
                int a = d[0], b = a != 0 ? d[1] : 0, c = b != 0 ? d[2] : 0;
                DiagPrintf("GUI ImpDefs>>: '%d' '%d' '%d'", a, b, c);
            }
        }
            [[fallthrough]];
        case 'vy_q': {
            BPath path;
            if (PathOfRefs(message, &path))
                window->Import_DBase(path);
            return true;
        }
        case kImportCsvCode:
            ImportCsvFile(window, message);
            return true;
        default:
            return false;
        }
    }

  private:
    VyDbWindow* fWindow = nullptr;
    FormPView* fPage = nullptr;
};

} // namespace

std::unique_ptr<MainPart> MakeImporterPart()
{
    return std::make_unique<ImporterPart>();
}

void VyDbWindow::Import_DBase(BPath path)
{
    const char* leaf = path.Leaf() != nullptr ? path.Leaf() : "";
    if (FindLoaded(leaf) != nullptr) {
        Tell(this, "soon in list.. :(");
        return;
    }
    DBaseImport result;
    char text[252];
    if (!ImportDBaseToDataFolder(path.Path(), &result)) {
        if (result.status == kDBaseInvalid)
            BoundedCopy(text, kDBaseImportRefused);
        else
            snprintf(text, sizeof(text), "%.200s :(", result.problem);
        DiagPrintf("Import_DBase: %s\n", result.problem);
        Tell(this, text);
        return;
    }
    if (result.status == kDBaseNotSaved) {
        // the new list is on no disk: it is not added as if it were
        ListDelAll(result.list);
        snprintf(text, sizeof(text), "not saved: %.190s :(", result.problem);
        Tell(this, text);
        return;
    }
    AddLoadedList(result.list);
    if (result.cutRecords > 0) {
        snprintf(text, sizeof(text), "%u records cut to %d bytes", unsigned(result.cutRecords),
                 int(kMaxCardScan));
        Tell(this, text);
    }
}
