// The variable store under a sequence of set, find and erase steps read from
// the input; after every step the area must still be whole records that
// fill exactly the used bytes, below the capacity, and a lookup of the
// step's name must find the record a walk over the area finds.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/support/Diagnostics.h"
#include "report/VyVarRam.h"

namespace {

class Input
{
  public:
    Input(const uint8_t* bytes, size_t size) : fBytes(bytes), fSize(size) {}
    bool Done() const { return fPos >= fSize; }
    uint8_t Byte() { return fPos < fSize ? fBytes[fPos++] : 0; }
    // A text of up to max bytes, NULs left out.
    std::string Text(size_t max)
    {
        size_t length = Byte() % (max + 1);
        std::string text;
        while (length-- > 0 && fPos < fSize) {
            char c = static_cast<char>(fBytes[fPos++]);
            if (c != '\0')
                text.push_back(c);
        }
        return text;
    }

  private:
    const uint8_t* fBytes;
    size_t fSize;
    size_t fPos = 0;
};

void CheckArea(const VyVarRam& store)
{
    if (store.Used() < 0 ||
        (store.Used() > 0 && static_cast<uint32>(store.Used()) >= store.Capacity()))
        abort();
    int32 off = 0;
    while (off < store.Used()) {
        const unsigned char* r = reinterpret_cast<const unsigned char*>(store.Data()) + off;
        int n = r[1];
        if (r[0] != 0x01 || r[2] != '[' || n < 1 || n > kVarNameMax)
            abort();
        int v = r[4 + n];
        if (r[3 + n] != ']' || r[5 + n] != '[' || v < 1 || v > kVarValueMax ||
            r[6 + n + v] != ']' || r[7 + n + v] != 0)
            abort();
        if (memchr(r + 3, 0, n) != nullptr || memchr(r + 6 + n, 0, v) != nullptr)
            abort();
        off += n + v + 8;
    }
    if (off != store.Used())
        abort();
}

// The first record named name, found by walking the area; -1 when none.
int32 LinearFind(const VyVarRam& store, const std::string& name)
{
    for (int32 off = 0; off < store.Used();) {
        const unsigned char* r = reinterpret_cast<const unsigned char*>(store.Data()) + off;
        if (r[1] == name.size() && memcmp(r + 3, name.data(), name.size()) == 0)
            return off;
        off += r[1] + r[4 + r[1]] + 8;
    }
    return -1;
}

// The store's lookup (through its name index) finds what the walk finds.
void CheckLookup(VyVarRam& store, const std::string& name)
{
    int32 want = LinearFind(store, name);
    bool found = store.FindeID(name.c_str());
    if (found != (want >= 0))
        abort();
    if (!found)
        return;
    const unsigned char* r = reinterpret_cast<const unsigned char*>(store.Data()) + want;
    if (store.LastPos() != static_cast<uint32>(want) ||
        std::string(store.CurValue()) !=
            std::string(reinterpret_cast<const char*>(r) + 6 + r[1], r[4 + r[1]]))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    SetDiagnosticsStream(nullptr);
    Input in(bytes, size);
    VyVarRam store;
    // Small areas fill up quickly, so the full-area paths are reached.
    store.Init("fuzz", 16 + in.Byte() * 8u);
    while (!in.Done()) {
        std::string name;
        switch (in.Byte() % 8) {
        case 0:
        case 1: {
            name = in.Text(12);
            std::string value = in.Text(300);
            store.AddVar(name.c_str(), value.c_str());
            break;
        }
        case 2: {
            name = in.Text(12);
            if (store.FindeID(name.c_str()) && strcmp(store.CurName(), name.c_str()) != 0)
                abort();
            break;
        }
        case 3: {
            name = in.Text(12);
            store.IsVaria(name.c_str());
            break;
        }
        case 4: {
            uint32 high = in.Byte();
            uint32 at = (high << 8 | in.Byte()) % store.Capacity();
            store.EraseVarFrom(store.Data() + at);
            break;
        }
        case 5: {
            name = in.Text(12);
            std::string value = in.Text(300);
            store.PutVarToEnd(name.c_str(), value.c_str());
            break;
        }
        case 6: {
            name = in.Text(12);
            if (store.IsVaria(name.c_str()) && store.FindeID(name.c_str()))
                store.EraseVarFrom(store.Data() + store.LastPos());
            break;
        }
        default:
            // The names every job sets, replaced again and again.
            store.AddVar("REC_NR$", in.Text(6).c_str());
            store.AddVar("JOB_INIT", "x");
            name = "REC_NR$";
            break;
        }
        CheckArea(store);
        CheckLookup(store, name.substr(0, kVarNameMax));
    }
    return 0;
}
