/*
 * Holds a text as bytes plus a sorted array of line starts, both in a growable Array that moves
 * large blocks into mappings. The text is in one of two states: with fSource set, the bytes stay
 * with the line source and only the starts are held here; otherwise fBytes has them, with a
 * closing '\0'. SetLines enters the first state, and Own() leaves it by copying, which Data() and
 * Replace() bring about when needed. Offsets are int32_t and count one line feed after each source
 * line. Methods that need memory report a shortage by returning false.
 */
#include "platform/interface/private/TextBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace textbuffer {

namespace {
// Blocks this large are pages of their own: they grow by moving page tables
// rather than bytes, and go back to the system whole.
const size_t kMapFrom = size_t(1) << 20;

// Rounds up to whole pages: with pages of 4096 bytes, 1048577 becomes 1052672, which is 257 pages.
size_t Pages(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// For a mapped block, bytes must be the full mapped length, or part of it would stay behind.
void Release(void* block, size_t bytes, bool mapped)
{
    if (block == nullptr)
        return;
    if (!mapped) {
        free(block);
        return;
    }
    // Unmapping many pages takes a while: another thread does it.
    if (bytes >= (size_t(4) << 20)) {
        // The thread constructor throws when no thread can be had. The destructor of Array comes
        // through here, so the exception is swallowed and the block unmapped on this thread.
        try {
            std::thread([block, bytes] { munmap(block, bytes); }).detach();
            return;
        } catch (...) {
        }
    }
    munmap(block, bytes);
}
} // namespace

template <typename T> Array<T>::~Array()
{
    Release(fData, fCapacity * sizeof(T), fMapped);
}

// Moves the contents between malloc and mapped blocks as the new size asks. On failure the old
// block, size and capacity stay as they were, which Reserve and Trim rely on. On success the data
// may lie elsewhere, so earlier pointers into it are void.
template <typename T> bool Array<T>::Reallocate(size_t capacity)
{
    static_assert(std::is_trivially_copyable_v<T>);
    // Staying below half the range keeps the multiplication, and the rounding in Pages, from
    // overflowing.
    if (capacity > std::numeric_limits<size_t>::max() / sizeof(T) / 2)
        return false;
    size_t bytes = capacity * sizeof(T);
    size_t oldBytes = fCapacity * sizeof(T);
    bool mapped = bytes >= kMapFrom;
    void* block = nullptr;
    if (mapped) {
        bytes = Pages(bytes);
        block = fMapped ? mremap(fData, oldBytes, bytes, MREMAP_MAYMOVE)
                        : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                               -1, 0);
        if (block == MAP_FAILED)
            return false;
        // Coming from malloc the block was smaller than kMapFrom, so this way only grows and all
        // fSize elements fit.
        if (!fMapped) {
            if (fSize > 0)
                memcpy(block, fData, fSize * sizeof(T));
            free(fData);
        }
    } else if (fMapped) {
        block = malloc(bytes);
        if (block == nullptr)
            return false;
        memcpy(block, fData, std::min(fSize, capacity) * sizeof(T));
        Release(fData, oldBytes, true);
    } else {
        block = realloc(fData, bytes);
        if (block == nullptr)
            return false;
    }
    fData = static_cast<T*>(block);
    // Taken from the rounded bytes, so the rest of the last page is used. For char and int32_t it
    // multiplies back to the exact mapped length that Release and mremap need.
    fCapacity = bytes / sizeof(T);
    fMapped = mapped;
    fSize = std::min(fSize, fCapacity);
    return true;
}

template <typename T> bool Array<T>::Reserve(size_t n)
{
    if (n <= fCapacity)
        return true;
    // Half again what is held (a quarter past 16 MB): few moves, little
    // unused.
    size_t step = fCapacity * sizeof(T) > (size_t(16) << 20) ? fCapacity / 4 : fCapacity / 2;
    // A full array of 1000 asked for 1001 gets 1500, an empty one asked for 1 gets 64, and a
    // larger n is taken as it is.
    if (Reallocate(std::max({n, fCapacity + step, size_t(64)})))
        return true;
    // When memory is too short for the spare room, exactly n may still fit.
    return Reallocate(n);
}

// values must not point into this array, since Reserve may move the block before the copy.
template <typename T> bool Array<T>::Append(const T* values, size_t n)
{
    if (n == 0)
        return true;
    if (!Reserve(fSize + n))
        return false;
    memcpy(fData + fSize, values, n * sizeof(T));
    fSize += n;
    return true;
}

