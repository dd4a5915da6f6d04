// Appending the records of a dBase table to a list as cards: read in
// chunks on one thread, or in pieces read and made into cards on several.

#include "import/xBase.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "import/private/xBasePrivate.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "store/ListOps.h"
#include "store/ListStorage.h"
#include "store/ParallelWork.h"

using namespace xbase_private;

namespace {

// Bytes of records one thread of a group reads and makes cards of at a time.
const uint64 kPieceBytes = uint64(1) << 18;
// Pieces a round of the group has for each of its threads.
const size_t kPiecesPerThread = 4;
// A table is worth more threads only with this many records for each.
const size_t kLeastRecordsPerThread = 8192;

} // namespace

// Pieces of records read and made into cards on the threads of a group.
// The memory is taken on the calling thread before the helpers start:
// helpers that allocated for themselves would each set up an allocator
// arena and contend for the address space with the others' page faults.
struct xBase::CardPieces
{
    struct Card
    {
        uint32 length;
        bool cut;
        uint32 notesEnd; // its diagnostics end there in the piece's notes
    };
    struct Piece
    {
        std::unique_ptr<char[]> records; // the piece's records, then kCopySlack zeros
        char* texts = nullptr;           // each card with its NUL, handed to the list
        size_t textsUsed = 0;
        size_t textsRoom = 0;
        std::vector<Card> cards;
        std::vector<char> card; // the card being made
        std::string scratch;
        // A converter of the piece's own when the table's cannot be shared.
        std::unique_ptr<CodePageConverter> converter;
        std::string notes;
        uint64 read = 0;      // whole records read
        bool failed = false;  // more memory was needed and there was none
        bool damaged = false; // the record after the cards is not a record
    };
    std::vector<Piece> pieces;
    uint64 recordsPerPiece = 1;
    size_t cardBytes = 0; // about as long as a card is

    ~CardPieces()
    {
        for (Piece& piece : pieces)
            free(piece.texts);
    }

