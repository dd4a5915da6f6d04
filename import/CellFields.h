#pragma once
// The layout record of one editor cell and its form as a data file attribute
// ("dv_cell/ID%d", type B_STRING_TYPE, always 48 bytes).

#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"

class BNode;

struct fields
{
    char id[32]; // caption, NUL-terminated; the rest is padding
    BRect rect;  // frame in the editor's cell area; (0, 0, -1, -1) when new

    fields() : id{}, rect() {}
};

constexpr size_t kFieldsSize = 48;
constexpr int32 kMaxCells = 20;

// The 48 bytes of a record: the caption bytes, then four little-endian floats.
void FieldsToBytes(const fields& record, uint8 bytes[kFieldsSize]);
// Fills a record from up to 48 bytes; bytes beyond size keep the record's
// values. The caption is always terminated within its 32 bytes.
void FieldsFromBytes(const uint8* bytes, size_t size, fields* record);

// "dv_cell/ID<n>".
void CellAttrName(int32 cell, char* name, size_t size);

// Writes cell n's record as its attribute; true when all 48 bytes were written.
bool WriteCellLayout(BNode& node, int32 cell, const fields& record);
// Reads cell n's record; a missing attribute leaves the record as it was and
// answers false.
bool ReadCellLayout(BNode& node, int32 cell, fields* record);
// Removes every cell record numbered first or higher; true when none is left.
bool RemoveCellLayoutsFrom(BNode& node, int32 first);
