// The main window's side of the importer: the page as its fourth tab, the
// page's rows, and the dBase and CSV imports that end as a new list.

#include <cstdio>
#include <cstring>

#include "import/Csv.h"
#include "import/ImportDefs.h"
#include "import/ImportEngine.h"
#include "platform/app/Message.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/TextControl.h"
#include "platform/storage/Entry.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "ui/MessageCodes.h"
#include "ui/controls/VyVPop.h"
#include "ui/import/FormPView.h"
#include "ui/main/MainPart.h"

namespace {

// Shows a text in the page's drop box, or in the info line without a page.
void Tell(MainHost* host, FormPView* page, const char* text)
{
    if (page != nullptr)
        page->ViewDragInfo(text, false);
    else
        host->ToInfoLine(text);
}

// Takes the first entry of "refs" alone; further dropped files are ignored. The entry is opened
// with traversal on, so a symbolic link yields the path, and with it the leaf name, of the file it
// points to. On false the callers stop without telling the user anything.
bool PathOfRefs(BMessage* message, BPath* path)
{
    entry_ref ref;
    if (message->FindRef("refs", &ref) != B_OK)
        return false;
    BEntry entry(&ref, true);
    return entry.GetPath(path) == B_OK && path->Path() != nullptr;
}

// Runs one CSV import from message to list. The name check comes first, so a file whose leaf name
// matches a loaded list is turned away before anything is read or written. After that there are
// three ends: a failed import with only a problem text, a list made but not saved, which is
// discarded here, and a saved list, which goes to the host.
void ImportCsvFile(MainHost* host, FormPView* page, BMessage* message)
{
    BPath path;
    if (!PathOfRefs(message, &path))
        return;
    const char* leaf = path.Leaf() != nullptr ? path.Leaf() : "";
    if (host->FindLoaded(leaf) != nullptr) {
        Tell(host, page, "soon in list.. :(");
        return;
    }
    CsvOptions options;
    int8 delimiter = ',';
    // A quote or a line end cannot separate fields, because CSV needs those bytes for itself. With
    // one of them, or with no "delimiter" in the message, the default inside CsvOptions stays in
    // force.
    if (message->FindInt8("delimiter", &delimiter) == B_OK && delimiter != '"' &&
        delimiter != '\n' && delimiter != '\r')
        options.delimiter = char(delimiter);
    // Without a "header" field in the message the first line names the fields.
    bool header = true;
    message->FindBool("header", &header);
    options.header = header;
    const char* encoding = nullptr;
    if (message->FindString("encoding", &encoding) == B_OK)
        options.encoding = encoding;
    CsvImport result;
    char text[252];
    // False means there is no list to take over, only result.read.problem. The precision of 200
    // leaves room in the 252 bytes for the closing " :(", which a long problem text would
    // otherwise push out.
    if (!ImportCsvToDataFolder(path.Path(), options, &result)) {
        snprintf(text, sizeof(text), "%.200s :(", result.read.problem);
        Tell(host, page, text);
        return;
    }
    if (result.status == kCsvNotSaved) {
        // nothing on disk: no list that could pass for a saved one
        ListDelAll(result.list);
        snprintf(text, sizeof(text), "not saved: %.190s :(", result.read.problem);
        Tell(host, page, text);
        return;
    }
    host->AddLoadedList(result.list);
    if (result.read.cutRecords > 0)
        snprintf(text, sizeof(text), "Cards:'%u' cut:'%u' from line %u",
                 unsigned(result.list->anzahl), unsigned(result.read.cutRecords),
                 unsigned(result.read.firstCutLine));
    else
        snprintf(text, sizeof(text), "Cards:'%u' Fields:'%u'", unsigned(result.list->anzahl),
                 unsigned(result.read.maxFields));
    Tell(host, page, text);
}

// Joins the window and the page: the window calls it as a MainPart, the page asks it about loaded
// lists as its ImporterHost. Both pointers are null until MakePage has run, so the methods that
// use them test them or hand them to Tell, which copes with a null page. The part does not delete
// the page it returns.
class ImporterPart : public MainPart, public ImporterHost
{
  public:
    const char* TabLabel() const override { return "Importer"; }
    BView* MakePage(MainHost* host, BRect pageRect) override
    {
        fHost = host;
        fPage = new FormPView(pageRect, "form_pv", host->CurrentList());
        fPage->SetHost(this);
        return fPage;
    }

    bool IsLoaded(const char* name) override
    {
        return fHost != nullptr && fHost->FindLoaded(name) != nullptr;
    }

