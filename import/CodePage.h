#pragma once
// Legacy text to UTF-8: the code page a dBase language-driver byte names, or
// one given by name, converted with the C library's iconv. Without a known
// code page the bytes stay as they are.
//
// Contract: a converter is opened once for one file and used from one
// thread. Convert never fails: a byte the code page does not know (or an
// incomplete sequence at the end) is kept as it stands, so nothing is lost.

#include <cstddef>
#include <string>

#include "platform/support/SupportDefs.h"

// The iconv name of the code page of a dBase language-driver byte, or null
// for 0 and for drivers we do not know.
const char* CodePageOfDriver(uint8 driver);

class CodePageConverter
{
  public:
    CodePageConverter() = default;
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    // False for a name iconv does not know; the converter then stays closed.
    // "UTF-8" (any case) opens nothing and answers true: no work to do.
    bool Open(const char* name);
    bool IsOpen() const { return fOpen; }
    // Whether Convert may be called from several threads at once (no code
    // page, or one converted by a table).
    bool Shareable() const { return !fOpen || fByTable; }
    const char* Name() const { return fName; }

    // Appends the UTF-8 form of length bytes to out (the bytes themselves
    // when the converter is closed).
    void Convert(const char* in, size_t length, std::string* out);

  private:
    void BuildByteTable();
    void ConvertByTable(const char* in, size_t length, std::string* out) const;

    void* fHandle = nullptr;
    bool fOpen = false;
    // A code page of one byte a character: each byte's UTF-8 form (length in
    // the low byte, then up to three bytes), so that text is converted
    // without a call into iconv for each piece.
    bool fByTable = false;
    bool fAsciiStays = false; // bytes below 0x80 are their own form
    uint32 fTable[256] = {};
    char fName[32] = {};
};

// Length of the longest prefix of text (at most limit bytes) that does not
// end inside a UTF-8 sequence.
size_t Utf8Prefix(const char* text, size_t length, size_t limit);
// Length of text without an incomplete UTF-8 sequence at its end.
size_t Utf8Complete(const char* text, size_t length);

// The encodings the importer offers for text files: the iconv name and the
// name shown.
struct TextEncoding
{
    const char* name;
    const char* shown;
};
extern const TextEncoding kTextEncodings[];
extern const int32 kTextEncodingCount;

// The encoding of a text file as far as its first MiB tells: "UTF-16" for a
// UTF-16 byte-order mark, "UTF-8" for its mark or for bytes that are valid
// UTF-8, else "WINDOWS-1252" (which shows every byte of the Latin code pages
// as some character). Null when the file cannot be read.
const char* GuessTextEncoding(const char* path);
