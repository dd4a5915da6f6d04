/*
 * Turns two file type pictures, drawn as rows of letters, into bytes that index the system colour
 * map. Each picture exists in a large and a small drawing. The first request for bits converts all
 * four drawings into one shared table, and later requests only hand out pointers into it. A caller
 * pairs the bits with the length asked for with the same size flag, as the program setup does when
 * it fills its bitmaps.
 */
#include "ui/shell/FileTypeIcons.h"

#include <cstring>

#include "platform/interface/ColorMap.h"

namespace {

// Drawn one character per pixel:
//   .  transparent      k  black        w  white        P  paper
//   p  card paper       y  card yellow  G  green        b  ink blue
//   r  red              o  orange       s  shadow       g  panel grey
//   d  dark shadow
const char* const kDataLarge[] = {
    "....................kkkkkkkk....", "....................kyyyyyyk....",
    "....................kyyyyyyk....", "........kkkkkkkkkkkkkyyyyyykkk..",
    "........kyyyyyyyyyyyyyyyyyyyyk..", "....kkkkkkkkyyyyyyyyyyyyyyyyyk..",
    "....kppppppkyyyyyyyyyyyyyyyyyk..", "....kppppppkyyyyyyyyyyyyyyyyyk..",
    "..kkkGGGGGGkkkkkkkkkkkkkkkyyyk..", "..kGGGGGGGGGGGGGGGGGGGGGGkyyyk..",
    "..kGGGGGGGGGGGGGGGGGGGGGGkyyyk..", "..kGGGGGGGGGGGGGGGGGGGGGGkssyk..",
    "..kkkkkkkkkkkkkkkkkkkkkkkkssyk..", "..kppppppppppppppppppppppkssyk..",
    "..kppppppppppppppppppppppkssyk..", "..kpprrrrrrrbbbbbbbbbbbppkssyk..",
    "..kppppppppppppppppppppppkssyk..", "..kppppppppppppppppppppppkssyk..",
    "..kppbbbbbbbbbbbbbbbbbbppkssyk..", "..kppppppppppppppppppppppkssyk..",
    "..kppppppppppppppppppppppkssyk..", "..kppbbbbbbbbbbbbbbbbbbppksskk..",
    "..kppppppppppppppppppppppkss....", "..kppppppppppppppppppppppkss....",
    "..kppbbbbbbbbbbbbbbbbbbppkss....", "..kppppppppppppppppppppppkss....",
    "..kppppppppppppppppppppppkss....", "..kppppppppppppppppppppppkss....",
    "..kkkkkkkkkkkkkkkkkkkkkkkkss....", "....ssssssssssssssssssssssss....",
    "....ssssssssssssssssssssssss....", "................................",
};

// Drawn on its own rather than scaled down from the large picture, so a change to one has to be
// repeated by hand in the other.
const char* const kDataSmall[] = {
    "................", "....kkkkkkkkkkk.", "....kyyyyyyyyyk.", "....kyyyyyyyyyk.",
    ".kkkkkkkkkkkkyk.", ".kGGGGGGGGGGksk.", ".kkkkkkkkkkkksk.", ".kppppppppppksk.",
    ".kpbbbbbbbbpksk.", ".kppppppppppksk.", ".kpbbbbbbbbpksk.", ".kppppppppppks..",
    ".kpbbbbbbbbpks..", ".kppppppppppks..", ".kkkkkkkkkkkks..", "..ssssssssssss..",
};

// The converter reads exactly 32 rows from here without checking the count, so a removed row would
// make it read past the end of the array.
const char* const kReportLarge[] = {
    "................................", ".....kkkkkkkkkkkkkkkkk..........",
    ".....kPPPPPPPPPPPPPPPkk.........", ".....kPPPPPPPPPPPPPPPkgk...ss...",
    ".....kPPbbbbbbbbbbbPPkggk..ss...", ".....kPPbbbbbbbbbbbPPkgggk.ss...",
    ".....kPPPPPPPPPPPPPPPkggggkss...", ".....kPPPPPPPPPPPPPPPPPPPPkss...",
    ".....kPPPPPPPPPPPPPPPPPPPPkss...", ".....kPPkkkkkkkkkkkkkkkkPPkss...",
    ".....kPPPPPPPPPPPPPPPPPPPPkss...", ".....kPPPPPPPPPPPPPPPPPPPPkss...",
    ".....kPPkkkkkkkkkkkkkkkkPPkss...", ".....kPPPPPPPPPPPPPPPPPPPPkss...",
    ".....kPPPPPPPPPPPPPPPPPPPPkss...", ".....kPPkkkkkkkkkkkkkkkkPPkss...",
    ".....kPPPPPPPPPPPPPPPPPPPPkss...", ".....kPPPPPPPPPPPPPPPPPPPPkss...",
    ".....kPPkkkkkkkkkkPPPPPPPPkss...", ".....kPPPPPPPPPPPPPPPPPPPPkss...",
    ".....kPPPPPPPPPPPPPPPbbbPPkss...", ".....kPPPPPPPrrrPPPPPbbbPPkss...",
    ".....kPPPPPPPrrrPPPPPbbbPPkss...", ".....kPPPoooPrrrPPPPPbbbPPkss...",
    ".....kPPPoooPrrrPGGGPbbbPPkss...", ".....kPPPoooPrrrPGGGPbbbPPkss...",
    ".....kPPPoooPrrrPGGGPbbbPPkss...", ".....kPPkkkkkkkkkkkkkkkkkPkss...",
    ".....kPPPPPPPPPPPPPPPPPPPPkss...", ".....kkkkkkkkkkkkkkkkkkkkkkss...",
    ".......ssssssssssssssssssssss...", ".......ssssssssssssssssssssss...",
};

const char* const kReportSmall[] = {
    "..kkkkkkkkk.....", "..kPPPPPPPkk....", "..kPbbbbbPkgk.s.", "..kPPPPPPPkkkks.",
    "..kPPPPPPPPPPks.", "..kPkkkkkkkkPks.", "..kPPPPPPPPPPks.", "..kPkkkkkkkkPks.",
    "..kPPPPPPPPPPks.", "..kPkkkkkkkkPks.", "..kPPPPrrPPPPks.", "..kPooPrrPbbPks.",
    "..kPooPrrPbbPks.", "..kPPPPPPPPPPks.", "..kkkkkkkkkkkks.", "....sssssssssss.",
};

// Maps one letter of the drawings to its colour index. Black and white are looked up by their RGB
// values, the others are fixed indexes.
uint8 IndexFor(char c)
{
    switch (c) {
    case 'k':
        return index_for_color(0, 0, 0);
    case 'w':
        return index_for_color(255, 255, 255);
    case 'P':
        return kCmapPaper;
    case 'p':
        return kCmapCardPaper;
    case 'y':
        return kCmapCardYellow;
    case 'G':
        return kCmapGreen;
    case 'b':
        return kCmapInkBlue;
    case 'r':
        return kCmapRed;
    case 'o':
        return kCmapOrange;
    case 's':
        return kCmapShadow;
    case 'g':
        return kCmapPanelGrey;
    case 'd':
        return kCmapDarkShadow;
    // Takes the '.' and also any letter missing above, so a mistyped letter shows up as a hole in
    // the icon.
    default:
        return B_TRANSPARENT_MAGIC_CMAP8;
    }
}

struct IconBits
{
    // The first index is the file_type_icon value, 0 for data and 1 for report. Another type needs
    // a larger bound here and its own Fill calls.
    uint8 large[2][32 * 32];
    uint8 small[2][16 * 16];

