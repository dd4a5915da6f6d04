// The memo file of a dBase table (.dbt or .fpt beside it): finding and
// opening it, and the text of a memo field's block.

#include "import/xBase.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "import/private/xBasePrivate.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "platform/support/StringUtil.h"

using namespace xbase_private;

namespace {

// One file that may be the memo file. OpenMemoFile tries them in sorted order and keeps the first
// it can open and read.
struct MemoCandidate
{
    std::string path;
    int rank; // lower is tried first
};

// The files of dir named base + ".dbt" or ".fpt", in any case of the
// extension (and, after those, of the name): tables copied from systems that
// ignore case often carry "NAME.dbf" beside "NAME.FPT".
std::vector<MemoCandidate> MemoCandidates(const char* dir, const char* base, bool foxFirst)
{
    std::vector<MemoCandidate> found;
    DIR* folder = opendir(dir);
    if (folder == nullptr)
        return found;
    const size_t baseLength = strlen(base);
    while (dirent* entry = readdir(folder)) {
        const char* name = entry->d_name;
        // Both extensions are four bytes long with their dot, so the length test also fixes where
        // the extension starts.
        if (strlen(name) != baseLength + 4 || strncasecmp(name, base, baseLength) != 0)
            continue;
        const char* ext = name + baseLength;
        const bool fox = strcasecmp(ext, ".fpt") == 0;
        if (!fox && strcasecmp(ext, ".dbt") != 0)
            continue;
        // The preferred extension gets 0 and the other 1; a name that differs in case adds 2. With
        // foxFirst and base "NAME", "NAME.FPT" ranks 0, "NAME.dbt" 1, "name.fpt" 2 and "name.dbt"
        // 3.
        int rank = fox == foxFirst ? 0 : 1;
        if (strncmp(name, base, baseLength) != 0)
            rank += 2;
        found.push_back({std::string(dir) + "/" + name, rank});
    }
    closedir(folder);
    std::stable_sort(found.begin(), found.end(),
                     [](const MemoCandidate& a, const MemoCandidate& b) {
                         // readdir gives no fixed order, so equal ranks are settled by path and
                         // the same folder always yields the same choice.
                         return a.rank < b.rank || (a.rank == b.rank && a.path < b.path);
                     });
    return found;
}

} // namespace

// A 'B' field of width 8 holds its value in the record itself; at other widths it refers to the
// memo file.
bool xBase::InMemoFile(char type, size_t length)
{
    return type == 'M' || type == 'G' || type == 'P' || (type == 'B' && length != 8);
}

// The memo file beside the table: the table's name with .dbt or .fpt.
void xBase::OpenMemoFile()
{
    char dir[B_PATH_NAME_LENGTH];
    BoundedCopy(dir, fPath);
    char* slash = strrchr(dir, '/');
    const char* leaf = fPath;
    if (slash != nullptr) {
        // The offset found in the copy is applied to fPath, so leaf is untouched by the cut made
        // in dir. For "/T.DBF" the slash is kept and the folder is "/", not an empty string.
        leaf = fPath + (slash - dir) + 1;
        *(slash == dir ? slash + 1 : slash) = '\0';
    } else {
        BoundedCopy(dir, ".");
    }
    char base[B_PATH_NAME_LENGTH];
    BoundedCopy(base, leaf);
    // Only the last dot counts: "a.b.dbf" gives the base "a.b".
    char* dot = strrchr(base, '.');
    if (dot != nullptr)
        *dot = '\0';
    const bool foxFirst = fFoxPro || fHeader[0] == 0xF5 || fHeader[0] == 0xFB;
    for (const MemoCandidate& candidate : MemoCandidates(dir, base, foxFirst)) {
        const char* path = candidate.path.c_str();
        // Without O_NONBLOCK, opening a pipe that bears the name would wait for a writer. The flag
        // is cleared again once fstat has shown a regular file.
        int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd < 0)
            continue;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            close(fd);
            continue;
        }
        // 24 bytes cover the block size of both formats, at offset 6 or 20. A shorter file is
        // passed over.
        uint8 head[24] = {};
        if (pread(fd, head, sizeof(head), 0) != ssize_t(sizeof(head))) {
            close(fd);
            continue;
        }
        fMemoFox = strcasecmp(path + strlen(path) - 4, ".fpt") == 0;
        if (fMemoFox) {
            // Big-endian, unlike the .dbt header: the bytes 0x02 0x00 give 512.
            fMemoBlock = uint32(head[6] << 8 | head[7]);
        } else {
            // dBase IV and later keep the block size in the header
            const uint32 size = Le16(head + 20);
            // This never gives 0, so the zero test below can only reject an .fpt file.
            fMemoBlock = size >= 64 ? size : 512;
        }
        if (fMemoBlock == 0) {
            close(fd);
            continue;
        }
        // From here fMemo owns the descriptor; until then every failing branch has to close it.
        fMemo = fdopen(fd, "rb");
        if (fMemo == nullptr) {
            close(fd);
            continue;
        }
        fMemoSize = st.st_size;
        DiagPrintf("xBase: memo file '%s', blocks of %u\n", path, fMemoBlock);
        return;
    }
    // Also reached when candidates exist but none could be used. MemoText then treats each memo as
    // empty instead of failing.
    fMemoMissing = true;
    snprintf(fWarning, sizeof(fWarning),
             "the memo file '%.500s.dbt' or '%.500s.fpt' is missing: the memo fields are empty",
             base, base);
    DiagPrintf("xBase: %s\n", fWarning);
}

