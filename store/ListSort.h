#pragma once
// Sorting the cards of a list by fields, and counting the values of fields.

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "store/ListOps.h"

enum sort_order {
    kSortBytes,   // the fields' bytes, as unsigned
    kSortNumeric, // a leading number by its value; fields without one first, in byte order
    kSortLocale,  // the collation of LC_COLLATE as the program set it
};

// Puts the cards of list in the order of the fields, the first deciding,
// the next among equals, and so on; cards equal in all of them keep their
// order (also when reversed). Nodes move with their cards, so tags stay;
// the index is rebuilt and the list marked changed. False (the list as it
// was) when no memory can be had.
bool SortList(ListHead* list, const std::vector<int32>& fields, sort_order order, bool reverse);

// One value of the counted fields (each field's bytes, followed by 0x02
// when another field follows) and how many cards hold it.
struct FieldValueCount
{
    std::string value;
    uint32 count;
};

// The values of the fields in the cards of list, most frequent first, equal
// counts in byte order of their values. A missing field counts as empty.
std::vector<FieldValueCount> CountFieldValues(ListHead* list, const std::vector<int32>& fields);