    IconBits()
    {
        Fill(large[kDataFileIcon], kDataLarge, 32);
        Fill(large[kReportFileIcon], kReportLarge, 32);
        Fill(small[kDataFileIcon], kDataSmall, 16);
        Fill(small[kReportFileIcon], kReportSmall, 16);
    }

    // Writes size rows of size bytes with no padding between them. In the small data icon, the 'k'
    // at x 4, y 1 lands in byte 1 * 16 + 4 = 20.
    static void Fill(uint8* bits, const char* const* rows, int size)
    {
        for (int y = 0; y < size; y++) {
            // A row that is too short is filled up with transparent pixels, and anything beyond
            // size is ignored.
            size_t length = strlen(rows[y]);
            for (int x = 0; x < size; x++)
                bits[y * size + x] = IndexFor(size_t(x) < length ? rows[y][x] : '.');
        }
    }
};

const IconBits& Icons()
{
    // Built on the first call and kept until the program ends, so the pointers given out stay
    // valid and must not be freed.
    static const IconBits icons;
    return icons;
}

} // namespace

const uint8* FileTypeIconBits(file_type_icon which, bool large)
{
    // Any value other than kReportFileIcon gets the data icon, which keeps the index within the
    // two entries.
    int index = which == kReportFileIcon ? 1 : 0;
    return large ? Icons().large[index] : Icons().small[index];
}

int32 FileTypeIconLength(bool large)
{
    // Counts bytes, which equals pixels here because each pixel takes one byte.
    return large ? 32 * 32 : 16 * 16;
}
