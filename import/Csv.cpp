/*
 * Reads CSV text into cards, for a list in memory or straight into a data file, and writes a list
 * back as CSV. PrepareBytes settles the encoding, ParseRecords runs a Parser that fills one
 * CardBuilder again for each record, and a sink takes the finished card: ListSink for lists and
 * previews, RunSink for direct saving. In these cards 0x02 ends each field. The header's names
 * stay out of the cards and become cell captions, written on the temporary file during the save.
 */
#include "import/Csv.h"

#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

#include "import/CellFields.h"
#include "import/CodePage.h"
#include "platform/storage/Node.h"
#include "platform/storage/SafeFile.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/DataFile.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ListStorage.h"
#include "store/NoticeReceiver.h"
#include "store/ParallelWork.h"
#include "store/ProgramFolder.h"

namespace {

constexpr size_t kCardLimit = size_t(kMaxCardScan);

const char* LeafOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// 0x00 would end the card's text, 0x01 starts a card in RunSink's output and 0x02 ends a field, so
// none of them may come in from the input.
inline char CardSafe(char c)
{
    return (unsigned char)c <= 0x02 ? ' ' : c;
}

// One record on its way into a card: the fields with their separators, cut
// at the card's limit.
struct CardBuilder
{
    // Field bytes stop at kCardLimit - 1, which leaves a place for the separator. used can thus
    // reach kCardLimit, and the extra byte holds the NUL that ParseRecords adds.
    char text[kCardLimit + 1];
    size_t used = 0;
    size_t fieldStart = 0;
    uint32 fields = 0;
    bool full = false; // the record was cut: the rest of it is dropped
    bool truncated = false;

    void Start()
    {
        used = 0;
        fieldStart = 0;
        fields = 0;
        full = false;
        truncated = false;
    }
    void StartField()
    {
        fieldStart = used;
        truncated = false;
        // no room for a byte and the separator: the record ends here
        if (!full && used + 1 > kCardLimit) {
            full = true;
        }
    }
    void Put(char c)
    {
        if (full)
            return;
        if (used + 1 < kCardLimit)
            text[used++] = CardSafe(c);
        else
            truncated = true;
    }
    void Put(const char* bytes, size_t length)
    {
        if (full)
            return;
        size_t room = used + 1 < kCardLimit ? kCardLimit - 1 - used : 0;
        size_t take = length <= room ? length : room;
        for (size_t i = 0; i < take; i++)
            text[used + i] = CardSafe(bytes[i]);
        used += take;
        if (take < length)
            truncated = true;
    }
    void EndField()
    {
        if (full)
            return;
        if (truncated) {
            // The cut may fall inside a UTF-8 character, whose first bytes are dropped here. The
            // shortened field still gets its separator and is counted; full then keeps later
            // fields out.
            used = fieldStart + Utf8Complete(text + fieldStart, used - fieldStart);
            full = true;
        }
        text[used++] = 0x02;
        fields++;
    }
};

// Reads forward over bytes it does not own. p is the first byte not yet parsed, and ListSink
// relies on it to know which part of the buffer may be overwritten.
struct Parser
{
    const char* p;
    const char* end;
    uint32 line = 1;
    unsigned char delimiter;
    bool plainStops[256] = {};  // where an unquoted stretch ends
    bool quotedStops[256] = {}; // where a quoted stretch needs a look

    Parser(const char* data, size_t size, char separator)
        : p(data), end(data + size), delimiter(static_cast<unsigned char>(separator))
    {
        // The delimiter is no stop inside quotes, and a quote is none outside them, so an unquoted
        // field such as 5" pipe keeps its quote.
        plainStops[delimiter] = plainStops[0x0A] = plainStops[0x0D] = true;
        quotedStops[0x22] = quotedStops[0x0A] = quotedStops[0x0D] = true;
    }

    bool AtLineEnd() const { return p < end && (*p == '\n' || *p == '\r'); }
    void SkipLineEnd()
    {
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            p++;
        p++;
        line++;
    }

