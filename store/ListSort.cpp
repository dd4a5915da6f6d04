#include "store/ListSort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string_view>
#include <unordered_map>

#include "store/FieldNames.h"

namespace {

struct Key
{
    const char* start;
    uint32 length;
    uint64 prefix; // the first 8 bytes, big-endian: most comparisons end here
    double number;
    bool isNumber;
};

uint64 PrefixOf(const char* start, size_t length)
{
    unsigned char bytes[8] = {};
    memcpy(bytes, start, length < 8 ? length : 8);
    uint64 value = 0;
    for (unsigned char byte : bytes)
        value = (value << 8) | byte;
    return value;
}

int CompareBytes(const Key& a, const Key& b)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix ? -1 : 1;
    size_t shorter = a.length < b.length ? a.length : b.length;
    if (shorter > 8) {
        int c = memcmp(a.start + 8, b.start + 8, shorter - 8);
        if (c != 0)
            return c;
    }
    return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
}

int CompareNumbers(const Key& a, const Key& b)
{
    if (a.isNumber != b.isNumber)
        return a.isNumber ? 1 : -1;
    if (a.isNumber && a.number != b.number)
        return a.number < b.number ? -1 : 1;
    return CompareBytes(a, b);
}

// A number at the start of the field (blanks before it allowed), as strtod
// reads it in the C locale; hex forms, infinities and NaN are no numbers here.
bool LeadingNumber(const char* start, size_t length, double* value)
{
    char buffer[64];
    size_t n = length < sizeof(buffer) - 1 ? length : sizeof(buffer) - 1;
    memcpy(buffer, start, n);
    buffer[n] = '\0';
    const char* p = buffer;
    while (*p == ' ' || *p == '\t')
        p++;
    const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
    if (!((*digits >= '0' && *digits <= '9') ||
          (*digits == '.' && digits[1] >= '0' && digits[1] <= '9')))
        return false;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return false;
    char* end = nullptr;
    *value = strtod(p, &end);
    return end != p && std::isfinite(*value);
}

} // namespace

bool SortList(ListHead* list, const std::vector<int32>& fields, sort_order order, bool reverse)
{
    if (list == nullptr || list->anzahl < 2 || fields.empty())
        return list != nullptr;
    const size_t count = list->anzahl;
    const size_t width = fields.size();
    std::vector<Knot*> nodes;
    std::vector<Key> keys;
    std::vector<std::string> collated;
    std::vector<uint32> order32;
    try {
        nodes.reserve(count);
        keys.resize(count * width);
        order32.resize(count);
        if (order == kSortLocale)
            collated.resize(count * width);
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t i = 0;
    for (Knot* node = list->first; node != nullptr && i < count; node = node->next, i++) {
        nodes.push_back(node);
        for (size_t k = 0; k < width; k++) {
            Key& key = keys[i * width + k];
            size_t length = 0;
            CardField(node->card->text, fields[k], &key.start, &length);
            key.length = static_cast<uint32>(length);
            if (order == kSortLocale) {
                // strxfrm once per field: the comparisons are then plain bytes
                std::string plain(key.start, length);
                size_t size = strxfrm(nullptr, plain.c_str(), 0);
                std::string& form = collated[i * width + k];
                form.resize(size + 1);
                strxfrm(form.data(), plain.c_str(), size + 1);
                form.resize(size);
                key.start = form.data();
                key.length = static_cast<uint32>(size);
                length = size;
            }
            key.prefix = PrefixOf(key.start, length);
            key.isNumber = order == kSortNumeric && LeadingNumber(key.start, length, &key.number);
        }
    }
    if (nodes.size() != count)
        return false;
    for (uint32 n = 0; n < count; n++)
        order32[n] = n;
    const int sign = reverse ? -1 : 1;
    auto less = [&](uint32 a, uint32 b) {
        const Key* x = &keys[size_t(a) * width];
        const Key* y = &keys[size_t(b) * width];
        for (size_t k = 0; k < width; k++) {
            int c = order == kSortNumeric ? CompareNumbers(x[k], y[k]) : CompareBytes(x[k], y[k]);
            if (c != 0)
                return sign * c < 0;
        }
        return false;
    };
    try {
        std::stable_sort(order32.begin(), order32.end(), less);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Knot* previous = nullptr;
    for (uint32 n : order32) {
        Knot* node = nodes[n];
        node->prev = previous;
        if (previous != nullptr)
            previous->next = node;
        else
            list->first = node;
        previous = node;
    }
    previous->next = nullptr;
    list->last = previous;
    if (list->index != nullptr) {
        for (size_t n = 0; n < count; n++)
            list->index[n] = nodes[order32[n]];
    } else {
        ListBuildIndex(list);
    }
    list->ismodify = 1;
    return true;
}

std::vector<FieldValueCount> CountFieldValues(ListHead* list, const std::vector<int32>& fields)
{
    std::vector<FieldValueCount> result;
    if (list == nullptr || fields.empty())
        return result;
    std::unordered_map<std::string_view, uint32> counts;
    // A value of several fields needs a text of its own; one field is read
    // where it lies.
    std::deque<std::string> joined;
    for (Knot* node = list->first; node != nullptr; node = node->next) {
        const char* start;
        size_t length;
        if (fields.size() == 1) {
            CardField(node->card->text, fields[0], &start, &length);
            counts[std::string_view(start, length)]++;
            continue;
        }
        std::string value;
        for (size_t k = 0; k < fields.size(); k++) {
            CardField(node->card->text, fields[k], &start, &length);
            if (k > 0)
                value += '\x02';
            value.append(start, length);
        }
        auto found = counts.find(value);
        if (found != counts.end()) {
            found->second++;
            continue;
        }
        joined.push_back(std::move(value));
        counts.emplace(joined.back(), 1);
    }
    result.reserve(counts.size());
    for (const auto& [value, count] : counts)
        result.push_back(FieldValueCount{std::string(value), count});
    std::sort(result.begin(), result.end(), [](const FieldValueCount& a, const FieldValueCount& b) {
        return a.count != b.count ? a.count > b.count : a.value < b.value;
    });
    return result;
}
