#include "store/ListSort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>

#include "store/FieldNames.h"
#include "store/ParallelWork.h"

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

namespace {

// One card in the sort: the first 8 bytes of its first key and that key's
// length decide most comparisons without touching anything else, so the
// entries are sorted where they lie; the card's number breaks ties, which
// keeps equal cards in their order.
struct Entry
{
    uint64 prefix;
    uint32 length;
    uint32 card;
};

} // namespace

bool SortList(ListHead* list, const std::vector<int32>& fields, sort_order order, bool reverse)
{
    if (list == nullptr || list->anzahl < 2 || fields.empty())
        return list != nullptr;
    const size_t count = list->anzahl;
    const size_t width = fields.size();
    // Left uninitialised: the threads that fill them make their pages.
    std::unique_ptr<Key[]> keys(new (std::nothrow) Key[count * width]);
    std::unique_ptr<Entry[]> entries(new (std::nothrow) Entry[count]);
    std::unique_ptr<Entry[]> merged(new (std::nothrow) Entry[count]);
    std::vector<std::string> collated;
    std::vector<Knot*> chain;
    if (keys == nullptr || entries == nullptr || merged == nullptr)
        return false;
    const uint32 threads = WorkThreads(count, 65536);
    WorkGroup group(threads);
    // The cards in their order: the index, when it stands for the chain.
    Knot** nodes = list->index;
    try {
        if (order == kSortLocale)
            collated.resize(count * width);
        if (nodes == nullptr || !IndexListsChain(group, list)) {
            chain.reserve(count);
            for (Knot* node = list->first; node != nullptr; node = node->next)
                chain.push_back(node);
            if (chain.size() != count)
                return false;
            nodes = chain.data();
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The keys of each card, on all threads.
    auto extract = [&](size_t begin, size_t end) {
        for (size_t n = begin; n < end; n++) {
            for (size_t k = 0; k < width; k++) {
                Key& key = keys[n * width + k];
                size_t length = 0;
                CardField(nodes[n]->card->text, fields[k], &key.start, &length);
                if (order == kSortLocale) {
                    // strxfrm once per field: the comparisons are then plain bytes
                    std::string plain(key.start, length);
                    size_t size = strxfrm(nullptr, plain.c_str(), 0);
                    std::string& form = collated[n * width + k];
                    form.resize(size + 1);
                    strxfrm(form.data(), plain.c_str(), size + 1);
                    form.resize(size);
                    key.start = form.data();
                    length = size;
                }
                key.length = static_cast<uint32>(length);
                key.prefix = PrefixOf(key.start, length);
                key.isNumber =
                    order == kSortNumeric && LeadingNumber(key.start, length, &key.number);
            }
            const Key& first = keys[n * width];
            // numbers go by value: their entries carry no prefix of use
            entries[n] =
                Entry{order == kSortNumeric ? 0 : first.prefix,
                      order == kSortNumeric ? 0xffffffffu : first.length, static_cast<uint32>(n)};
        }
    };
    group.Run(0, count, 16384, extract);

    const int sign = reverse ? -1 : 1;
    auto less = [&](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix)
            return reverse ? a.prefix > b.prefix : a.prefix < b.prefix;
        // a first key of at most 8 bytes is decided by prefix and length
        if (width == 1 && a.length <= 8 && b.length <= 8) {
            if (a.length != b.length)
                return reverse ? a.length > b.length : a.length < b.length;
            return a.card < b.card;
        }
        const Key* x = &keys[size_t(a.card) * width];
        const Key* y = &keys[size_t(b.card) * width];
        for (size_t k = 0; k < width; k++) {
            int c = order == kSortNumeric ? CompareNumbers(x[k], y[k]) : CompareBytes(x[k], y[k]);
            if (c != 0)
                return sign * c < 0;
        }
        return a.card < b.card;
    };
    // Runs sorted on all threads, then merged pairwise, also on all threads.
    const size_t runs = group.Threads() > 1 ? size_t(group.Threads()) * 2 : 1;
    const size_t runLength = (count + runs - 1) / runs;
    auto sortRuns = [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; r++) {
            size_t from = std::min(count, r * runLength), to = std::min(count, from + runLength);
            std::sort(entries.get() + from, entries.get() + to, less);
        }
    };
    group.Run(0, runs, 1, sortRuns);
    for (size_t span = runLength; span < count; span *= 2) {
        const size_t pairs = (count + 2 * span - 1) / (2 * span);
        auto mergePairs = [&](size_t begin, size_t end) {
            for (size_t p = begin; p < end; p++) {
                size_t from = p * 2 * span, middle = std::min(count, from + span),
                       to = std::min(count, from + 2 * span);
                std::merge(entries.get() + from, entries.get() + middle, entries.get() + middle,
                           entries.get() + to, merged.get() + from, less);
            }
        };
        group.Run(0, pairs, 1, mergePairs);
        entries.swap(merged);
    }

    // Relinked in the new order; the nodes lie in the old one, so they are
    // fetched ahead. The index is rewritten from a copy of the old order.
    std::vector<Knot*> old;
    if (nodes == list->index) {
        try {
            old.assign(nodes, nodes + count);
        } catch (const std::bad_alloc&) {
            return false;
        }
        nodes = old.data();
    }
    const size_t kAhead = 16;
    Knot* previous = nullptr;
    for (size_t n = 0; n < count; n++) {
        if (n + kAhead < count)
            __builtin_prefetch(nodes[entries[n + kAhead].card], 1);
        Knot* node = nodes[entries[n].card];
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
            list->index[n] = nodes[entries[n].card];
    } else {
        ListBuildIndex(list);
    }
    list->ismodify = 1;
    return true;
}