    // Copies bytes into the card up to the first stop byte, in one pass.
    static const char* Copy(CardBuilder* card, const char* s, const char* end, const bool* stops)
    {
        char* out = card->text + card->used;
        char* const last = card->text + (kCardLimit - 1); // the separator's room
        while (s < end) {
            const unsigned char c = static_cast<unsigned char>(*s);
            if (stops[c])
                break;
            if (out >= last || card->full) {
                // no room: the rest of the stretch is passed over
                card->truncated = card->truncated || !card->full;
                while (s < end && !stops[static_cast<unsigned char>(*s)])
                    s++;
                break;
            }
            *out++ = c <= 0x02 ? ' ' : char(c);
            s++;
        }
        card->used = size_t(out - card->text);
        return s;
    }

    // One record into the builder; false at the end of the data.
    bool Record(CardBuilder* card, uint32* startLine)
    {
        while (AtLineEnd())
            SkipLineEnd(); // blank lines give no record
        if (p >= end)
            return false;
        *startLine = line;
        card->Start();
        for (;;) {
            card->StartField();
            // Only a quote as the field's first byte opens a quoted stretch. The loop then stops
            // at each quote, takes two in a row as one and ends at a single one: "a ""b""" gives a
            // "b".
            if (p < end && *p == '"') {
                p++;
                for (;;) {
                    p = Copy(card, p, end, quotedStops);
                    if (p >= end)
                        break; // an open quote runs to the end
                    // Line breaks are kept byte for byte but counted once: in CR LF the CR is
                    // passed without counting and the LF counts.
                    if (*p != '"') {
                        // a line break inside the quotes belongs to the field
                        if (*p == '\n' || p + 1 >= end || p[1] != '\n')
                            line++;
                        card->Put(*p++);
                        continue;
                    }
                    p++;
                    if (p < end && *p == '"') {
                        card->Put('"');
                        p++;
                        continue;
                    }
                    break;
                }
            }
            // unquoted bytes (also after a closing quote) up to the field's end
            p = Copy(card, p, end, plainStops);
            card->EndField();
            // After a delimiter one more field follows, even an empty one: a,b, at the end of a
            // line or of the data gives three fields.
            if (p < end && static_cast<unsigned char>(*p) == delimiter) {
                p++;
                continue;
            }
            if (p < end)
                SkipLineEnd();
            return true;
        }
    }
};

// format must hold exactly one %s, so messages without a value end in %s and pass an empty string.
void Problem(CsvResult* result, const char* format, const char* what)
{
    snprintf(result->problem, sizeof(result->problem), format, what);
    DiagPrintf("CSV: %s\n", result->problem);
}

// The captions go on the new file before it replaces the old one.
struct CaptionStep
{
    const std::vector<std::string>* names;
    bool written = false;
};

// Runs as a step of the save. Having no names, or a layout that WriteCaptionLayout leaves alone,
// counts as success; written stays false then, and a failed write answers false.
bool WriteCaptionsOnTemporary(const char* tempPath, void* data)
{
    CaptionStep* step = static_cast<CaptionStep*>(data);
    if (step->names->empty())
        return true;
    bool failed = false;
    step->written = WriteCaptionLayout(tempPath, *step->names, &failed);
    return !failed;
}

} // namespace

