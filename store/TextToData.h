#pragma once
// A delimited text written straight as a data file, with no list between:
// the text is read in runs, each card mark made the byte 0x01 and each field
// end 0x02 in place, and every run written as soon as it is cut.
//
// It stands in for loading the text into a list with those settings and
// saving the list, only where that file would hold these bytes exactly:
// a card mark below 128 other than 0 and 2; a field end of 2, of 128 or more
// (none), or another byte below 128 but 0 and the mark; a byte to drop of
// 128 or more (none), the mark itself, or one the text does not hold; a
// text without the byte 0, without a card of kMaxCardScan bytes or more,
// with at least one card, that does not change while it is read. What the
// settings refuse is answered at once; what the text holds is found while it
// is read, and then the new file is dropped, the old one stays and the
// answer says to take the list's way (which also gives the messages for a
// text that cannot be read).

#include <cstddef>

#include "platform/support/SupportDefs.h"
#include "store/DataFile.h"

enum text_to_data_state {
    kTextToDataWritten,  // the data file is in place
    kTextToDataFailed,   // not written, problem says why; the old file stays
    kTextToDataListsWay, // nothing written: load the text into a list and save that
};

struct TextToDataCounts
{
    uint32 cards = 0;
    // The most field ends of any card, as a loaded list's AnzCells.
    int32 fields = 0;
};

// Writes the text at textPath as the data file dataPath (with ListSave's
// rules: a safe replace, the text's attributes, the type of a data file).
// runBytes sets the size of a run (0: the usual), for tests of the seams.
text_to_data_state WriteTextAsDataFile(const char* textPath, const char* dataPath, uint8 cardEnd,
                                       uint8 fieldEnd, uint8 drop, TextToDataCounts* counts,
                                       ListFileProblem* problem, size_t runBytes = 0);
