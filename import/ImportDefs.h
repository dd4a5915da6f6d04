#pragma once
// The import types with their preset delimiter bytes, and the text form in
// which the user writes a delimiter byte.

#include "platform/support/SupportDefs.h"

// The byte a delimiter field's text stands for: a single character, a name
// ("LF", "tab", "CR", ...) or a hex form ("x0A", "#0A"); the first five
// characters count.
uint8 StrToUint8(const char* text);

// Two hexadecimal digits (upper case) after an optional "#", "X" or "x".
uint8 hex2int(const char* text);

// The text a delimiter field shows: with fromValue the byte itself when it is
// printable, else "x%02X"; without, the first four characters of text. The
// result lives in a static buffer until the next call.
const char* SetParasToControl(const char* text, uint8 value, bool fromValue);

// The info-line text after a delimiter field was changed: each field's text
// and the byte it stands for, e.g. " [CardEnd: <x0A>=10 ] ".
void DelimiterInfoText(const char* const texts[3], const uint8 values[3], char* text, size_t size);

// One entry of the import type menu.
struct ImportPreset
{
    uint8 number;          // 1 to 5, the menu position
    const char* menuEntry; // text of the menu entry
    const char* shownText; // text shown when the type is chosen
    uint8 cardEnd;
    uint8 fieldEnd;
    uint8 filter;
    bool fieldsEnabled; // whether the three delimiter fields take input
};

enum : uint8 {
    kImportDravo = 1,
    kImportDelimited = 2,
    kImportDBase = 3,
    kImportText = 4,
    kImportManual = 5,
};

extern const ImportPreset kImportPresets[5];
constexpr int32 kImportPresetCount = 5;

// The preset of a type number, or null for a number outside 1 to 5.
const ImportPreset* FindImportPreset(int32 number);
