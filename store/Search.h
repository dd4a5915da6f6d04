#pragma once
// Wildcard search, and the cards by their number in the index: read, found,
// replaced.

#include "platform/support/SupportDefs.h"
#include "store/ListOps.h"

// Whole-text match: "?" is any one byte, "*" followed by a byte d is any run
// of bytes ending in d (d always literal), a final "*" is any rest. Case
// matters; flag has no effect.
bool WildSrch(const char* text, const char* pattern, bool flag);
// The same on text lowered A-Z; the pattern is taken as it is.
bool WildSrchLowered(const char* text, const char* pattern);

// The text of card i when it matches (lower: a lowered copy of it is matched).
char* ZeigeWildSrch(ListHead* list, uint32 i, const char* pattern, bool lower);
// ZeigeWildSrch on every card in order, as a loop of its calls would go:
// the same progress calls, treffer counted alike, each hit handed to
// hit(data, i, text) until that answers false. A long list is matched on
// several threads; hit and the progress calls all come from the calling
// thread, in card order, and hit must not change the list.
typedef bool (*WildSrchHit)(void* data, uint32 i, char* text);
void ZeigeWildSrchAll(ListHead* list, const char* pattern, bool lower, WildSrchHit hit, void* data);
char* ZeigeIndexNr(ListHead* list, uint32 i);
uint32 IndexFindSrch(ListHead* list, const char* text);
int ModifyIndexNr(ListHead* list, uint32 i, const char* text);