namespace {

// The bytes of a CSV file to parse: the file's own after a UTF-8 byte-order
// mark, or converted to UTF-8 (then converted is true).
struct CsvBytes
{
    // Points into the file's buffer or into conversion, so it is good only as long as the one it
    // points into stays in place.
    const char* data = nullptr;
    size_t size = 0;
    bool converted = false; // (or a code page was named)
    std::string conversion;
};

// A UTF-8 or UTF-16 mark in the file wins over the encoding the caller named. With neither a mark
// nor a name the bytes are taken as they are.
bool PrepareBytes(const FileToRam& file, const CsvOptions& options, CsvResult* result,
                  CsvBytes* bytes)
{
    const char* data = file.data;
    size_t size = size_t(file.size);
    const char* from = nullptr;
    if (size >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    } else if (size >= 2 &&
               (memcmp(data, "\xFF\xFE", 2) == 0 || memcmp(data, "\xFE\xFF", 2) == 0)) {
        from = data[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
        data += 2;
        size -= 2;
    } else if (options.encoding != nullptr && options.encoding[0] != '\0') {
        from = options.encoding;
    }
    if (from != nullptr) {
        CodePageConverter converter;
        if (!converter.Open(from)) {
            Problem(result, "unknown encoding '%s'", from);
            return false;
        }
        // For UTF-8 by name Open answers true without opening, and the file's bytes are used in
        // place. converted is set all the same, so ReadCsv then keeps no cards in the buffer.
        if (converter.IsOpen()) {
            bytes->conversion.reserve(size * 2);
            converter.Convert(data, size, &bytes->conversion);
            data = bytes->conversion.data();
            size = bytes->conversion.size();
        }
        bytes->converted = true;
    }
    bytes->data = data;
    bytes->size = size;
    return true;
}

// Parses the records: the header's names and the figures go into result,
// each other record to sink.Take(card, parsed, line) in order, parsed the
// first byte not yet parsed (false from it stops with false).
template <class Sink>
bool ParseRecords(const CsvBytes& bytes, const CsvOptions& options, CsvResult* result, Sink& sink)
{
    Parser parser(bytes.data, bytes.size, options.delimiter);
    CardBuilder* card = new (std::nothrow) CardBuilder;
    if (card == nullptr) {
        Problem(result, "no memory for a card%s", "");
        return false;
    }
    bool ok = true;
    bool first = true;
    uint32 line = 0;
    while (parser.Record(card, &line)) {
        // The builder does not end its text itself; ListSink copies used + 1 bytes and counts on
        // this NUL.
        card->text[card->used] = '\0';
        if (first && options.header) {
            first = false;
            size_t start = 0;
            // The last field ends in 0x02 too, so no name is left over after the loop: id 0x02
            // name 0x02 gives id from offset 0 and name from offset 3.
            for (size_t i = 0; i < card->used; i++) {
                if (card->text[i] == 0x02) {
                    result->names.emplace_back(card->text + start, i - start);
                    start = i + 1;
                }
            }
            continue;
        }
        first = false;
        result->records++;
        if (card->fields > result->maxFields)
            result->maxFields = card->fields;
        if (card->used > result->maxCardSize)
            result->maxCardSize = uint32(card->used);
        if (card->full) {
            result->cutRecords++;
            if (result->firstCutLine == 0)
                result->firstCutLine = line;
            DiagPrintf("CSV: the record of line %u is cut to %d bytes\n", unsigned(line),
                       int(kMaxCardScan));
        }
        if (!sink.Take(*card, parser.p, line)) {
            ok = false;
            break;
        }
    }
    delete card;
    return ok;
}

// Cards into a list (or only counted, without one).
struct ListSink
{
    ListHead* list;
    CsvResult* result;
    uint32 keptCards = 0;
    // Cards go back into the file's own buffer behind the parse when they
    // fit (a card is never longer than its record and line end, but for its
    // NUL), so most need no second copy; the list keeps the buffer.
    char* keepAt = nullptr;

    bool Take(const CardBuilder& card, const char* parsed, uint32 line)
    {
        bool appended = true;
        // The NUL lands at keepAt + used and must lie before parsed, or it would overwrite input
        // not yet read. For a first line ab,c the card takes 5 bytes: with LF parsed is 5 and it
        // does not fit, with CR LF parsed is 6 and it does.
        if (list != nullptr && keepAt != nullptr && keepAt + card.used < parsed) {
            memcpy(keepAt, card.text, card.used + 1);
            appended = ListKeepWhileLoading(list, keepAt) != 0;
            keepAt += card.used + 1;
            keptCards += appended ? 1 : 0;
        } else if (list != nullptr) {
            appended = ListInputWhileLoading(list, card.text) != 0;
        }
        if (!appended) {
            DiagPrintf("\nElement konnte nicht erzeugt werden!\n");
            snprintf(result->problem, sizeof(result->problem), "no memory for the card of line %u",
                     unsigned(line));
        }
        return appended;
    }
};

} // namespace

bool ReadCsv(const char* path, const CsvOptions& options, ListHead* list, CsvResult* result)
{
    *result = CsvResult();
    FileToRam file(path != nullptr ? path : "");
    if (file.flag != 1) {
        Problem(result, "cannot read '%s'", path != nullptr ? path : "");
        return false;
    }
    CsvBytes bytes;
    if (!PrepareBytes(file, options, result, &bytes))
        return false;
    ListSink sink{list, result};
    ListStorage::KeptBuffer* kept = nullptr;
    // Converted text is left out because parsed would point into conversion, not into the file's
    // buffer. If no place can be reserved, keepAt stays null and the cards go through
    // ListInputWhileLoading.
    if (list != nullptr && !bytes.converted) {
        kept = list->fStorage->ReserveKeep();
        if (kept != nullptr)
            sink.keepAt = file.data;
    }
    // A record a line, unless quotes hold line breaks: the nodes and cards
    // are taken in one piece, their pages made on several threads.
    if (list != nullptr)
        ListReserveWhileLoading(list, CountByteInPieces(bytes.data, bytes.size, '\n') + 1);
    bool ok = ParseRecords(bytes, options, result, sink);
    // Once a card lies in the file's buffer the list must take that buffer over, also after a
    // failed parse, because the list refers to it. Otherwise the reservation is given back.
    if (kept != nullptr) {
        if (sink.keptCards > 0)
            list->fStorage->Keep(kept, file.ReleaseData());
        else
            list->fStorage->CancelKeep(kept);
    }
    if (list != nullptr && !ListBuildIndexAfterLoading(list) && list->anzahl > 0) {
        Problem(result, "no memory for the index of the cards%s", "");
        ok = false;
    }
    return ok;
}

// Parses the whole file without a list, so ListSink accepts each card without storing it and the
// figures remain. When reading fails, the text is the problem instead.
void CsvPreviewText(const char* path, const CsvOptions& options, char* text, size_t size)
{
    CsvResult result;
    if (!ReadCsv(path, options, nullptr, &result)) {
        BoundedCopy(text, result.problem, size);
        return;
    }
    snprintf(text, size, "Cards:'%ld' Fields:'%ld' max-Cardsize:'%ld'", long(result.records),
             long(result.maxFields), long(result.maxCardSize));
}

// False alone does not mean a failed write: a file that cannot be opened, or an old layout left
// alone, also answers false, but with writeFailed false.
bool WriteCaptionLayout(const char* dataPath, const std::vector<std::string>& names,
                        bool* writeFailed)
{
    if (writeFailed != nullptr)
        *writeFailed = false;
    struct stat st;
    BNode node;
    if (dataPath == nullptr || stat(dataPath, &st) != 0 || node.SetTo(dataPath) != B_OK) {
        UserNotice("\tlosing Fieldnames \n\tof this DBF-File !");
        return false;
    }
    fields old;
    // old starts with an empty id, so a file without a record for cell 0 does not match below and
    // gets the new captions.
    ReadCellLayout(node, 0, &old);
    if (strcmp(old.id, "ID0:") == 0) {
        UserNotice("DBase->using old-presence settings...");
        return false;
    }
    bool written = true;
    for (size_t i = 0; i < names.size() && i < size_t(kMaxCells); i++) {
        fields record;
        // The caption and its NUL go over the spaces: Name takes bytes 0 to 3, the NUL byte 4, and
        // spaces follow up to byte 30. Utf8Prefix allows at most 31 bytes, so the NUL stays within
        // the array.
        memset(record.id, ' ', 31);
        record.id[31] = '\0';
        size_t length = Utf8Prefix(names[i].data(), names[i].size(), 31);
        memcpy(record.id, names[i].data(), length);
        record.id[length] = '\0';
        // Rows are 30 apart and 22 high: for i = 2 the frame is (10, 70, 400, 92).
        record.rect.Set(10, 10 + 30 * float(i), 400, 32 + 30 * float(i));
        if (!WriteCellLayout(node, int32(i), record))
            written = false;
    }
    // the captions of an older layout beyond the new ones go
    const int32 count = int32(names.size() < size_t(kMaxCells) ? names.size() : kMaxCells);
    // Old records go only after all new ones are written. With 25 names, cells 0 to 19 are written
    // and removal starts at 20.
    if (written && !RemoveCellLayoutsFrom(node, count))
        written = false;
    if (!written && writeFailed != nullptr)
        *writeFailed = true;
    return written;
}

namespace {
// A fresh result; false, with the problem, when the paths cannot be imported.
bool StartImport(const char* csvPath, const char* dataPath, CsvImport* result)
{
    *result = CsvImport();
    if (csvPath == nullptr || dataPath == nullptr) {
        BoundedCopy(result->read.problem, "no file given");
        return false;
    }
    const char* name = LeafOf(dataPath);
    if (!IsPlainListName(name)) {
        snprintf(result->read.problem, sizeof(result->read.problem), "'%s' cannot name a list",
                 name);
        return false;
    }
    return true;
}
} // namespace

// True means that result->list holds the cards, even when saving failed; status tells the two
// apart. After false there is no list: one read in part has been deleted here.
bool ImportCsv(const char* csvPath, const char* dataPath, const CsvOptions& options,
               CsvImport* result)
{
    if (!StartImport(csvPath, dataPath, result))
        return false;
    const char* name = LeafOf(dataPath);
    ListHead* list = ListCreate();
    if (list == nullptr) {
        BoundedCopy(result->read.problem, "no memory for a list");
        return false;
    }
    BoundedCopy(list->DFName, name, sizeof(list->DFName));
    // a file read in part is not saved: an old file at dataPath stays whole
    if (!ReadCsv(csvPath, options, list, &result->read)) {
        ListDelAll(list);
        return false;
    }
    list->AnzCells = CountFelder(list);
    list->ismodify = 0;
    list->progress = 0;
    list->treffer = 0;
    result->list = list;
    result->status = kCsvImported;
    result->cards = list->anzahl;
    result->fields = list->AnzCells;
    ListFileProblem problem;
    CaptionStep step{&result->read.names};
    // A CSV with nothing but a header gives no cards and needs the other writer; both get the
    // caption step, so the names are kept there too.
    const bool saved =
        list->anzahl > 0
            ? ListSave(list, dataPath, &problem, WriteCaptionsOnTemporary, &step) == 1
            : SaveEmptyDataFile(dataPath, &problem, WriteCaptionsOnTemporary, &step) == 1;
    if (!saved) {
        result->status = kCsvNotSaved;
        snprintf(result->read.problem, sizeof(result->read.problem),
                 "cannot write the data file '%s': %s", dataPath, problem.text);
        list->ismodify = 1;
        return true;
    }
    result->layoutWritten = step.written;
    return true;
}

namespace {

// Cards written in runs of about a megabyte as they are parsed.
struct RunSink
{
    SafeFileWriter* writer = nullptr;
    std::string run;
    uint32 cards = 0;
    int32 most = 0;
    bool writeFailed = false;

