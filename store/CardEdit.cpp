/*
 * Takes a card's text apart at the bytes 0x02, replaces fields and joins it again, and unlinks
 * marked cards from a list in one walk. The two functions share no state; the caller puts the
 * composed text into a list itself.
 */
#include "store/CardEdit.h"

#include <cstring>

#include "store/FileToRam.h"
#include "store/ListStorage.h"

bool ComposeCard(const char* old, int32 fieldCount, const std::vector<FieldValue>& values,
                 std::string* card, std::string* problem)
{
    std::vector<std::string> fields;
    std::string rest;
    if (old != nullptr) {
        const char* start = old;
        // With bytes 0x02 after "a" and "b", the text a, b, c gives the fields "a" and "b", and
        // "c" becomes rest, which is put back without a terminator.
        for (const char* end; (end = strchr(start, 0x02)) != nullptr; start = end + 1)
            fields.emplace_back(start, size_t(end - start));
        rest = start;
    }
    for (const FieldValue& value : values) {
        for (char c : value.value) {
            // Where char is signed, bytes from 0x80 are negative, and the lower bound lets them
            // pass.
            if (c >= 0x00 && c <= 0x02) {
                *problem = "a value may not hold the bytes 0x00 to 0x02";
                return false;
            }
        }
        if (value.field < 0)
            continue;
        if (fields.size() <= size_t(value.field))
            fields.resize(size_t(value.field) + 1);
        fields[size_t(value.field)] = value.value;
    }
    if (fieldCount > 0 && fields.size() < size_t(fieldCount))
        fields.resize(size_t(fieldCount));
    card->clear();
    for (const std::string& field : fields)
        *card += field + '\x02';
    *card += rest;
    if (card->size() > size_t(kMaxCardScan)) {
        *problem = "the card would be longer than " + std::to_string(kMaxCardScan) + " bytes";
        return false;
    }
    return true;
}

uint32 RemoveCards(ListHead* list, const std::vector<bool>& doomed)
{
    uint32 removed = 0;
    size_t i = 0;
    for (Knot* node = list->first; node != nullptr && i < doomed.size(); i++) {
        // Read before unlinking, which may change the node's links.
        Knot* next = node->next;
        if (doomed[i]) {
            ListUnlink(list, node);
            removed++;
        }
        node = next;
    }
    if (removed > 0) {
        ListBuildIndex(list);
        list->ismodify = 1;
    }
    return removed;
}