// Answers true with out untouched for an empty memo, and false when the reference or its block
// cannot be read.
bool xBase::MemoText(const char* bytes, size_t length, std::string* out,
                     CodePageConverter& converter, std::string* notes)
{
    if (fMemo == nullptr)
        return fMemoMissing;
    uint64 block = 0;
    // A four-byte field in a FoxPro table is a binary little-endian block number; otherwise the
    // number is written in digits, padded with blanks or zero bytes.
    if (fFoxPro && length == 4) {
        block = Le32(reinterpret_cast<const uint8*>(bytes));
    } else {
        bool digits = false;
        for (size_t i = 0; i < length; i++) {
            if (bytes[i] >= '0' && bytes[i] <= '9') {
                block = block * 10 + uint64(bytes[i] - '0');
                digits = true;
            } else if (bytes[i] != ' ' && bytes[i] != '\0') {
                return false;
            }
        }
        if (!digits)
            return true; // an empty memo
    }
    // Block 0 is where the memo file's own header lies, so it means no memo.
    if (block == 0)
        return true;
    // Block 3 with blocks of 512 starts at byte 1536.
    const uint64 at = block * fMemoBlock;
    if (at >= uint64(fMemoSize)) {
        char line[96];
        snprintf(line, sizeof(line), "xBase: memo block %llu lies beyond the memo file\n",
                 (unsigned long long)block);
        if (notes != nullptr)
            notes->append(line);
        else
            DiagPrintf("%s", line);
        return false;
    }
    // a card holds at most kCardLimit bytes: more is never read
    const uint64 available = uint64(fMemoSize) - at;
    // Read by position: cards are made on several threads at once.
    const int fd = fileno(fMemo);
    uint8 head[8];
    const ssize_t headRead = ReadAllAt(fd, head, sizeof(head), off_t(at));
    if (headRead < 0)
        return false;
    // Fewer than 8 bytes are accepted here, since a block without a head may be a short one at the
    // end of the file.
    const size_t headGot = size_t(headRead);
    uint64 textAt = at;
    uint64 textLength = 0;
    bool untilMark = false;
    if (fMemoFox) {
        if (headGot < 8)
            return false;
        textAt = at + 8;
        textLength = Be32(head + 4);
    } else if (headGot == 8 && head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 &&
               head[3] == 0x00) {
        textAt = at + 8;
        // This length counts the 8 bytes of the head: 20 means 12 bytes of text. A total below 8
        // gives 0 rather than wrapping round.
        const uint32 total = Le32(head + 4);
        textLength = total >= 8 ? total - 8 : 0;
    } else {
        untilMark = true;
        textLength = available;
    }
    // Keeps the unsigned subtraction below from wrapping.
    if (textAt > uint64(fMemoSize))
        return false;
    if (textLength > uint64(fMemoSize) - textAt)
        textLength = uint64(fMemoSize) - textAt;
    // The stored length can claim up to 4 GB, so it is bounded before the buffer is allocated.
    if (textLength > kCardLimit * 4)
        textLength = kCardLimit * 4;
    std::string raw(size_t(textLength), '\0');
    if (ReadAllAt(fd, raw.data(), raw.size(), off_t(textAt)) != ssize_t(raw.size()))
        return false;
    if (untilMark) {
        // Without a mark, all that was read is the text.
        size_t mark = raw.find('\x1A');
        if (mark != std::string::npos)
            raw.resize(mark);
    }
    converter.Convert(raw.data(), raw.size(), out);
    return true;
}