    bool Prepare(size_t count, uint64 recordLength, size_t bytesPerCard,
                 const CodePageConverter& table)
    {
        recordsPerPiece = kPieceBytes / recordLength > 0 ? kPieceBytes / recordLength : 1;
        cardBytes = bytesPerCard;
        try {
            pieces.resize(count);
            for (Piece& piece : pieces) {
                // not cleared: its pages are made on the thread that reads into it
                piece.records.reset(new char[size_t(recordsPerPiece * recordLength) + kCopySlack]);
                piece.cards.reserve(size_t(recordsPerPiece));
                piece.card.resize(kCardLimit + 1 + kCopySlack);
                piece.scratch.reserve(kCardLimit);
                if (!table.Shareable()) {
                    piece.converter = std::make_unique<CodePageConverter>();
                    if (!piece.converter->Open(table.Name()))
                        return false;
                }
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

bool xBase::AppendRecordsInParallel(ListHead* list, uint64 first, uint64 count, WorkGroup& group,
                                    CardPieces& pieces)
{
    const uint64 recordLength = RecordLength();
    const uint64 per = pieces.recordsPerPiece;
    const size_t used = size_t((count + per - 1) / per);
    for (size_t p = 0; p < used; p++) {
        CardPieces::Piece& piece = pieces.pieces[p];
        piece.textsRoom = size_t(per) * pieces.cardBytes;
        piece.texts = static_cast<char*>(malloc(piece.textsRoom));
        if (piece.texts == nullptr) {
            Refuse("no memory for the cards of record %llu", (unsigned long long)first);
            return false;
        }
        piece.textsUsed = 0;
        piece.cards.clear();
        piece.read = 0;
        piece.failed = false;
        piece.damaged = false;
        piece.notes.clear();
    }
    const int fd = fileno(fFile);
    const uint64 headerLength = HeaderLength();
    auto make = [&](size_t begin, size_t end) {
        CardPieces::Piece& piece = pieces.pieces[begin / per];
        const size_t want = size_t((end - begin) * recordLength);
        const off_t at = off_t(headerLength + (first - 1 + begin) * recordLength);
        // a failed or short read leaves the records after it unread
        const ssize_t got = ReadAllAt(fd, piece.records.get(), want, at);
        piece.read = got > 0 ? uint64(got) / recordLength : 0;
        memset(piece.records.get() + piece.read * recordLength, 0, kCopySlack);
        for (uint64 k = 0; k < piece.read; k++) {
            const char flag = piece.records[size_t(k * recordLength)];
            if (flag != ' ' && flag != '*') {
                piece.read = k;
                piece.damaged = true;
                return;
            }
            bool cut = false;
            CodePageConverter& converter =
                piece.converter != nullptr ? *piece.converter : fConverter;
            const size_t length =
                MakeCard(piece.records.get() + k * recordLength, fFieldLengths, true,
                         piece.card.data(), &piece.scratch, &cut, converter, &piece.notes);
            if (piece.textsRoom - piece.textsUsed < length + 1) {
                // longer than its record (a code page, a number): more room
                const size_t room = 2 * piece.textsRoom + length + 1;
                char* more = static_cast<char*>(realloc(piece.texts, room));
                if (more == nullptr) {
                    piece.failed = true;
                    return;
                }
                piece.texts = more;
                piece.textsRoom = room;
            }
            memcpy(piece.texts + piece.textsUsed, piece.card.data(), length + 1);
            piece.textsUsed += length + 1;
            piece.cards.push_back({uint32(length), cut, uint32(piece.notes.size())});
        }
    };
    group.Run(0, size_t(count), size_t(per), make);
    // The cards join the list in record order, as one thread would add them;
    // they keep their texts in the pieces' buffers.
    uint64 n = first;
    for (size_t p = 0; p < used; p++) {
        CardPieces::Piece& piece = pieces.pieces[p];
        if (piece.failed) {
            Refuse("no memory for the cards of record %llu", (unsigned long long)n);
            return false;
        }
        ListStorage::KeptBuffer* record = list->fStorage->ReserveKeep();
        const uint32 before = list->anzahl;
        bool appended = true;
        char* text = piece.texts;
        size_t noted = 0;
        for (const CardPieces::Card& card : piece.cards) {
            if (card.notesEnd > noted) {
                DiagWrite(piece.notes.data() + noted, card.notesEnd - noted);
                noted = card.notesEnd;
            }
            if (card.cut) {
                fCutRecords++;
                DiagPrintf("xBase: record %llu cut to %zu bytes\n", (unsigned long long)n,
                           kCardLimit);
            }
            appended = record != nullptr ? ListKeepWhileLoading(list, text) != 0
                                         : ListInputWhileLoading(list, text, card.length) != 0;
            if (!appended) {
                DiagPrintf("\nElement konnte nicht erzeugt werden!\n");
                Refuse("no memory for the card of record %llu", (unsigned long long)n);
                break;
            }
            text += card.length + 1;
            n++;
        }
        if (record != nullptr && list->anzahl != before) {
            list->fStorage->Keep(record, piece.texts);
            piece.texts = nullptr;
        } else {
            if (record != nullptr)
                list->fStorage->CancelKeep(record);
            free(piece.texts);
            piece.texts = nullptr;
        }
        if (!appended)
            return false;
        if (piece.damaged) {
            CheckFlag(piece.records.get() + piece.read * recordLength, n);
            return false;
        }
        if (piece.read < (p + 1 < used ? per : count - p * per)) {
            Refuse("record %llu cannot be read", (unsigned long long)n);
            return false;
        }
    }
    return true;
}

int32 xBase::Daten4DV(ListHead* list, unsigned long first, unsigned long last)
{
    if (list == nullptr) {
        DiagPrintf(" NO LIST !!\n");
        return 0;
    }
    fCutRecords = 0;
    if (!fSound || fFile == nullptr) {
        DiagPrintf("xBase: no records read: %s\n", fProblem);
        return 0;
    }
    if (first < 1)
        first = 1;
    const uint64 headerLength = HeaderLength();
    const uint64 recordLength = RecordLength();
    uint64 end = zaehleSaetze();
    if (uint64(last) < end)
        end = last;
    const uint64 held = (uint64(fSize) - headerLength) / recordLength;
    if (held < end) {
        DiagPrintf("xBase: the file holds %llu complete records, not %llu: the rest is cut\n",
                   (unsigned long long)held, (unsigned long long)end);
        end = held;
    }
    DiagPrintf(" %s \n", list->DFName);
    // A table read only in part is a failure: its cards are not all there.
    bool whole = true;
    // A card is its record's flag and shown fields, a separator each and its
    // NUL, unless a code page, a number or a memo makes it longer.
    uint64 perCard = 2;
    for (int32 i = 0; i < fFieldCount; i++)
        perCard += fFields[i].hidden ? 0 : uint64(fFieldLengths[i]) + 1;
    if (perCard > kCardLimit + 1)
        perCard = kCardLimit + 1;
    const uint64 records = first <= end ? end - first + 1 : 0;
    const uint32 threads = records > 0 ? WorkThreads(size_t(records), kLeastRecordsPerThread) : 1;
    if (threads > 1) {
        // Pieces of records are read and made into cards on all threads;
        // the cards keep their texts where they were made.
        WorkGroup group(threads);
        CardPieces pieces;
        ListReserveWhileLoading(list, size_t(records));
        if (!pieces.Prepare(group.Threads() * kPiecesPerThread, recordLength, size_t(perCard),
                            fConverter)) {
            Refuse("no memory for the records of %u threads", unsigned(group.Threads()));
            whole = false;
        }
        const uint64 round = pieces.recordsPerPiece * pieces.pieces.size();
        for (uint64 n = first; whole && n <= end; n += round) {
            const uint64 count = end - n + 1 < round ? end - n + 1 : round;
            whole = AppendRecordsInParallel(list, n, count, group, pieces);
        }
    } else if (records > 0 && fRecord == nullptr) {
        // Records are read many at a time. At least one whole record lies in
        // the file: the buffer is bounded by it.
        fChunk = (uint64(1) << 18) / recordLength;
        if (fChunk == 0)
            fChunk = 1;
        if (fChunk > records)
            fChunk = records;
        const size_t bytes = size_t(fChunk * recordLength);
        fRecord = static_cast<char*>(malloc(bytes + kCopySlack));
        if (fRecord != nullptr)
            memset(fRecord + bytes, 0, kCopySlack);
        if (fRecord == nullptr) {
            Refuse("no memory for a record of %llu bytes", (unsigned long long)recordLength);
            whole = false;
        }
    }
    if (threads == 1 && whole && records > 0) {
        // the usual text comes in one piece
        ListReserveWhileLoading(list, size_t(records), size_t(records * perCard));
        if (fseeko(fFile, off_t(headerLength + (first - 1) * recordLength), SEEK_SET) != 0) {
            Refuse("cannot seek to record %lu", first);
            whole = false;
        }
    }
    for (uint64 n = first; threads == 1 && whole && n <= end;) {
        const uint64 want = end - n + 1 < fChunk ? end - n + 1 : fChunk;
        const uint64 got = fread(fRecord, size_t(recordLength), size_t(want), fFile);
        for (uint64 k = 0; k < got; k++, n++) {
            char* record = fRecord + k * recordLength;
            if (!CheckFlag(record, n)) {
                whole = false;
                break;
            }
            const uint32 cutBefore = fCutRecords;
            char* card = RecordToCard(record, fFieldLengths, true);
            if (fCutRecords != cutBefore)
                DiagPrintf("xBase: record %llu cut to %zu bytes\n", (unsigned long long)n,
                           kCardLimit);
            if (!ListInputWhileLoading(list, card, fCardLength)) {
                DiagPrintf("\nElement konnte nicht erzeugt werden!\n");
                Refuse("no memory for the card of record %llu", (unsigned long long)n);
                whole = false;
                break;
            }
        }
        if (whole && got < want) {
            Refuse("record %llu cannot be read", (unsigned long long)n);
            whole = false;
        }
    }
    if (!ListBuildIndexAfterLoading(list) && list->anzahl > 0) {
        Refuse("no memory for the index of the cards");
        whole = false;
    }
    return whole ? 1 : 0;
}
