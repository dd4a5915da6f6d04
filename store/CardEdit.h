#pragma once
// Cards changed field by field, and many cards removed at once: the edits
// a command makes on a list before it is saved.

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "store/ListOps.h"

struct FieldValue
{
    int32 field;
    std::string value;
};

// The text of a card with values put into its fields: old (null for a new
// card) keeps its other fields and what follows its last 0x02; the card has
// at least fieldCount fields, each ended by 0x02. False (problem says why)
// for a value holding a byte 0x00 to 0x02, which would break the card apart,
// or a card longer than a card holds (kMaxCardScan bytes).
bool ComposeCard(const char* old, int32 fieldCount, const std::vector<FieldValue>& values,
                 std::string* card, std::string* problem);

// Removes the cards whose entry in doomed is true (doomed has one entry per
// card, in the list's order) and rebuilds the index once; the number removed.
uint32 RemoveCards(ListHead* list, const std::vector<bool>& doomed);
