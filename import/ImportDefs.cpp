/*
 * Converts between the text a user writes for a delimiter and the byte it stands for, and keeps
 * the preset bytes of the import types. StrToUint8 upper-cases its text and tries a single
 * character, the names and then hex2int, while SetParasToControl goes from byte to text. The only
 * state that changes is the buffer SetParasToControl answers from.
 */
#include "import/ImportDefs.h"

#include <cstdio>
#include <cstring>

// FindImportPreset indexes by number less one, so entry order and numbers must agree.
const ImportPreset kImportPresets[5] = {
    {kImportDravo, "Dravo +F", "Dravo+F   !", 1, 2, 255, true},
    {kImportDelimited, "Delimited", "Delimited !", 10, 44, 34, true},
    {kImportDBase, "d-Base", "DBase II  !", 10, 59, 81, false},
    {kImportText, "Text (0a)", "Text (0A) !", 10, 59, 82, true},
    {kImportManual, "Manual", "Manual Set!", 10, 124, 65, true},
};

const ImportPreset* FindImportPreset(int32 number)
{
    if (number < 1 || number > kImportPresetCount)
        return nullptr;
    return &kImportPresets[number - 1];
}

static int HexDigit(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// "#7C" gives 7 * 16 + 12 = 124. Lower-case digits count as 0, which is why StrToUint8 upper-cases
// first.
uint8 hex2int(const char* text)
{
    if (text == nullptr)
        return 0;
    if (*text == '#' || *text == 'X' || *text == 'x')
        text++;
    int high = HexDigit(text[0]);
    // a text that ends after one digit has no low digit to read
    int low = text[0] != '\0' ? HexDigit(text[1]) : 0;
    return uint8(high * 16 + low);
}

uint8 StrToUint8(const char* text)
{
    char upper[6] = {0};
    if (text != nullptr) {
        for (int i = 0; i < 5 && text[i] != '\0'; i++) {
            char c = text[i];
            upper[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        }
    }
    size_t length = strlen(upper);
    if (length == 0)
        return 13;
    if (length == 1)
        return uint8(upper[0]);

    static const struct
    {
        const char* name;
        uint8 value;
    } kNames[] = {{"CR", 13},  {"FF", 12},  {"VT", 11}, {"LF", 10}, {"NYL", 0},
                  {"NULL", 0}, {"BELL", 7}, {"RS", 8},  {"TAB", 9}};
    for (const auto& entry : kNames) {
        if (strcmp(upper, entry.name) == 0)
            return entry.value;
    }
    // Hex needs at least three characters, as in "x0A" for 10; two that form no name give 13.
    if (length > 2)
        return hex2int(upper);
    return 13;
}

const char* SetParasToControl(const char* text, uint8 value, bool fromValue)
{
    static char shown[8];
    if (fromValue) {
        if (value >= 0x20 && value <= 0x7E)
            snprintf(shown, sizeof(shown), "%c", char(value));
        else
            snprintf(shown, sizeof(shown), "x%02X", unsigned(value));
    } else {
        shown[0] = '\0';
        if (text != nullptr) {
            size_t i = 0;
            for (; i < 4 && text[i] != '\0'; i++)
                shown[i] = text[i];
            shown[i] = '\0';
        }
    }
    return shown;
}

// The three texts need storage of their own: pointers kept from SetParasToControl would all show
// its last result.
void DelimiterInfoText(const char* const texts[3], const uint8 values[3], char* text, size_t size)
{
    snprintf(text, size, " [CardEnd: <%s>=%d ]  [FieldEnd: <%s>=%d ]  [Filtern : <%s>=%d ]",
             texts[0], values[0], texts[1], values[1], texts[2], values[2]);
}
