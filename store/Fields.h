#pragma once
// Field access: fields are the runs of a card text ended by 0x02.

#include "platform/support/SupportDefs.h"
#include "store/ListOps.h"

// Longest field handed to reports.
static const size_t kMaxFieldLength = 180;

// The largest number of 0x02 bytes in any card; 0 for an empty list.
int32 CountFelder(ListHead* list);
// Field id of card number card, in a static buffer overwritten by the next
// call: " " for an empty or missing field, "<no ID%d$>" when id is not below
// AnzCells, cut to 180 bytes.
char* GetFieldFromIndex(ListHead* list, uint32 card, uint32 id);

// The fields of one card in order, read in one pass: each Next() answers
// what GetFieldFromIndex would for the next field number (the same bytes and
// diagnostics), copied into out (at least kMaxFieldLength + 1 bytes) with
// its length.
class FieldCursor
{
  public:
    FieldCursor(ListHead* list, uint32 card);
    size_t Next(char* out);
    // The next field where it lies (in the card, or a blank for an empty or
    // missing one), without copying; false, and nothing read, when it needs
    // Next (a cut field, a field number not below AnzCells, no such card).
    bool NextInPlace(const char** field, size_t* length);

  private:
    ListHead* fList;
    uint32 fCard;
    uint32 fId = 0;
    // The next field's first byte; null once a field had no end.
    const char* fPos = nullptr;
};
