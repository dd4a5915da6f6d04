/*
 * Builds, changes and frees a card list: a doubly linked chain of nodes that is the real order,
 * plus an index array derived from it. Appending and removing change the chain and the count first
 * and then rebuild the index from the chain, since array entries go stale as soon as a node joins
 * or leaves. The loading variants skip that rebuild and leave the modified mark alone, so a loader
 * has to call ListBuildIndexAfterLoading once at the end. Each node records in its kind bits how
 * its card was made, and freeing relies on those bits.
 */
#include "store/ListOps.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/Fields.h"
#include "store/ListStorage.h"
#include "store/NoticeReceiver.h"
#include "store/ParallelWork.h"

// Shared by every card whose allocation failed, so text is never null after construction and can
// be read as an empty string. Its address, not its content, marks the failure: a card holding a
// real empty text is still valid.
char Telefon::sNoText[1] = {'\0'};

Telefon::Telefon(const char* from)
{
    size_t length = strlen(from);
    text = static_cast<char*>(malloc(length + 1));
    if (text == nullptr) {
        text = sNoText;
        return;
    }
    memcpy(text, from, length + 1);
}

Telefon::~Telefon()
{
    // The shared fallback is static storage and must never reach free().
    if (text != sNoText)
        free(text);
}

// Works byte by byte without the locale, so multi-byte characters pass unchanged. On an invalid
// card the loop ends at once, and the shared fallback is not written.
void Telefon::ToLow()
{
    for (char* p = text; *p != '\0'; p++) {
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
    }
}

void Telefon::GetField(int) {}

ListHead* ListCreate()
{
    ListHead* list = new (std::nothrow) ListHead;
    ListStorage* storage = list != nullptr ? new (std::nothrow) ListStorage : nullptr;
    // When the head itself failed, no storage was tried and delete gets null, which does nothing;
    // when only the storage failed, the head is freed here.
    if (list == nullptr || storage == nullptr) {
        delete list;
        UserNotice("Err list-Create");
        return nullptr;
    }
    list->first = nullptr;
    list->last = nullptr;
    list->index = nullptr;
    list->anzahl = 0;
    list->treffer = 0;
    list->casesense = 0;
    // A fresh list counts as changed until something clears the mark, as InitNewList does.
    list->ismodify = 1;
    list->progress = 0;
    list->AnzCells = 0;
    BoundedCopy(list->DFName, "unnamed");
    list->statusView = nullptr;
    list->fStorage = storage;
    return list;
}

int InitNewList(ListHead* list, const char* name)
{
    // The name is checked before the list is touched, so a refused name leaves it as it was.
    if (list == nullptr || !CheckListName(name))
        return 0;
    if (!ListInputC(list, "New List\x02")) {
        DiagPrintf("\nElement konnte nicht erzeugt werden!\n");
        return 0;
    }
    BoundedCopy(list->DFName, name);
    list->AnzCells = CountFelder(list);
    // Has to come after ListInputC, which sets the mark: a new list with only its starter card
    // counts as unchanged.
    list->ismodify = 0;
    return 1;
}

namespace {

void Link(ListHead* list, Knot* node)
{
    node->prev = list->last;
    if (list->last != nullptr)
        list->last->next = node;
    else
        list->first = node;
    list->last = node;
    list->anzahl++;
}

// Links a card made as kind says (ListStorage's card bits) behind the last.
// Without a node nothing changes and the caller still owns the card.
int AppendMade(ListHead* list, Telefon* card, uint8 kind, bool whileLoading)
{
    if (!whileLoading)
        list->ismodify = 1;
    Knot* node = list->fStorage->NewKnot();
    if (node == nullptr) {
        DiagPrintf(whileLoading ? "LAWL-> !ap \n" : "LA-> !ap \n");
        if (!whileLoading)
            list->ismodify = 0;
        return 0;
    }
    node->card = card;
    // Only the card bits come from kind; the bits the storage set for the node itself must
    // survive, or the node would be let go the wrong way.
    node->fKind = static_cast<uint8>(node->fKind | (kind & ListStorage::kCardBits));
    Link(list, node);
    // A rebuild walks the whole chain, so doing it for each card of a load would cost quadratic
    // time.
    if (!whileLoading)
        ListBuildIndex(list);
    return 1;
}

// Appends a card the list's storage just made; it goes again on failure.
int AppendPooled(ListHead* list, Telefon* card, uint8 kind, bool whileLoading)
{
    if (card == nullptr)
        return 0;
    if (!AppendMade(list, card, kind, whileLoading)) {
        // The card never got a node, so nothing else would free it; kind must be the one it was
        // made with.
        list->fStorage->DestroyCard(card, kind);
        return 0;
    }
    return 1;
}

} // namespace

