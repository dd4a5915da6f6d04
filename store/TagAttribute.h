#pragma once
// The tags of a list kept with its data file: the attribute "dv_tags" (type
// B_RAW_TYPE), written on a save's temporary file so that it commits with
// the content it describes. It names that content (its number of cards and
// a fingerprint of their texts), so tags read back only onto the cards they
// were set on: a file another program changed since reads with no tags.
//
// Layout, little-endian: the byte 1 (the form's version), a byte for the
// encoding (0 runs, 1 bitmap), two zero bytes, the card count (32 bits), the
// fingerprint (64 bits); then either the lengths of alternating runs of
// untagged and tagged cards, untagged first, as LEB128 numbers (cards after
// the last run are untagged), or one bit a card (card i is bit i % 8 of byte
// i / 8). A save writes the shorter of the two; a list without tags writes
// no attribute (and drops one copied from the old file).

#include "platform/support/SupportDefs.h"

struct ListHead;

extern const char kTagAttributeName[];

enum tag_attribute_state {
    // The file carries no tags (or no cards for them).
    kTagsNone,
    // The list's cards got the file's tags.
    kTagsRead,
    // The file's tags belong to other content (or are damaged): the list was
    // left untagged.
    kTagsStale,
};

// Puts the list's tags on the file at path (a save's temporary, holding the
// cards as the list has them), or removes the attribute when no card is
// tagged (or list is null). False when the attribute could not be written or
// removed.
bool WriteTagAttribute(const ListHead* list, const char* path);

// Sets the tags of the list's cards from the attribute of the file at path,
// which the list was just read from; the modified mark stays as it is.
tag_attribute_state ReadTagAttribute(ListHead* list, const char* path);

// The fingerprint of the list's cards: their number, order and bytes.
uint64 CardsFingerprint(const ListHead* list);