// Puts n values in place of the elements from first up to, not including, last; needs first <=
// last <= fSize and values from outside the array. With 10 elements, replacing 2 to 5 by one value
// moves the 5 behind down to 3 and leaves 8. The tail moves first, or a longer replacement would
// overwrite it.
template <typename T> bool Array<T>::Replace(size_t first, size_t last, const T* values, size_t n)
{
    size_t removed = last - first;
    if (n > removed && !Reserve(fSize + (n - removed)))
        return false;
    if (n != removed && last < fSize)
        memmove(fData + first + n, fData + last, (fSize - last) * sizeof(T));
    if (n > 0)
        memcpy(fData + first, values, n * sizeof(T));
    fSize = fSize - removed + n;
    return true;
}

template <typename T> void Array<T>::Free()
{
    Release(fData, fCapacity * sizeof(T), fMapped);
    fData = nullptr;
    fSize = fCapacity = 0;
    fMapped = false;
}

// Shrinks only when at most a quarter is used, and leaves half again as spare: 2000 held in 10000
// become 3000. The gap between the two keeps small edits from moving the block back and forth. The
// result can be ignored, as a failed move keeps the larger block.
template <typename T> void Array<T>::Trim()
{
    if (fCapacity < 4096 || fSize > fCapacity / 4)
        return;
    Reallocate(std::max(fSize + fSize / 2, size_t(64)));
}

// The members are defined in this file, so another element type needs its own line here.
template class Array<char>;
template class Array<int32_t>;

} // namespace textbuffer

// Gives 1 for a broken or cut-off sequence, so a caller stepping through bad bytes still moves on;
// 0 comes back only when n is not positive.
int32_t Utf8CharLength(const unsigned char* s, int32_t n)
{
    if (n <= 0)
        return 0;
    unsigned char c = s[0];
    if (c < 0x80)
        return 1;
    // 0x80 to 0xC1 and everything from 0xF5 cannot begin a valid sequence and leave extra at 0.
    int32_t extra = c >= 0xC2 && c <= 0xDF   ? 1
                    : c >= 0xE0 && c <= 0xEF ? 2
                    : c >= 0xF0 && c <= 0xF4 ? 3
                                             : 0;
    if (extra == 0 || extra >= n)
        return 1;
    // The lead byte gives the top bits, each further byte six more: E2 82 AC goes 0x2, 0x82,
    // 0x20AC, and the length is 3.
    uint32_t code = extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    for (int32_t k = 1; k <= extra; k++) {
        if ((s[k] & 0xC0) != 0x80)
            return 1;
        code = (code << 6) | (s[k] & 0x3F);
    }
    // Refuses overlong forms, values past 0x10FFFF, surrogates, and also 0xF700 to 0xF7FF; their
    // bytes then count one by one.
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF) || (code >= 0xF700 && code <= 0xF7FF))
        return 1;
    return extra + 1;
}

TextBuffer::TextBuffer()
{
    Clear();
}

void TextBuffer::Clear()
{
    fSource = nullptr;
    fBytes.Free();
    fStarts.Free();
    // The start at 0 gives even an empty text its one line.
    fStarts.Push(0);
}

// Although const, this ends the source state by copying all lines; LineData, ByteAt and CopyOut do
// without that. When the copy fails the result is "".
const char* TextBuffer::Data() const
{
    if (fSource != nullptr && !const_cast<TextBuffer*>(this)->Own())
        return "";
    return fBytes.Size() ? fBytes.Data() : "";
}

// Keeps only the pointer, so source has to live, with its lines unchanged, until Own() or Clear()
// lets go of it. A null source or no lines gives an empty text and true.
bool TextBuffer::SetLines(const BTextLines* source, int32_t count)
{
    Clear();
    if (source == nullptr || count <= 0)
        return true;
    // Room for all starts and the final one is found here, which is why the pushes in the loop go
    // unchecked.
    if (!fStarts.Reserve(size_t(count) + 1)) {
        Clear();
        return false;
    }
    fStarts.Truncate(0);
    int64_t at = 0;
    bool feeds = false;
    for (int32_t line = 0; line < count; line++) {
        int32_t length = 0;
        const char* bytes = source->LineBytes(line, &length);
        if (bytes == nullptr || length < 0)
            length = 0;
        if (!feeds && length > 0 && memchr(bytes, '\n', size_t(length)) != nullptr)
            feeds = true;
        fStarts.Push(int32_t(at));
        at += int64_t(length) + 1;
        // at has 64 bits, so the sum is tested before it is narrowed. The limit leaves room for a
        // closing '\0'.
        if (at > int64_t(std::numeric_limits<int32_t>::max()) - 1) {
            Clear();
            return false;
        }
    }
    // One more start for the empty line after the last feed: "ab" and "c" give 0, 3, 5. It also
    // marks where the last source line ends.
    fStarts.Push(int32_t(at));
    fSource = source;
    // A line feed inside a line makes lines of its own: the text's own lines
    // then come from a copy.
    if (feeds) {
        // Own() reads the line lengths from fStarts, so the copy has to be made before the starts
        // are rebuilt. A single line "a\nb" goes from 0, 4 to 0, 2, 4.
        if (!Own()) {
            Clear();
            return false;
        }
        fStarts.Free();
        fStarts.Push(0);
        const char* data = fBytes.Data();
        for (int32_t i = 0; i < int32_t(at); i++)
            if (data[i] == '\n' && !fStarts.Push(i + 1)) {
                Clear();
                return false;
            }
    }
    return true;
}

