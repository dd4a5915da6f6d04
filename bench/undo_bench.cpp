// Delete Equals through the list's history and its undo, against the plain
// Delete Equals, on the same generated list: times and the memory the history
// holds, as ratios.
//
//   undo_bench [CARDS]        (default 1000000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

#include "platform/support/Diagnostics.h"
#include "store/Duplicates.h"
#include "store/ListHistory.h"
#include "store/ListOps.h"
#include "store/ListStorage.h"
#include "store/NoticeReceiver.h"

namespace {

class Quiet : public NoticeReceiver
{
  public:
    void Notice(const char*, notice_kind) override {}
};

// count cards of five fields, about a third of them copies of earlier ones.
std::vector<std::string> MakeCards(uint32 count)
{
    const char* const kWoods[] = {"oak", "birch", "beech", "maple", "cherry", "ash", "walnut"};
    const char* const kCities[] = {"Oslo", "Lima", "Bergen", "Graz", "Basel", "Lyon", "Porto"};
    std::mt19937 random(count);
    std::vector<std::string> cards;
    cards.reserve(count);
    char card[160];
    for (uint32 i = 0; i < count; i++) {
        if (!cards.empty() && random() % 3 == 0) {
            cards.push_back(cards[random() % cards.size()]);
            continue;
        }
        snprintf(card, sizeof(card), "%u\x02%s table\x02%s\x02%u\x02note %u\x02", i,
                 kWoods[random() % 7], kCities[random() % 7], unsigned(random() % 100000),
                 unsigned(random()));
        cards.emplace_back(card);
    }
    return cards;
}

ListHead* MakeList(const std::vector<std::string>& cards)
{
    ListHead* list = ListCreate();
    size_t bytes = 0;
    for (const std::string& card : cards)
        bytes += card.size() + 1;
    ListReserveWhileLoading(list, cards.size(), bytes);
    for (const std::string& card : cards)
        ListInputWhileLoading(list, card.c_str(), card.size());
    ListBuildIndexAfterLoading(list);
    list->ismodify = 0;
    return list;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::string Chain(ListHead* list)
{
    std::string all;
    for (Knot* node = list->first; node != nullptr; node = node->next) {
        all += node->card->text;
        all += '\x01';
    }
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    const uint32 count = argc > 1 ? uint32(strtoul(argv[1], nullptr, 10)) : 1000000;
    Quiet quiet;
    SetNoticeReceiver(&quiet);
    SetDiagnosticsStream(fopen("/dev/null", "w"));
    const std::vector<std::string> cards = MakeCards(count);

    // The peer: the plain Delete Equals.
    ListHead* plain = MakeList(cards);
    auto start = std::chrono::steady_clock::now();
    ListChkDupl(plain);
    const double plainTime = Seconds(start);
    const uint32 left = plain->anzahl;
    ListDelAll(plain);

    ListHead* list = MakeList(cards);
    const std::string before = Chain(list);
    const size_t heapBefore = HeapInUse();
    ListHistory history(list);
    start = std::chrono::steady_clock::now();
    history.DeleteEquals();
    const double deleteTime = Seconds(start);
    const size_t record = HeapInUse() - heapBefore;
    if (list->anzahl != left) {
        fprintf(stderr, "the history's Delete Equals left %u cards, the plain one %u\n",
                list->anzahl, left);
        return 1;
    }
    // What the removed cards take: text, card and node. Plain Delete Equals
    // gives these back; the history keeps them, and its record beside.
    size_t removedBytes = 0;
    const uint32 removed = count - left;
    {
        // Equal texts are the later copies: sum the texts of all cards, less
        // those that stay.
        size_t all = 0;
        for (const std::string& card : cards)
            all += card.size() + 1;
        size_t stay = 0;
        for (Knot* node = list->first; node != nullptr; node = node->next)
            stay += strlen(node->card->text) + 1;
        removedBytes = all - stay + size_t(removed) * (sizeof(Knot) + sizeof(Telefon));
    }

    start = std::chrono::steady_clock::now();
    history.Undo();
    const double undoTime = Seconds(start);
    const bool same = Chain(list) == before && list->anzahl == count && list->ismodify == 0;
    start = std::chrono::steady_clock::now();
    history.Redo();
    const double redoTime = Seconds(start);

    printf("cards %u, removed %u\n", count, removed);
    printf("Delete Equals alone      %8.1f ms\n", plainTime * 1000);
    printf("Delete Equals, history   %8.1f ms   ratio %.2f\n", deleteTime * 1000,
           deleteTime / plainTime);
    printf("Undo                     %8.1f ms   ratio to Delete Equals alone %.2f\n",
           undoTime * 1000, undoTime / plainTime);
    printf("Redo                     %8.1f ms   ratio %.2f\n", redoTime * 1000,
           redoTime / plainTime);
    printf("removed cards' bytes     %8.1f MB\n", double(removedBytes) / 1e6);
    // The record is a node pointer and a number per removed card; the heap
    // measured also lost the old index, rebuilt smaller.
    const size_t recordBytes = size_t(removed) * (sizeof(Knot*) + sizeof(uint32));
    printf("history's record         %8.1f MB   (heap measured: %+.1f MB)\n",
           double(recordBytes) / 1e6, double(ptrdiff_t(record)) / 1e6);
    printf("memory added / removed   %8.2f   (removed cards kept + record)\n",
           double(removedBytes + recordBytes) / double(removedBytes));
    printf("undo restores the list   %s\n", same ? "yes" : "NO");
    history.Forget();
    ListDelAll(list);
    return same ? 0 : 1;
}