int ListInputC(ListHead* list, const char* text)
{
    if (list == nullptr || text == nullptr)
        return 0;
    return AppendPooled(list, list->fStorage->NewCard(text),
                        ListStorage::kCardPooled | ListStorage::kTextOwned, false);
}

int ListInputWhileLoading(ListHead* list, const char* text)
{
    if (list == nullptr || text == nullptr)
        return 0;
    return ListInputWhileLoading(list, text, strlen(text));
}

int ListInputWhileLoading(ListHead* list, const char* text, size_t length)
{
    if (list == nullptr || text == nullptr)
        return 0;
    return AppendPooled(list, list->fStorage->NewArenaCard(text, length), ListStorage::kCardPooled,
                        true);
}

// The list must not be null here. The card is recorded without kTextOwned, so its text is not
// marked as the card's own.
int ListKeepWhileLoading(ListHead* list, char* text)
{
    return AppendPooled(list, list->fStorage->NewKeptCard(text), ListStorage::kCardPooled, true);
}

void ListReserveWhileLoading(ListHead* list, size_t cards, size_t textBytes)
{
    if (list == nullptr)
        return;
    list->fStorage->Reserve(cards);
    if (textBytes > 0)
        list->fStorage->ReserveText(textBytes);
}

int ListReplaceCard(ListHead* list, Knot* node, const char* text)
{
    // The new card is made before the old one goes, so a failure leaves the node untouched. Node,
    // position and index stay valid; setting the modified mark is left to the caller.
    Telefon* card = list->fStorage->NewCard(text);
    if (card == nullptr)
        return 0;
    list->fStorage->DestroyCard(node->card, node->fKind);
    node->card = card;
    node->fKind = static_cast<uint8>((node->fKind & ~ListStorage::kCardBits) |
                                     ListStorage::kCardPooled | ListStorage::kTextOwned);
    return 1;
}

int ListAppend(ListHead* list, Telefon* card)
{
    return AppendMade(list, card, 0, false);
}

int ListAppendWhileLoading(ListHead* list, Telefon* card)
{
    return AppendMade(list, card, 0, true);
}

// Takes the node out of the chain without freeing it or its card, so whoever holds the pointer can
// link it in again. The index still lists the node until it is rebuilt.
void ListDetach(ListHead* list, Knot* node)
{
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        list->first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        list->last = node->prev;
    node->prev = node->next = nullptr;
    list->anzahl--;
}

// The positions are card numbers in the finished list and must ascend. With A, C in the chain and
// B kept for 1, D for 3, the total is 4: p=0 takes A, p=1 B, p=2 C, p=3 D. A number that is out of
// order or repeated is never matched, and its card ends up behind the rest of the chain.
void ListReattach(ListHead* list, const DetachedCards& cards)
{
    // One walk merges the kept cards in at their numbers.
    const size_t kept = cards.nodes.size();
    const uint32 total = list->anzahl + static_cast<uint32>(kept);
    Knot* rest = list->first;
    Knot* prev = nullptr;
    size_t k = 0;
    for (uint32 p = 0; p < total; p++) {
        Knot* node;
        // Once the chain is used up, the kept cards follow whatever their number, which also keeps
        // rest from being followed when null.
        if (k < kept && (cards.positions[k] == p || rest == nullptr)) {
            node = cards.nodes[k++];
        } else {
            node = rest;
            rest = rest->next;
        }
        node->prev = prev;
        if (prev != nullptr)
            prev->next = node;
        else
            list->first = node;
        prev = node;
    }
    if (prev != nullptr)
        prev->next = nullptr;
    list->last = prev;
    list->anzahl = total;
    ListBuildIndex(list);
}

