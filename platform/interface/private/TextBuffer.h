#pragma once
// The bytes of a text view and where its lines start; no Qt in here.
//
// The text is one block of bytes, always followed by a 0 byte, so Data() is
// the text as a C string without a copy. Lines end at '\n'; a text of n line
// feeds has n + 1 lines (the empty text has one). Offsets are byte offsets,
// 0 to Length(). Appending costs the bytes appended; an edit in the middle
// moves the bytes and the line starts behind it. Memory grows by a half (a
// quarter when large) of what is held and is given back when the text is
// emptied. An edit that
// finds no memory (or would pass 2 GiB) changes nothing and answers false.
//
// Characters: valid UTF-8 sequences are one character each; every other byte
// is a character of its own (see CharLength).
//
// The text may also be lines held elsewhere (SetLines): line i is the
// source's bytes, each line followed by a line feed. Nothing is copied until
// an edit in the middle or Data() asks for the text in one piece; then the
// buffer takes its own copy (Own) and the source is no longer read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/interface/TextView.h"

namespace textbuffer {

// A growing array of plain values; a large one lives in pages of its own,
// which grow without a copy and are given back whole.
template <typename T> class Array
{
  public:
    Array() = default;
    ~Array();
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    size_t Size() const { return fSize; }
    T* Data() { return fData; }
    const T* Data() const { return fData; }
    T& operator[](size_t i) { return fData[i]; }
    const T& operator[](size_t i) const { return fData[i]; }

    // Room for at least n values; false without memory.
    bool Reserve(size_t n);
    bool Append(const T* values, size_t n);
    bool Push(T value) { return Append(&value, 1); }
    // Replaces the values [first, last) by n values (moving the rest).
    bool Replace(size_t first, size_t last, const T* values, size_t n);
    void Truncate(size_t n)
    {
        if (n < fSize)
            fSize = n;
    }
    // Empties the array and gives its memory back.
    void Free();
    void Swap(Array& other)
    {
        std::swap(fData, other.fData);
        std::swap(fSize, other.fSize);
        std::swap(fCapacity, other.fCapacity);
        std::swap(fMapped, other.fMapped);
    }
    // Gives memory back when much more is held than used.
    void Trim();

  private:
    bool Reallocate(size_t capacity);

    T* fData = nullptr;
    size_t fSize = 0;
    size_t fCapacity = 0;
    bool fMapped = false;
};

} // namespace textbuffer

class TextBuffer
{
  public:
    TextBuffer();

    // The text in one piece; lines held elsewhere are copied in first (an
    // empty text when no memory can be had for that).
    const char* Data() const;
    int32_t Length() const
    {
        return fSource != nullptr ? fStarts[fStarts.Size() - 1]
                                  : int32_t(fBytes.Size() ? fBytes.Size() - 1 : 0);
    }

    // Shows count lines of source in place of the text; false (and the
    // text emptied) when they would pass 2 GiB or no memory can be had.
    // Lines that hold a line feed themselves are copied in at once.
    bool SetLines(const BTextLines* source, int32_t count);
    const BTextLines* Source() const { return fSource; }
    // Takes the lines held elsewhere into a copy of its own; false without
    // memory (the lines are then still read from the source).
    bool Own();
    // The bytes of a line, LineEnd(line) - LineStart(line) long (without its
    // line feed); valid until the next change.
    const char* LineData(int32_t line) const;
    // The byte at offset; 0 at Length().
    char ByteAt(int32_t offset) const;
    // The bytes from to to, appended to out.
    void CopyOut(int32_t from, int32_t to, std::string* out) const;

    // Replaces [from, to) by length bytes; offsets are clamped.
    bool Replace(int32_t from, int32_t to, const char* bytes, int32_t length);
    bool Insert(int32_t offset, const char* bytes, int32_t length)
    {
        return Replace(offset, offset, bytes, length);
    }
    void Erase(int32_t from, int32_t to) { Replace(from, to, nullptr, 0); }
    // Empty text, memory given back.
    void Clear();

    int32_t CountLines() const { return int32_t(fStarts.Size()); }
    // The line that holds offset (the line after a line feed holds the offset
    // right after it).
    int32_t LineAt(int32_t offset) const;
    int32_t LineStart(int32_t line) const;
    // The offset of the line's line feed, or Length() for the last line.
    int32_t LineEnd(int32_t line) const;

    // The length in bytes of the character at offset (0 at the end).
    int32_t CharLength(int32_t offset) const;
    // The start of the character that ends at offset (offset > 0).
    int32_t PreviousChar(int32_t offset) const;
    // offset moved back onto the start of the character it falls into.
    int32_t CharStart(int32_t offset) const;

  private:
    textbuffer::Array<char> fBytes;     // the text and its final 0
    textbuffer::Array<int32_t> fStarts; // the start of every line, the first 0
    // Lines held elsewhere: fStarts then ends with the text's length.
    const BTextLines* fSource = nullptr;
};

// The length of the character that starts at s[0] of n bytes: a valid UTF-8
// sequence (no overlong form, no surrogate, at most U+10FFFF, none of the
// private-use characters U+F700 to U+F7FF) or 1.
int32_t Utf8CharLength(const unsigned char* s, int32_t n);
