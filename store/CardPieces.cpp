/*
 * Cuts a file buffer into cards in place while several threads read it. Start prepares one Piece
 * per part of the file and one CardMaker per thread, Read scans each stretch and turns marks into
 * terminators, and Finish joins the counts across the seams or has Undo put the marks back. Give
 * may follow only a Finish that answered true, and it hands the cards to the list. Threads share
 * no counters during the scan, since each result stays in its Piece until Finish.
 */
#include "store/CardPieces.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "store/FileToRam.h"
#include "store/private/ByteBlocks.h"

namespace {

const char kSeparator = 2;
// Cards per thread worth filling the index on.
const size_t kIndexCardsPerThread = 65536;

int32 Larger(int32 a, int32 b)
{
    return a > b ? a : b;
}

} // namespace

bool CardPieces::SettingsAllow()
{
    const unsigned char mark = FileToRam::send;
    const unsigned char fieldEnd = FileToRam::fend;
    return mark < 128 && mark != 0 && mark != 2 && (fieldEnd == 2 || fieldEnd >= 128);
}

void CardPieces::Start(void* data, size_t size, size_t pieces, uint32 threads)
{
    CardPieces* self = static_cast<CardPieces*>(data);
    // Stays false if the allocation below fails. Read then leaves the buffer alone and Finish
    // answers false, so the load goes on with the scanner.
    self->fStarted = false;
    self->fPieces.clear();
    self->fMakers.clear();
    self->fMark = static_cast<char>(FileToRam::send);
#if defined(__x86_64__) || defined(__i386__)
    self->fCountInstruction = __builtin_cpu_supports("popcnt");
#endif
    // The byte 0 inside a card ends its text early (or is dropped): the
    // scanner's. So is the byte to drop, unless it is the mark (which ends
    // the card before it is seen).
    const unsigned char drop = FileToRam::dnicht;
    // 0 stands for no byte to drop. That needs no extra case in the scan, because a byte 0 stops
    // it anyway.
    self->fDrop = drop < 128 && drop != FileToRam::send ? static_cast<char>(drop) : 0;
    try {
        self->fPieces.resize(pieces);
        self->fMakers.reserve(threads);
        for (uint32 i = 0; i < threads; i++)
            self->fMakers.push_back(std::make_unique<CardMaker>(size / threads / 64));
    } catch (const std::bad_alloc&) {
        self->fPieces.clear();
        self->fMakers.clear();
        return;
    }
    self->fStarted = true;
}

void CardPieces::Read(void* data, const ReadStretch& stretch)
{
    CardPieces* self = static_cast<CardPieces*>(data);
    if (!self->fStarted)
        return;
    // Marks and separator counts carry over from stretch to stretch, so the stretches of one piece
    // must come one after another in file order.
    Piece& piece = self->fPieces[stretch.piece];
    if (!piece.plain)
        return;
    CardMaker& maker = *self->fMakers[stretch.thread];
    char* buffer = stretch.buffer;
    // lastMark is still -1 here, which acts as a mark just before the file: with the first real
    // mark at 10, Close gets 10 + 1 - 1 = 10 bytes.
    if (stretch.begin == 0 && stretch.size > 0 && buffer[0] != self->fMark) {
        // A file that does not begin with a mark begins with a card.
        piece.hasMark = true;
        if (!maker.Add(piece.run, buffer)) {
            piece.plain = false;
            return;
        }
    }
    if (self->fCountInstruction)
        self->ScanCounting(piece, maker, buffer, stretch.size, stretch.begin, stretch.end);
    else
        self->ScanAny(piece, maker, buffer, stretch.size, stretch.begin, stretch.end);
}

