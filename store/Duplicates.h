#pragma once
// Removal of equal cards from a list.

#include "store/ListOps.h"

struct DetachedCards;

// Deletes the later copies of equal cards; false when there was no memory
// for the search (nothing deleted). With kept, the copies are not destroyed
// but taken out into kept (for undo), which must be empty.
bool ListChkDupl(ListHead* list, DetachedCards* kept = nullptr);