bool TextBuffer::Own()
{
    if (fSource == nullptr)
        return true;
    int32_t size = Length();
    textbuffer::Array<char> bytes;
    // With all the room reserved, the appends and pushes below cannot fail. The block is built
    // aside, so a failure here leaves the text with its source.
    if (!bytes.Reserve(size_t(size) + 1))
        return false;
    int32_t lines = int32_t(fStarts.Size()) - 1;
    for (int32_t line = 0; line < lines; line++) {
        int32_t length = 0;
        const char* from = fSource->LineBytes(line, &length);
        int32_t want = fStarts[size_t(line) + 1] - fStarts[size_t(line)] - 1;
        // The lines must be what they were; a shorter one is filled up.
        length = from == nullptr ? 0 : std::clamp(length, int32_t(0), want);
        bytes.Append(from, size_t(length));
        for (int32_t k = length; k < want; k++)
            bytes.Push(' ');
        bytes.Push('\n');
    }
    bytes.Push('\0');
    fBytes.Swap(bytes);
    fSource = nullptr;
    return true;
}

// The line is not closed by '\0' at its end; its length is LineEnd less LineStart. Out of range
// lines are pulled to the nearest one.
const char* TextBuffer::LineData(int32_t line) const
{
    line = std::clamp(line, int32_t(0), CountLines() - 1);
    if (fSource == nullptr)
        return Data() + LineStart(line);
    // The empty line after the last feed does not exist in the source.
    if (line + 1 >= CountLines())
        return "";
    int32_t length = 0;
    const char* bytes = fSource->LineBytes(line, &length);
    return bytes != nullptr ? bytes : "";
}

char TextBuffer::ByteAt(int32_t offset) const
{
    if (offset < 0 || offset >= Length())
        return '\0';
    if (fSource == nullptr)
        return fBytes.Data()[offset];
    int32_t line = LineAt(offset);
    // The source's lines come without feeds, so the feed is supplied here.
    if (offset == LineEnd(line))
        return '\n';
    return LineData(line)[offset - LineStart(line)];
}

// Appends to out without clearing it. With lines "ab" and "c" (starts 0, 3, 5), 1 to 4 takes "b",
// adds the feed because 4 lies past the line's end at 2, then takes "c".
void TextBuffer::CopyOut(int32_t from, int32_t to, std::string* out) const
{
    from = std::clamp(from, int32_t(0), Length());
    to = std::clamp(to, from, Length());
    if (fSource == nullptr) {
        out->append(Data() + from, size_t(to - from));
        return;
    }
    for (int32_t line = LineAt(from); from < to; line++) {
        int32_t start = LineStart(line), end = LineEnd(line);
        int32_t upTo = std::min(to, end);
        if (from < upTo)
            out->append(LineData(line) + (from - start), size_t(upTo - from));
        if (to > end)
            out->push_back('\n');
        from = end + 1;
    }
}