namespace {

// The value a card has for the counted fields, in value (one field: where
// it lies in the card, several: joined in scratch).
std::string_view ValueOf(const char* text, const std::vector<int32>& fields, std::string* scratch)
{
    const char* start;
    size_t length;
    if (fields.size() == 1) {
        CardField(text, fields[0], &start, &length);
        return std::string_view(start, length);
    }
    scratch->clear();
    for (size_t k = 0; k < fields.size(); k++) {
        CardField(text, fields[k], &start, &length);
        if (k > 0)
            *scratch += '\x02';
        scratch->append(start, length);
    }
    return *scratch;
}

// Counts of the values in a run of cards; the texts of joined values are
// kept in a deque, which never moves what it holds.
struct ValueCounts
{
    std::unordered_map<std::string_view, uint32> counts;
    std::deque<std::string> joined;

    void Add(std::string_view value, bool copy, uint32 n = 1)
    {
        auto found = counts.find(value);
        if (found != counts.end()) {
            found->second += n;
            return;
        }
        if (copy) {
            joined.emplace_back(value);
            value = joined.back();
        }
        counts.emplace(value, n);
    }
};

} // namespace

std::vector<FieldValueCount> CountFieldValues(ListHead* list, const std::vector<int32>& fields)
{
    std::vector<FieldValueCount> result;
    if (list == nullptr || fields.empty())
        return result;
    const bool copy = fields.size() > 1;
    ValueCounts total;
    const uint32 threads = list->index != nullptr ? WorkThreads(list->anzahl, 65536) : 1;
    bool counted = false;
    if (threads > 1) {
        WorkGroup group(threads);
        if (IndexListsChain(group, list)) {
            // a run per thread, each counted alone, then added up
            const size_t runs = group.Threads();
            const size_t length = (list->anzahl + runs - 1) / runs;
            std::vector<ValueCounts> parts(runs);
            auto count = [&](size_t begin, size_t end) {
                for (size_t r = begin; r < end; r++) {
                    std::string scratch;
                    const size_t from = std::min<size_t>(list->anzahl, r * length);
                    const size_t to = std::min<size_t>(list->anzahl, from + length);
                    for (size_t i = from; i < to; i++)
                        parts[r].Add(ValueOf(list->index[i]->card->text, fields, &scratch), copy);
                }
            };
            group.Run(0, runs, 1, count);
            total = std::move(parts[0]);
            for (size_t r = 1; r < runs; r++) {
                for (const auto& [value, n] : parts[r].counts)
                    total.Add(value, true, n);
            }
            counted = true;
        }
    }
    if (!counted) {
        std::string scratch;
        for (Knot* node = list->first; node != nullptr; node = node->next)
            total.Add(ValueOf(node->card->text, fields, &scratch), copy);
    }
    result.reserve(total.counts.size());
    for (const auto& [value, count] : total.counts)
        result.push_back(FieldValueCount{std::string(value), count});
    std::sort(result.begin(), result.end(), [](const FieldValueCount& a, const FieldValueCount& b) {
        return a.count != b.count ? a.count > b.count : a.value < b.value;
    });
    return result;
}