    // True means the message is used up, even when the import was refused or no page exists to
    // receive it; false leaves the code to others. The page's own control codes are passed
    // straight on, while the dBase and CSV codes start the imports here.
    bool FirstTable(MainHost* host, BMessage* message) override
    {
        switch (message->what) {
        case kMsgImportType:
        case kMsgImportFilter:
        case kMsgImportFieldEnd:
        case kMsgImportCardEnd:
        case kMsgImportDoIt:
        case kMsgImportEncoding:
            if (fPage != nullptr)
                fPage->MessageReceived(message);
            return true;
        case kMsgImportDBaseDefs: {
            const char* defs = nullptr;
            if (message->FindString("import_defs", &defs) == B_OK && defs != nullptr) {
                const unsigned char* d = reinterpret_cast<const unsigned char*>(defs);
                // Each byte is read only if the one before it was not the terminator, so a short
                // string is never overrun. A string of the bytes 44 and 9 logs '44' '9' '0'. The
                // values are only logged; the import that follows does not use them.
                int a = d[0], b = a != 0 ? d[1] : 0, c = b != 0 ? d[2] : 0;
                DiagPrintf("GUI ImpDefs>>: '%d' '%d' '%d'", a, b, c);
            }
        }
            [[fallthrough]];
        case kMsgImportDBase: {
            BPath path;
            if (PathOfRefs(message, &path))
                ImportDBase(host, path);
            return true;
        }
        case kMsgImportCsv:
            ImportCsvFile(host, fPage, message);
            return true;
        default:
            return false;
        }
    }

    // The whole dBase import as the window runs it: a new list, saved at once.
    bool ImportDBase(MainHost* host, const BPath& path) override
    {
        // Every way out of this method returns true, refusals and failures included; the outcome
        // reaches the user through Tell alone. As with CSV, a leaf name already loaded stops the
        // import before the file is touched.
        const char* leaf = path.Leaf() != nullptr ? path.Leaf() : "";
        if (host->FindLoaded(leaf) != nullptr) {
            Tell(host, fPage, "soon in list.. :(");
            return true;
        }
        DBaseImport result;
        char text[252];
        if (!ImportDBaseToDataFolder(path.Path(), &result)) {
            // An invalid table gets a text built from the whole result, any other failure just its
            // problem string. The log line below records the problem string in both cases.
            if (result.status == kDBaseInvalid)
                DBaseRefusedText(result, text, sizeof(text));
            else
                snprintf(text, sizeof(text), "%.200s :(", result.problem);
            DiagPrintf("Import_DBase: %s\n", result.problem);
            Tell(host, fPage, text);
            return true;
        }
        if (result.status == kDBaseNotSaved) {
            // the new list is on no disk: it is not added as if it were
            ListDelAll(result.list);
            snprintf(text, sizeof(text), "not saved: %.190s :(", result.problem);
            Tell(host, fPage, text);
            return true;
        }
        host->AddLoadedList(result.list);
        // Only one text is shown, and cut records win over a warning. A clean import says nothing
        // here, so the text already on the page stays.
        if (result.cutRecords > 0) {
            snprintf(text, sizeof(text), "%u records cut to %d bytes", unsigned(result.cutRecords),
                     int(kMaxCardScan));
            Tell(host, fPage, text);
        } else if (result.warning[0] != '\0') {
            Tell(host, fPage, result.warning);
        }
        return true;
    }

    // Prepares the page by replaying what a user would do: choose the type, set the field end,
    // drop the file. The order matters, since type and delimiter are then in place when the file
    // arrives. No kMsgImportDoIt is sent, so starting the import is left to the user. Null tells
    // the window that this part has nothing to offer.
    BView* OfferImport(MainHost*, const BPath& path, FileGuess guess) override
    {
        if (fPage == nullptr || path.Path() == nullptr)
            return nullptr;
        // The type as the pop-up would choose it, then the file as dropped.
        uint8 type = kImportText;
        // A guess that matches none of these keeps kImportText.
        if (guess == kGuessDBase)
            type = kImportDBase;
        else if (guess == kGuessCsv)
            type = kImportCsv;
        else if (guess == kGuessTabs)
            type = kImportDelimited;
        BMessage choose(kMsgImportType);
        choose.AddInt32("CellNr", type);
        fPage->MessageReceived(&choose);
        // Types count from 1 and menu items from 0, so kImportCsv, 6, is the item at index 5. The
        // message above did not come from the menu, so the pop-up's text is set by hand to match.
        if (BMenuItem* item = fPage->TypePopUp()->Menu()->ItemAt(type - 1))
            fPage->TypePopUp()->SetText(item->Label());
        // The field is filled before its message is sent, in the order typing would give.
        if (guess == kGuessTabs) {
            fPage->FieldEndField()->SetText("tab");
            BMessage fieldEnd(kMsgImportFieldEnd);
            fPage->MessageReceived(&fieldEnd);
        }
        BMessage drop(B_SIMPLE_DATA);
        entry_ref ref(path.Path());
        drop.AddRef("refs", &ref);
        fPage->MessageReceived(&drop);
        return fPage;
    }

  private:
    MainHost* fHost = nullptr;
    FormPView* fPage = nullptr;
};

} // namespace

std::unique_ptr<MainPart> MakeImporterPart()
{
    return std::make_unique<ImporterPart>();
}