// The card that began after piece.lastMark ends at the mark at offset mark.
bool CardPieces::Close(Piece& piece, CardMaker& maker, char* data, size_t size, long long mark)
{
    if (piece.hasMark) {
        if (mark - piece.lastMark - 1 >= kMaxCardScan)
            return piece.plain = false;
        piece.most = Larger(piece.most, piece.separators);
    } else {
        // The first mark of a piece ends a card that began in an earlier piece. Its start is
        // unknown here, so the position and the separators before it are kept for Finish to check.
        piece.hasMark = true;
        piece.firstMark = mark;
        piece.headSeparators = piece.separators;
    }
    if (static_cast<size_t>(mark) + 1 < size) {
        if (!maker.Add(piece.run, data + mark + 1))
            return piece.plain = false;
    } else {
        // No card follows a mark at the very end of the file, so Undo could not find this mark
        // through a card and needs the flag.
        piece.lastByteMark = true;
    }
    // Overwritten only after Add succeeded. Otherwise a mark would be gone with no card to lead
    // Undo back to it.
    data[mark] = '\0';
    piece.lastMark = mark;
    piece.separators = 0;
    return true;
}

void CardPieces::ScanAny(Piece& piece, CardMaker& maker, char* data, size_t size, size_t begin,
                         size_t end)
{
    Scan(piece, maker, data, size, begin, end);
}

#if defined(__x86_64__) || defined(__i386__)
// Scan is inlined into both callers, so this copy alone is compiled with the bit count instruction
// and must run only after the processor check in Start.
__attribute__((target("popcnt")))
#endif
void CardPieces::ScanCounting(Piece& piece, CardMaker& maker, char* data, size_t size,
                              size_t begin, size_t end)
{
    Scan(piece, maker, data, size, begin, end);
}

__attribute__((always_inline)) inline void
CardPieces::Scan(Piece& piece, CardMaker& maker, char* data, size_t size, size_t begin, size_t end)
{
    size_t i = begin;
#if defined(__SSE2__)
    const __m128i marks = _mm_set1_epi8(fMark);
    const __m128i separators = _mm_set1_epi8(kSeparator);
    const __m128i zero = _mm_setzero_si128();
    const __m128i drops = _mm_set1_epi8(fDrop);
    const bool hasDrop = fDrop != 0;
    for (; end - i >= 64; i += 64) {
        __m128i v[4];
        for (int k = 0; k < 4; k++)
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i) + k);
        // A byte 0 is the least of the bytes.
        const __m128i least = _mm_min_epu8(_mm_min_epu8(v[0], v[1]), _mm_min_epu8(v[2], v[3]));
        int stops = _mm_movemask_epi8(_mm_cmpeq_epi8(least, zero));
        if (hasDrop) {
            for (int k = 0; k < 4; k++)
                stops |= _mm_movemask_epi8(_mm_cmpeq_epi8(v[k], drops));
        }
        if (stops != 0) {
            piece.plain = false;
            return;
        }
        // Both masks come from the loaded copy, so the zeros Close writes into the buffer do not
        // disturb the rest of the block.
        uint64_t atMark = Equal64(v, marks);
        uint64_t atSeparator = Equal64(v, separators);
        while (atMark != 0) {
            const int bit = __builtin_ctzll(atMark);
            // Splits the separators at the mark: with separators at bits 2 and 9 and a mark at 5,
            // below is 0x1f, so bit 2 counts for the card ending here and bit 9 stays for the
            // next.
            const uint64_t below = (uint64_t(1) << bit) - 1;
            piece.separators += __builtin_popcountll(atSeparator & below);
            atSeparator &= ~below;
            if (!Close(piece, maker, data, size, static_cast<long long>(i) + bit))
                return;
            atMark &= atMark - 1;
        }
        piece.separators += __builtin_popcountll(atSeparator);
    }
#endif
    // Takes the last bytes of a stretch, fewer than 64, or all of it without SSE2.
    for (; i < end; i++) {
        const char c = data[i];
        if (c == fMark) {
            if (!Close(piece, maker, data, size, static_cast<long long>(i)))
                return;
        } else if (c == kSeparator) {
            piece.separators++;
        } else if (c == '\0' || c == fDrop) {
            piece.plain = false;
            return;
        }
    }
}