// The reverse of building the index: here the index is the truth and the chain follows it. It must
// hold each of the anzahl nodes exactly once; a node left out would drop from the chain, a
// repeated one would break the links.
void ListLinkInIndexOrder(ListHead* list)
{
    Knot* prev = nullptr;
    for (uint32 i = 0; i < list->anzahl; i++) {
        Knot* node = list->index[i];
        node->prev = prev;
        if (prev != nullptr)
            prev->next = node;
        else
            list->first = node;
        prev = node;
    }
    if (prev != nullptr)
        prev->next = nullptr;
    else
        list->first = nullptr;
    list->last = prev;
}

void ListDetachAll(ListHead* list, const DetachedCards& cards)
{
    // The index is rebuilt once after the loop instead of per card.
    for (Knot* node : cards.nodes)
        ListDetach(list, node);
    ListBuildIndex(list);
}

void ListUnlink(ListHead* list, Knot* node)
{
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        list->first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        list->last = node->prev;
    // The node is gone after this, while the index still points to it; the caller has to rebuild
    // before anyone uses a card number.
    list->fStorage->Destroy(node);
    list->anzahl--;
}

int ListRemove(ListHead* list, Knot* node)
{
    list->ismodify = 1;
    if (node == nullptr) {
        list->ismodify = 0;
        return 0;
    }
    ListUnlink(list, node);
    ListBuildIndex(list);
    return 1;
}

// Later cards move down by one: after removing card 2, the old card 3 is number 2. Removing
// several by number therefore has to go from the highest down.
int ListRemoveIndex(ListHead* list, uint32 i)
{
    if (list->index == nullptr || i >= list->anzahl || list->index[i] == nullptr) {
        DiagPrintf("ListRemoveIndex Err\n");
        return 0;
    }
    ListRemove(list, list->index[i]);
    list->ismodify = 1;
    return 1;
}

void ListDelAll(ListHead* list)
{
    if (list == nullptr)
        return;
    list->fStorage->CardsGoing();
    for (Knot* node = list->first; node != nullptr;) {
        // Read before Drop, since the node may not be used afterwards.
        Knot* next = node->next;
        ListStorage::Drop(node);
        node = next;
    }
    free(list->index);
    // The storage goes last but for the head, because nodes and cards can lie in its pools.
    delete list->fStorage;
    delete list;
}

// False means there is no index, either because the list is empty or because memory ran out; the
// chain is intact in both cases, so users of the index must test it for null.
bool ListBuildIndexAfterLoading(ListHead* list)
{
    free(list->index);
    list->index = nullptr;
    if (list->anzahl == 0)
        return false;
    Knot** index = static_cast<Knot**>(calloc(list->anzahl, sizeof(Knot*)));
    if (index == nullptr)
        return false;
    PrefaultInPieces(index, list->anzahl * sizeof(Knot*));
    uint32 i = 0;
    for (Knot* node = list->first; node != nullptr && i < list->anzahl; node = node->next)
        index[i++] = node;
    list->index = index;
    return true;
}

bool ListBuildIndex(ListHead* list)
{
    list->progress = 1;
    bool built = ListBuildIndexAfterLoading(list);
    list->progress = 0;
    return built;
}

void ListShow(ListHead* list)
{
    if (list == nullptr || list->anzahl == 0) {
        DiagPrintf("LSw:Empty!\n");
        return;
    }
    // Follows the chain, so it works without an index too.
    for (Knot* node = list->first; node != nullptr; node = node->next)
        DiagPrintf("[%d] %s\n", node->tag, node->card->text);
}

bool IsPlainListName(const char* name, size_t length)
{
    if (name == nullptr || length == 0 || length >= kDFNameSize)
        return false;
    if (memchr(name, '\0', length) != nullptr || memchr(name, '/', length) != nullptr)
        return false;
    if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.'))
        return false;
    return true;
}

bool IsPlainListName(const char* name)
{
    // The scan stops after 53 bytes, which is enough: a name of 51 bytes passes, and one of 52 or
    // more is refused because DFName needs a byte for the NUL.
    return name != nullptr && IsPlainListName(name, strnlen(name, kDFNameSize + 1));
}

bool CheckListName(const char* name)
{
    if (IsPlainListName(name))
        return true;
    char text[200];
    snprintf(
        text, sizeof(text),
        "Not a usable list name:\n\t'%.60s'\nA list name is a plain file name of 1 to %d bytes, "
        "not \".\" or \"..\", without \"/\".",
        name != nullptr ? name : "", static_cast<int>(kDFNameSize - 1));
    DiagPrintf("%s\n", text);
    UserNotice(text);
    return false;
}
