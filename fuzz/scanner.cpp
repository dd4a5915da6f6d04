// The card scanner with any delimiter bytes: the first three input bytes are
// the card mark, field delimiter and byte to drop, the rest is the file. The
// cards must be those of the byte-by-byte reading, and a list loaded with the
// native bytes must come back the same after saving.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "platform/support/Diagnostics.h"
#include "store/DataFile.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/NoticeReceiver.h"

namespace {

bool Same(unsigned char setting, unsigned char byte)
{
    return static_cast<int>(static_cast<signed char>(byte)) == static_cast<int>(setting);
}

struct Card
{
    std::string text;
    int32_t pos;
    int32_t lastLen;
};

// The scanner as the rules say it, one byte at a time, on a copy.
std::vector<Card> Reference(const std::string& data, unsigned char send, unsigned char fend,
                            unsigned char dnicht)
{
    std::vector<Card> cards;
    const int32_t size = static_cast<int32_t>(data.size());
    int32_t pos = 0;
    bool cut = false;
    for (;;) {
        int32_t p = cut ? pos : pos + 1;
        if (pos == 0 && size > 0 && !Same(send, data[0]))
            p = 0;
        cut = false;
        if (p >= size)
            break;
        std::string stored;
        auto kept = [&](unsigned char c) { return !Same(dnicht, Same(fend, c) ? 2 : c); };
        if (!Same(send, data[p])) {
            while (p < size && !Same(send, data[p])) {
                unsigned char c = data[p++];
                if (Same(fend, c))
                    c = 2;
                if (Same(dnicht, c))
                    continue;
                stored.push_back(static_cast<char>(c));
                if (stored.size() == 5119) {
                    // the rest begins the next card; dropped bytes begin none
                    while (p < size && !Same(send, data[p]) && !kept(data[p]))
                        p++;
                    cut = p < size && !Same(send, data[p]);
                    break;
                }
            }
        }
        // The card is a C string: a stored NUL ends it.
        stored.resize(strlen(stored.c_str()));
        cards.push_back({stored, p, p - pos});
        pos = p;
    }
    return cards;
}

// The engine's notices are dropped: a run is judged by its crashes.
class QuietNotices : public NoticeReceiver
{
  public:
    void Notice(const char*, notice_kind) override {}
};

bool Fill(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = size == 0 || fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

std::string sInput;
std::string sSaved;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // FUZZ_VERBOSE=1 shows the diagnostics when replaying a finding.
    SetDiagnosticsStream(getenv("FUZZ_VERBOSE") != nullptr ? stderr : nullptr);
    static QuietNotices quiet;
    SetNoticeReceiver(&quiet);
    const std::string made = fuzz::MakeFolder("fuzz-scanner");
    sInput = made + "/cards";
    sSaved = made + "/saved";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const unsigned char send = data[0], fend = data[1], dnicht = data[2];
    const std::string file(reinterpret_cast<const char*>(data + 3), size - 3);
    if (!Fill(sInput, data + 3, size - 3))
        abort();
    const std::string& path = sInput;
    const std::vector<Card> expected = Reference(file, send, fend, dnicht);

    FileToRam::SetStaticImpDefs(send, fend, dnicht, true);
    {
        FileToRam buffer(path.c_str());
        if (buffer.flag != 1 || buffer.size != static_cast<int32>(file.size()))
            abort();
        size_t n = 0;
        while (char* text = buffer.ScanDaten()) {
            if (n >= expected.size() || expected[n].text != text || expected[n].pos != buffer.pos ||
                expected[n].lastLen != buffer.lastLen)
                abort();
            n++;
        }
        if (n != expected.size())
            abort();
    }

    // The same through a list, and the fields of its cards.
    ListHead* list = ListCreate();
    if (LoadFileInList(list, path.c_str()) != 1 || list->anzahl != expected.size())
        abort();
    if (FileToRam::send != 1 || FileToRam::fend != 2 || FileToRam::dnicht != 0)
        abort();
    uint32 i = 0;
    int32 most = 0;
    for (Knot* node = list->first; node != nullptr; node = node->next, i++) {
        if (expected[i].text != node->card->text || list->index[i] != node)
            abort();
        int32 count = 0;
        for (const char* t = node->card->text; *t != '\0'; t++)
            count += *t == 2;
        most = count > most ? count : most;
    }
    if (list->AnzCells != most)
        abort();
    for (uint32 card = 0; card < list->anzahl && card < 4; card++) {
        for (uint32 id = 0; id <= static_cast<uint32>(most) + 1; id++) {
            const char* field = GetFieldFromIndex(list, card, id);
            if (field == nullptr || strlen(field) > kMaxFieldLength)
                abort();
        }
    }

    // Cards read with the native bytes survive a save and a load unchanged.
    if (send == 1 && fend == 2 && dnicht == 0 && list->anzahl > 0) {
        if (ListSave(list, sSaved.c_str()) != 1)
            abort();
        ListHead* again = ListCreate();
        LoadFileInList(again, sSaved.c_str());
        // The format has no room for an empty last card: its mark ends the file.
        uint32 kept = list->anzahl;
        if (list->last->card->text[0] == '\0')
            kept--;
        if (again->anzahl != kept)
            abort();
        for (Knot *a = list->first, *b = again->first; b != nullptr; a = a->next, b = b->next) {
            if (strcmp(a->card->text, b->card->text) != 0)
                abort();
        }
        ListDelAll(again);
    }
    ListDelAll(list);
    return 0;
}
