/*
 * Turns one cell's caption and frame into a 48-byte block and back, and keeps such blocks as
 * numbered attributes of a node. Writing and reading build the same attribute name, so a record is
 * found again by its cell number alone. The floats are taken apart and put together by shifts, so
 * the stored form does not depend on the host's byte order.
 */
#include "import/CellFields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/storage/Node.h"

namespace {

void PutFloat(uint8* out, float value)
{
    // The bits are copied, not reached through a cast pointer, which the aliasing rules forbid.
    // 1.0 has the bits 0x3F800000 and goes out as 00 00 80 3F.
    uint32 bits;
    memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; i++)
        out[i] = uint8(bits >> (8 * i));
}

float GetFloat(const uint8* in)
{
    uint32 bits =
        uint32(in[0]) | (uint32(in[1]) << 8) | (uint32(in[2]) << 16) | (uint32(in[3]) << 24);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

void FieldsToBytes(const fields& record, uint8 bytes[kFieldsSize])
{
    memcpy(bytes, record.id, sizeof(record.id));
    PutFloat(bytes + 32, record.rect.left);
    PutFloat(bytes + 36, record.rect.top);
    PutFloat(bytes + 40, record.rect.right);
    PutFloat(bytes + 44, record.rect.bottom);
}

void FieldsFromBytes(const uint8* bytes, size_t size, fields* record)
{
    if (size > kFieldsSize)
        size = kFieldsSize;
    memcpy(record->id, bytes, size < 32 ? size : 32);
    float* edges[4] = {&record->rect.left, &record->rect.top, &record->rect.right,
                       &record->rect.bottom};
    // An edge is taken only when all four of its bytes are there: with size 42, left and top are
    // read while right and bottom keep their values.
    for (int i = 0; i < 4; i++) {
        if (size >= size_t(36 + 4 * i))
            *edges[i] = GetFloat(bytes + 32 + 4 * i);
    }
    record->id[31] = '\0';
}

void CellAttrName(int32 cell, char* name, size_t size)
{
    snprintf(name, size, "dv_cell/ID%d", int(cell));
}

bool WriteCellLayout(BNode& node, int32 cell, const fields& record)
{
    char name[32];
    CellAttrName(cell, name, sizeof(name));
    uint8 bytes[kFieldsSize];
    FieldsToBytes(record, bytes);
    return node.WriteAttr(name, B_STRING_TYPE, 0, bytes, kFieldsSize) == ssize_t(kFieldsSize);
}

bool ReadCellLayout(BNode& node, int32 cell, fields* record)
{
    char name[32];
    CellAttrName(cell, name, sizeof(name));
    uint8 bytes[kFieldsSize];
    ssize_t got = node.ReadAttr(name, B_STRING_TYPE, 0, bytes, kFieldsSize);
    // Only an error counts as a failure; a shorter attribute fills as much of the record as it
    // covers.
    if (got < 0)
        return false;
    FieldsFromBytes(bytes, size_t(got), record);
    return true;
}

bool RemoveCellLayoutsFrom(BNode& node, int32 first)
{
    static const char kPrefix[] = "dv_cell/ID";
    const size_t prefixLength = sizeof(kPrefix) - 1;
    // Names are gathered first and removed after the walk, so that no removal disturbs the
    // enumeration.
    std::vector<std::string> stale;
    char name[B_ATTR_NAME_LENGTH];
    node.RewindAttrs();
    status_t status;
    while ((status = node.GetNextAttrName(name)) == B_OK) {
        if (strncmp(name, kPrefix, prefixLength) != 0)
            continue;
        char* end = nullptr;
        long number = strtol(name + prefixLength, &end, 10);
        // The digits must be there and reach the end of the name: "dv_cell/ID7x" is left alone.
        if (end != name + prefixLength && *end == '\0' && number >= first)
            stale.push_back(name);
    }
    // The walk broke off early, so the list may be incomplete; nothing has been removed yet.
    if (status != B_ENTRY_NOT_FOUND)
        return false;
    bool removed = true;
    for (const std::string& attr : stale) {
        status_t gone = node.RemoveAttr(attr.c_str());
        // An attribute that is already gone counts as removed.
        if (gone != B_OK && gone != B_ENTRY_NOT_FOUND)
            removed = false;
    }
    node.RewindAttrs();
    return removed;
}
