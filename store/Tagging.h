#pragma once
// Tags on the cards of a list: the tag commands and the count of tagged cards.
// Tags are saved with the list (store/TagAttribute.h): a command that changes
// a tag marks the list modified.

#include "platform/support/SupportDefs.h"
#include "store/ListOps.h"

enum {
    kTagDelete = 1,
    kTagUntagAll = 2,
    kTagSave = 3,
    kTagWildcard = 4,
    kTagAll = 5,
    kTagThis = 6,
};

int SetTag(ListHead* list, int32 mode, uint32 i, const char* text);
int DoWithTagger(ListHead* list, int32 mode, const char* pattern);
uint32 TaggerAnzahl(ListHead* list);