    bool Take(const CardBuilder& card, const char*, uint32)
    {
        run += '\x01';
        run.append(card.text, card.used);
        cards++;
        if (int32(card.fields) > most)
            most = int32(card.fields);
        return run.size() < kSaveRun || Flush();
    }
    bool Flush()
    {
        writeFailed = !writer->Write(run.data(), run.size());
        run.clear();
        return !writeFailed;
    }

    static const size_t kSaveRun = size_t(1) << 20;
};

// Carries what WriteParsedCards needs through the save's single data pointer. The sink outlives
// the callback, so its counts and writeFailed can be read after the save.
struct StraightImport
{
    const CsvBytes* bytes;
    const CsvOptions* options;
    CsvResult* read;
    RunSink sink;
};

bool WriteParsedCards(SafeFileWriter& writer, void* data, bool* noMemory)
{
    StraightImport* import = static_cast<StraightImport*>(data);
    import->sink.writer = &writer;
    // The largest run is just under kSaveRun plus one marker byte and a card of kCardLimit bytes,
    // so appending to it needs no further memory while the file is being written.
    try {
        import->sink.run.reserve(RunSink::kSaveRun + kCardLimit + 2);
    } catch (const std::bad_alloc&) {
        *noMemory = true;
        return false;
    }
    if (!ParseRecords(*import->bytes, *import->options, import->read, import->sink)) {
        *noMemory = !import->sink.writeFailed;
        return false;
    }
    // The last run is usually below the limit and still waits here; without this flush its cards
    // would be missing from the file.
    return import->sink.run.empty() || import->sink.Flush();
}

} // namespace

// Builds no list, unlike ImportCsv: cards go from the parser to the writer in runs. A failed write
// answers true with kCsvNotSaved, input that cannot be read answers false.
bool WriteCsvAsDataFile(const char* csvPath, const char* dataPath, const CsvOptions& options,
                        CsvImport* result)
{
    if (!StartImport(csvPath, dataPath, result))
        return false;
    FileToRam file(csvPath);
    if (file.flag != 1) {
        Problem(&result->read, "cannot read '%s'", csvPath);
        return false;
    }
    CsvBytes bytes;
    if (!PrepareBytes(file, options, &result->read, &bytes))
        return false;
    StraightImport import{&bytes, &options, &result->read, RunSink()};
    // The names are still empty at this point. ParseRecords fills them while the cards are
    // written, so the caption step has to come after the cards in the save.
    CaptionStep step{&result->read.names};
    ListFileProblem problem;
    if (SaveDataFileFrom(dataPath, nullptr, WriteParsedCards, &import, &problem,
                         WriteCaptionsOnTemporary, &step) != 1) {
        // Not parsed whole (no memory): nothing imported, as for a list.
        if (!import.sink.writeFailed && result->read.problem[0] != '\0')
            return false;
        result->status = kCsvNotSaved;
        snprintf(result->read.problem, sizeof(result->read.problem),
                 "cannot write the data file '%s': %s", dataPath, problem.text);
        return true;
    }
    result->status = kCsvImported;
    result->layoutWritten = step.written;
    result->cards = import.sink.cards;
    result->fields = import.sink.most;
    return true;
}

bool ImportCsvToDataFolder(const char* csvPath, const CsvOptions& options, CsvImport* result)
{
    *result = CsvImport();
    char dataPath[B_PATH_NAME_LENGTH];
    const char* leaf = csvPath != nullptr ? LeafOf(csvPath) : "";
    // snprintf returns the length it needed, so a value of the buffer's size or more means that
    // the path was cut and would name another file.
    if (snprintf(dataPath, sizeof(dataPath), "%s_DATA/%s", ProgramFolder(), leaf) >=
        int(sizeof(dataPath))) {
        BoundedCopy(result->read.problem, "path too long");
        return false;
    }
    struct stat st;
    // lstat does not follow links, so even a link to nowhere counts as an existing entry.
    // ImportCsv makes no such check itself.
    if (lstat(dataPath, &st) == 0) {
        result->status = kCsvExists;
        snprintf(result->read.problem, sizeof(result->read.problem), "'%s' is in _DATA already",
                 leaf);
        return false;
    }
    return ImportCsv(csvPath, dataPath, options, result);
}

namespace {

bool PutField(FILE* out, const char* bytes, size_t length, char delimiter, bool alone)
{
    // An empty field alone on its line would give a blank line, which Parser::Record skips;
    // written as "" it is read back as one empty field.
    bool quote = alone && length == 0;
    for (size_t i = 0; i < length && !quote; i++) {
        char c = bytes[i];
        quote = c == delimiter || c == '"' || c == '\r' || c == '\n';
    }
    if (!quote)
        return fwrite(bytes, 1, length, out) == length;
    if (fputc('"', out) == EOF)
        return false;
    size_t start = 0;
    for (size_t i = 0; i < length; i++) {
        if (bytes[i] != '"')
            continue;
        // the quote itself, then once more
        if (fwrite(bytes + start, 1, i + 1 - start, out) != i + 1 - start)
            return false;
        // start stays on the quote, so the next write begins with it and doubles it: a"b goes out
        // as a" and then "b, giving a""b between the outer quotes.
        start = i;
    }
    if (fwrite(bytes + start, 1, length - start, out) != length - start)
        return false;
    return fputc('"', out) != EOF;
}

} // namespace

// Rows are not padded: a card with fewer fields than the widest gives a shorter line. out is left
// open, and after a failure it may hold part of the text.
bool WriteCsv(ListHead* list, const char* dataPath, char delimiter, FILE* out)
{
    if (list == nullptr || out == nullptr)
        return false;
    // as many columns as the widest card (text after its last separator counts)
    size_t columns = 0;
    for (Knot* node = list->first; node != nullptr; node = node->next) {
        const char* text = node->card->text;
        size_t n = 0;
        const char* last = text;
        for (const char* s = text; *s != '\0'; s++) {
            if (*s == 0x02) {
                n++;
                last = s + 1;
            }
        }
        // text after the last separator, or a card without any field, is
        // one more (or the one) column: a header without a column would be a
        // blank line, and the first card would be read as the header
        if (*last != '\0' || n == 0)
            n++;
        if (n > columns)
            columns = n;
    }
    BNode node;
    bool hasNode = dataPath != nullptr && node.SetTo(dataPath) == B_OK;
    bool ok = true;
    for (size_t i = 0; i < columns && ok; i++) {
        // A new record each round, since a missing attribute leaves the record as it was and the
        // caption of the column before would appear again.
        fields record;
        char caption[40];
        if (hasNode && ReadCellLayout(node, int32(i), &record) && record.id[0] != '\0')
            BoundedCopy(caption, record.id);
        else
            snprintf(caption, sizeof(caption), "Field%zu", i + 1);
        if (i > 0)
            ok = fputc(delimiter, out) != EOF;
        ok = ok && PutField(out, caption, strlen(caption), delimiter, columns == 1);
    }
    ok = ok && fputs("\r\n", out) != EOF;
    for (Knot* k = list->first; k != nullptr && ok; k = k->next) {
        const char* text = k->card->text;
        size_t fieldCount = 0;
        for (const char* s = text; *s != '\0'; s++)
            fieldCount += *s == 0x02;
        const char* start = text;
        bool firstField = true;
        for (const char* s = text;; s++) {
            if (*s != 0x02 && *s != '\0')
                continue;
            // A separator ends a field, so the card a 0x02 has one field and no empty second one,
            // while in a 0x02 b the b is written when the NUL is reached.
            if (*s == '\0' && s == start && !firstField)
                break; // nothing after the last separator
            if (*s == '\0' && s == start && fieldCount == 0) {
                ok = PutField(out, start, 0, delimiter, true);
                break;
            }
            if (!firstField)
                ok = ok && fputc(delimiter, out) != EOF;
            // This matters for a card of just 0x02: its one empty field goes out as "" and not as
            // a blank line, which would lose the card when read back.
            bool alone = fieldCount + (*s == '\0' ? 1 : 0) == 1 ||
                         (fieldCount == 1 && *s == 0x02 && s[1] == '\0');
            ok = ok && PutField(out, start, size_t(s - start), delimiter, alone);
            firstField = false;
            if (*s == '\0')
                break;
            start = s + 1;
        }
        ok = ok && fputs("\r\n", out) != EOF;
    }
    return ok;
}