void CardPieces::Undo(char* data, size_t size)
{
    // Every card made but the one at the very start follows a mark made 0.
    for (Piece& piece : fPieces) {
        for (const CardRun::Segment& segment : piece.run.segments) {
            for (size_t k = 0; k < segment.count; k++) {
                char* text = segment.entries[k].node.card->text;
                // A card at the start of the buffer has no mark before it, and text[-1] would lie
                // outside.
                if (text != data)
                    text[-1] = fMark;
            }
        }
        if (piece.lastByteMark)
            data[size - 1] = fMark;
    }
    fPieces.clear();
    fMakers.clear();
}

bool CardPieces::Finish(char* data, size_t size, bool use)
{
    if (!fStarted)
        return false;
    fStarted = false;
    // The cards that cross the seams between pieces, and the longest count
    // of fields.
    bool plain = use && size > 0;
    bool open = false;
    long long openMark = 0;
    int32 openSeparators = 0;
    int32 most = 0;
    size_t cards = 0;
    for (const Piece& piece : fPieces) {
        if (!plain)
            break;
        plain = piece.plain;
        most = Larger(most, piece.most);
        cards += piece.run.count;
        // Example: a last mark at 900 with 2 separators after it, a piece without marks holding 5,
        // then a first mark at 3000 with 1 before it make a card of 2099 bytes and 8 separators.
        if (piece.hasMark) {
            if (open) {
                if (piece.firstMark - openMark - 1 >= kMaxCardScan)
                    plain = false;
                most = Larger(most, openSeparators + piece.headSeparators);
            }
            open = true;
            openMark = piece.lastMark;
            openSeparators = piece.separators;
        } else {
            openSeparators += piece.separators;
        }
    }
    if (plain && open) {
        // The last card ends with the file. If the final byte is a mark, the length is size -
        // (size - 1) - 1 = 0.
        if (static_cast<long long>(size) - openMark - 1 >= kMaxCardScan)
            plain = false;
        most = Larger(most, openSeparators);
    }
    // A file without cards goes the scanner's way, with its messages.
    if (!plain || cards == 0) {
        Undo(data, size);
        return false;
    }
    fData = data;
    fMost = most;
    fCards = cards;
    return true;
}

bool CardPieces::Give(ListHead* list, int32* fields)
{
    *fields = fMost;
    // Must precede the clearing of fMakers below, as the list goes on using the nodes made there.
    for (std::unique_ptr<CardMaker>& maker : fMakers)
        list->fStorage->Adopt(*maker);
    std::vector<CardRun> runs;
    runs.reserve(fPieces.size());
    std::vector<size_t> offsets;
    offsets.reserve(fPieces.size());
    size_t at = list->anzahl;
    for (Piece& piece : fPieces) {
        // Runs of 3, 0 and 2 cards in an empty list start at 0, 3 and 3, so each run fills its own
        // slots and the threads need no lock.
        offsets.push_back(at);
        at += piece.run.count;
        runs.push_back(std::move(piece.run));
    }
    const bool wasEmpty = list->anzahl == 0;
    ListLinkRuns(list, runs.data(), runs.size());
    fPieces.clear();
    fMakers.clear();
    // The index made below has room for the new cards only, so a list that already held some gets
    // it built from the whole list.
    if (!wasEmpty)
        return ListBuildIndexAfterLoading(list);
    free(list->index);
    // Cleared before the allocation, so that a failure leaves the list without an index and not
    // with a freed one.
    list->index = nullptr;
    Knot** index = static_cast<Knot**>(AllocateLarge(fCards * sizeof(Knot*)));
    if (index == nullptr)
        return false;
    WorkGroup group(WorkThreads(fCards, kIndexCardsPerThread));
    auto fill = [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; r++) {
            Knot** to = index + offsets[r];
            for (const CardRun::Segment& segment : runs[r].segments) {
                for (size_t k = 0; k < segment.count; k++)
                    *to++ = &segment.entries[k].node;
            }
        }
    };
    group.Run(0, runs.size(), 1, fill);
    list->index = index;
    return true;
}