bool TextBuffer::Replace(int32_t from, int32_t to, const char* bytes, int32_t length)
{
    if (fSource != nullptr) {
        // A new text altogether needs no copy of the old one.
        if (from <= 0 && to >= Length())
            Clear();
        else if (!Own())
            return false;
    }
    // Read only now, as Clear() above may have made it 0; the clamps then bring from and to along.
    int32_t size = Length();
    from = std::clamp(from, int32_t(0), size);
    to = std::clamp(to, from, size);
    if (bytes == nullptr || length < 0)
        length = 0;
    if (int64_t(size) - (to - from) + length > int64_t(std::numeric_limits<int32_t>::max()) - 1)
        return false;
    if (from == 0 && to == size && length == 0) {
        Clear();
        return true;
    }
    // Bytes from this text itself may move while it grows: a copy goes in.
    if (length > 0 && size > 0 && bytes >= fBytes.Data() && bytes < fBytes.Data() + size) {
        textbuffer::Array<char> copy;
        if (!copy.Append(bytes, size_t(length)))
            return false;
        // Goes in once at most, as the copy lies outside fBytes.
        return Replace(from, to, copy.Data(), length);
    }
    int32_t delta = length - (to - from);

    // The line starts after from, up to to, go; one comes after every line
    // feed of the new bytes. All memory is found before anything changes.
    size_t firstGone = from == size ? fStarts.Size() : size_t(LineAt(from)) + 1;
    // In "ab\nc\n" with starts 0, 3, 5, replacing 1 to 4 by "x\n" gives firstGone 1 and lastGone
    // 2: start 3 goes, a new 3 comes in, and the 5 behind moves by delta -1 to 4, for "ax\n\n".
    size_t lastGone = to == size ? fStarts.Size() : size_t(LineAt(to)) + 1;
    size_t count = 0;
    for (const char* p = bytes; p != nullptr && p < bytes + length; p++, count++) {
        p = static_cast<const char*>(memchr(p, '\n', size_t(bytes + length - p)));
        if (p == nullptr)
            break;
    }
    // A few new lines (the usual insert) need no memory of their own.
    int32_t few[16];
    textbuffer::Array<int32_t> many;
    int32_t* fresh = few;
    if (count > 16) {
        if (!many.Reserve(count))
            return false;
        fresh = many.Data();
    }
    size_t n = 0;
    // Finds the same feeds as the counting pass; stopping at count keeps memchr from coming back
    // null.
    for (const char* p = bytes; n < count; p++, n++) {
        p = static_cast<const char*>(memchr(p, '\n', size_t(bytes + length - p)));
        fresh[n] = int32_t(from + (p - bytes) + 1);
    }
    size_t removed = lastGone - firstGone;
    if (count > removed && !fStarts.Reserve(fStarts.Size() + count - removed))
        return false;
    if (!fBytes.Reserve(size_t(size + delta) + 1))
        return false;

    // An empty text has no '\0' yet. Put in first, it is pushed along behind the new bytes by the
    // Replace below.
    if (fBytes.Size() == 0)
        fBytes.Push('\0');
    fBytes.Replace(size_t(from), size_t(to), bytes, size_t(length));
    if (removed != 0 || count != 0)
        fStarts.Replace(firstGone, lastGone, fresh, count);
    if (delta != 0) {
        int32_t* starts = fStarts.Data();
        for (size_t i = firstGone + count; i < fStarts.Size(); i++)
            starts[i] += delta;
    }
    if (delta < 0) {
        fBytes.Trim();
        fStarts.Trim();
    }
    return true;
}

int32_t TextBuffer::LineAt(int32_t offset) const
{
    const int32_t* begin = fStarts.Data();
    const int32_t* end = begin + fStarts.Size();
    const int32_t* after = std::upper_bound(begin, end, offset);
    return after == begin ? 0 : int32_t(after - begin - 1);
}

int32_t TextBuffer::LineStart(int32_t line) const
{
    if (line <= 0)
        return 0;
    if (size_t(line) >= fStarts.Size())
        return Length();
    return fStarts[size_t(line)];
}

// The offset of the line's feed, not the one after it; the last line has no feed and ends at
// Length().
int32_t TextBuffer::LineEnd(int32_t line) const
{
    if (line < 0)
        return 0;
    if (size_t(line) + 1 >= fStarts.Size())
        return Length();
    return fStarts[size_t(line) + 1] - 1;
}

int32_t TextBuffer::CharLength(int32_t offset) const
{
    int32_t size = Length();
    if (offset < 0 || offset >= size)
        return 0;
    if (fSource != nullptr) {
        // A character never spans a line feed.
        int32_t line = LineAt(offset);
        int32_t end = LineEnd(line);
        if (offset == end)
            return 1;
        const auto* s = reinterpret_cast<const unsigned char*>(LineData(line));
        int32_t within = offset - LineStart(line);
        // Looks no further than the line's end, since the source's bytes for this line stop there.
        return Utf8CharLength(s + within, std::min(end - offset, int32_t(4)));
    }
    const auto* s = reinterpret_cast<const unsigned char*>(Data());
    return Utf8CharLength(s + offset, std::min(size - offset, int32_t(4)));
}

// Gives the start of the character that offset lies inside, or offset itself at a boundary. For E2
// 82 AC at 0, offset 2 tries 1 (length 1, too short), then 0, whose length 3 reaches past it.
int32_t TextBuffer::CharStart(int32_t offset) const
{
    offset = std::clamp(offset, int32_t(0), Length());
    // A character is at most 4 bytes: look for one that covers offset.
    for (int32_t back = 1; back <= 3 && offset - back >= 0; back++) {
        int32_t start = offset - back;
        if (CharLength(start) > back)
            return start;
    }
    return offset;
}

// Takes offset as a character boundary and tries the longest character first; one counts only if
// it ends exactly at offset. After E2 82 AC, offset 3 gives 0. When none fits, the step is a
// single byte, which also covers broken sequences.
int32_t TextBuffer::PreviousChar(int32_t offset) const
{
    offset = std::clamp(offset, int32_t(0), Length());
    if (offset == 0)
        return 0;
    for (int32_t back = 4; back >= 2; back--) {
        int32_t start = offset - back;
        if (start >= 0 && CharLength(start) == back)
            return start;
    }
    return offset - 1;
}
