#pragma once
// Removal of equal cards from a list.

#include "store/ListOps.h"

// Deletes the later copies of equal cards; false when there was no memory
// for the search (nothing deleted).
bool ListChkDupl(ListHead* list);
