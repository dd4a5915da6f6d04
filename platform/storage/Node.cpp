#include "platform/storage/Node.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/storage/Entry.h"
#include "platform/storage/SafeFile.h"
#include "platform/storage/private/StoragePrivate.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"

using namespace storage_private;

namespace {

const char kTypeAttrName[] = "BEOS:TYPE";
// The desktop's own type attribute, "user.mime_type": plain text.
const char kMimeKey[] = "mime_type";
const char kUserPrefix[] = "user.";
const char kSidecarSuffix[] = ".dvattr";
// A sidecar of the first form holds the attributes alone; the second names
// the content it belongs to (below).
const char kSidecarMagic[] = "DVATTR1\n";
const char kBoundSidecarMagic[] = "DVATTR2\n";
// Four 64-bit fields follow the second magic in the order size, seconds, nanoseconds, fingerprint,
// so the attribute records of a bound sidecar begin at byte 8 + 32 = 40.
const size_t kBindingSize = 8 + 8 + 8 + 8;
const size_t kFingerprintSpan = 4096;
const size_t kSidecarLimit = 64 * 1024 * 1024;
// Linux limits the full name of an extended attribute to 255 bytes.
const size_t kXattrNameMax = 255;

// Guards every read-modify-write of a sidecar file.
std::recursive_mutex sSidecarLock;

// DRAVO_NO_XATTR=1 makes the layer behave as on a file system without user
// attributes (read at each call, so tests can switch it).
bool XattrsDisabled()
{
    const char* value = getenv("DRAVO_NO_XATTR");
    return value != nullptr && *value != '\0' && strcmp(value, "0") != 0;
}

// Errors that mean "this file system keeps no such attribute": the sidecar
// takes the value instead.
bool RefusesXattr(int error)
{
    // E2BIG and ENOSPC concern the size or room of one value, so a node can have some attributes
    // in the file system and others in its sidecar. Errors not listed, such as EACCES, go back to
    // the caller.
    return error == ENOTSUP || error == EPERM || error == E2BIG || error == ENOSPC;
}

status_t KeyFor(const char* name, std::string* key)
{
    if (name == nullptr || *name == '\0')
        return B_BAD_VALUE;
    if (strcmp(name, kTypeAttrName) == 0) {
        *key = kMimeKey;
        return B_OK;
    }
    // The desktop's type attribute is reachable only as "BEOS:TYPE".
    if (strcmp(name, kMimeKey) == 0)
        return B_NOT_ALLOWED;
    size_t length = strlen(name);
    // The prefix takes 5 of the 255 bytes and leaves 250 for the name. The second test keeps room
    // for the NUL in the B_ATTR_NAME_LENGTH buffer that GetNextAttrName fills.
    if (length + sizeof(kUserPrefix) - 1 > kXattrNameMax || length >= B_ATTR_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    *key = name;
    return B_OK;
}

std::string NameForKey(const std::string& key)
{
    return key == kMimeKey ? std::string(kTypeAttrName) : key;
}

void PutUint32(std::string* out, uint32 value)
{
    out->push_back(char((value >> 24) & 0xff));
    out->push_back(char((value >> 16) & 0xff));
    out->push_back(char((value >> 8) & 0xff));
    out->push_back(char(value & 0xff));
}

uint32 GetUint32(const char* data)
{
    // Plain char may be signed; without the unsigned view a byte such as 0xff would widen to a
    // negative number and spoil the higher bytes.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    return (uint32(bytes[0]) << 24) | (uint32(bytes[1]) << 16) | (uint32(bytes[2]) << 8) |
           uint32(bytes[3]);
}

// #pragma mark - sidecar

typedef std::map<std::string, std::string> AttrMap;

void PutUint64(std::string* out, uint64 value)
{
    PutUint32(out, uint32(value >> 32));
    PutUint32(out, uint32(value));
}

uint64 GetUint64(const char* data)
{
    return (uint64(GetUint32(data)) << 32) | GetUint32(data + 4);
}

// What names the content of a regular file: its size, its modification
// time and a fingerprint of its first and last bytes. A file renamed keeps
// all three; new content (another file renamed over it, a crash between
// renaming a file and its sidecar) changes them. Non-regular nodes (folders)
// are not bound: their size changes with what they hold.
struct ContentBinding
{
    uint64 size = 0;
    uint64 seconds = 0;
    uint64 nanoseconds = 0;
    uint64 fingerprint = 0;

    // All four fields have to agree, so a rewrite with identical bytes but a new modification time
    // also counts as other content.
    bool operator==(const ContentBinding&) const = default;
};

void Mix(uint64* hash, const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        *hash ^= uint8(bytes[i]);
        *hash *= 1099511628211ull;
    }
}

// B_OK with the binding of a regular file; B_BAD_TYPE for another node.
status_t BindingOf(const std::string& path, ContentBinding* binding)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the type
    // check below then turns away.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return StatusFromErrno(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return B_BAD_TYPE;
    }
    binding->size = uint64(st.st_size);
    binding->seconds = uint64(st.st_mtim.tv_sec);
    binding->nanoseconds = uint64(st.st_mtim.tv_nsec);
    uint64 hash = 14695981039346656037ull;
    char buffer[kFingerprintSpan];
    off_t offsets[2] = {
        0, st.st_size > off_t(kFingerprintSpan) ? st.st_size - off_t(kFingerprintSpan) : off_t(0)};
    // A file of 10000 bytes is hashed over bytes 0 to 4095 and 5904 to 9999. In one of 6000 bytes
    // the second span starts at 1904 and overlaps the first; one of 4096 bytes or fewer is read
    // once.
    for (int part = 0; part < (st.st_size > off_t(kFingerprintSpan) ? 2 : 1); part++) {
        ssize_t got = pread(fd, buffer, sizeof(buffer), offsets[part]);
        if (got < 0) {
            status_t status = StatusFromErrno(errno);
            close(fd);
            return status;
        }
        Mix(&hash, buffer, size_t(got));
    }
    close(fd);
    binding->fingerprint = hash;
    return B_OK;
}

// The attributes one sidecar holds for one content. A sidecar of the second
// form may hold two: while a file is replaced, the sidecar names the old
// content and the new, so that whichever stands at the name when the
// replace is cut short finds its own (a pair with an empty name, whose value
// is the next binding, starts the second).
struct Section
{
    ContentBinding binding;
    AttrMap attrs;
};

void PutBinding(std::string* out, const ContentBinding& binding)
{
    PutUint64(out, binding.size);
    PutUint64(out, binding.seconds);
    PutUint64(out, binding.nanoseconds);
    PutUint64(out, binding.fingerprint);
}

ContentBinding GetBinding(const char* data)
{
    ContentBinding binding;
    binding.size = GetUint64(data);
    binding.seconds = GetUint64(data + 8);
    binding.nanoseconds = GetUint64(data + 16);
    binding.fingerprint = GetUint64(data + 24);
    return binding;
}

// The sections of a sidecar's content; bound false for the first form (one
// section that names no content).
status_t ParseSidecar(const std::string& content, std::vector<Section>* sections, bool* bound)
{
    sections->clear();
    const size_t magicLength = sizeof(kSidecarMagic) - 1;
    size_t pos = magicLength;
    sections->emplace_back();
    *bound = content.compare(0, magicLength, kBoundSidecarMagic) == 0;
    if (*bound) {
        if (content.size() < magicLength + kBindingSize)
            return B_BAD_DATA;
        sections->back().binding = GetBinding(content.data() + pos);
        pos += kBindingSize;
    } else if (content.compare(0, magicLength, kSidecarMagic) != 0) {
        return B_BAD_DATA;
    }
    while (pos < content.size()) {
        std::string parts[2];
        for (std::string& part : parts) {
            if (content.size() - pos < 4)
                return B_BAD_DATA;
            size_t length = GetUint32(content.data() + pos);
            pos += 4;
            if (content.size() - pos < length)
                return B_BAD_DATA;
            part.assign(content, pos, length);
            pos += length;
        }
        if (parts[0].empty()) {
            if (!*bound || parts[1].size() != kBindingSize)
                return B_BAD_DATA;
            sections->emplace_back();
            sections->back().binding = GetBinding(parts[1].data());
            continue;
        }
        sections->back().attrs[parts[0]] = parts[1];
    }
    return B_OK;
}

std::string EncodeSidecar(const std::vector<Section>& sections, bool bound)
{
    std::string content(bound ? kBoundSidecarMagic : kSidecarMagic);
    for (size_t i = 0; i < sections.size(); i++) {
        if (bound && i == 0) {
            PutBinding(&content, sections[i].binding);
        } else if (bound) {
            std::string binding;
            PutBinding(&binding, sections[i].binding);
            PutUint32(&content, 0);
            PutUint32(&content, uint32(binding.size()));
            content += binding;
        }
        for (const auto& [key, value] : sections[i].attrs) {
            PutUint32(&content, uint32(key.size()));
            content += key;
            PutUint32(&content, uint32(value.size()));
            content += value;
        }
    }
    return content;
}

// Loads the attributes kept beside nodePath. A sidecar that names other
// content than the node's answers B_MISMATCHED_VALUES (its attributes are
// not the node's; attrs stays empty). A sidecar of the first form names no
// content: it was written after the content it belongs to, so one older
// than the file's content belongs to other content too.
status_t LoadSidecar(const std::string& sidecar, const std::string& nodePath, AttrMap* attrs)
{
    attrs->clear();
    std::string content;
    status_t status = ReadWholeFile(sidecar, &content, kSidecarLimit);
    if (status == B_ENTRY_NOT_FOUND)
        return B_OK;
    if (status != B_OK)
        return status;
    std::vector<Section> sections;
    bool bound = false;
    status = ParseSidecar(content, &sections, &bound);
    if (status != B_OK)
        return status;
    ContentBinding actual;
    status = BindingOf(nodePath, &actual);
    if (status != B_OK && status != B_BAD_TYPE)
        return status;
    const bool regular = status == B_OK;
    const Section* own = &sections.back();
    if (bound && regular) {
        own = nullptr;
        for (const Section& section : sections) {
            if (section.binding == actual)
                own = &section;
        }
    } else if (!bound && regular) {
        struct stat side;
        if (stat(sidecar.c_str(), &side) == 0 &&
            (uint64(side.st_mtim.tv_sec) < actual.seconds ||
             (uint64(side.st_mtim.tv_sec) == actual.seconds &&
              uint64(side.st_mtim.tv_nsec) < actual.nanoseconds)))
            own = nullptr;
    }
    if (own == nullptr) {
        DiagPrintf("attributes beside '%s' belong to other content: not used\n", nodePath.c_str());
        return B_MISMATCHED_VALUES;
    }
    *attrs = own->attrs;
    return B_OK;
}

status_t WriteSidecar(const std::string& sidecar, const std::string& nodePath,
                      const std::string& content)
{
    // A sidecar that could not be read back would take every attribute
    // of the file with it.
    if (content.size() > kSidecarLimit)
        return B_FILE_TOO_LARGE;
    // Whoever may read the file may read what is said about it.
    struct stat st;
    mode_t mode = stat(nodePath.c_str(), &st) == 0 ? ((st.st_mode & 0666) | 0600) : 0644;
    return WriteFileSafely(sidecar.c_str(), content.data(), content.size(),
                           {.attributes = B_SAFE_PLAIN_FILE, .newMode = mode});
}

status_t SaveSidecar(const std::string& sidecar, const std::string& nodePath, const AttrMap& attrs)
{
    if (attrs.empty()) {
        if (unlink(sidecar.c_str()) != 0 && errno != ENOENT)
            return StatusFromErrno(errno);
        return B_OK;
    }
    // The sidecar names the content it is written for, so that a reader
    // never takes it for the attributes of other content.
    std::vector<Section> sections(1);
    sections[0].attrs = attrs;
    status_t bound = BindingOf(nodePath, &sections[0].binding);
    if (bound != B_OK && bound != B_BAD_TYPE)
        return bound;
    return WriteSidecar(sidecar, nodePath, EncodeSidecar(sections, bound == B_OK));
}

// #pragma mark - raw values: extended attributes first, then the sidecar

status_t XattrGet(const std::string& path, const std::string& key, std::string* value, int* error)
{
    std::string full = kUserPrefix + key;
    // The size is asked for first and the value read second. A value that grew between the two
    // calls fails with ERANGE and starts another round; one that shrank is cut to the length
    // really read.
    for (;;) {
        ssize_t size = getxattr(path.c_str(), full.c_str(), nullptr, 0);
        if (size < 0) {
            *error = errno;
            return StatusFromErrno(errno);
        }
        value->resize(size_t(size));
        ssize_t got = getxattr(path.c_str(), full.c_str(), value->data(), value->size());
        if (got >= 0) {
            value->resize(size_t(got));
            *error = 0;
            return B_OK;
        }
        if (errno != ERANGE) {
            *error = errno;
            return StatusFromErrno(errno);
        }
    }
}

status_t RawGet(const std::string& path, const std::string& key, std::string* value)
{
    if (!XattrsDisabled()) {
        int error = 0;
        status_t status = XattrGet(path, key, value, &error);
        if (status == B_OK)
            return B_OK;
        // Whatever made a write fall back to the sidecar makes the read look there too.
        if (error != ENODATA && !RefusesXattr(error))
            return status;
    }
    // The lock spans the load, so this thread cannot catch RenameNode between moving a file and
    // moving its sidecar.
    std::lock_guard<std::recursive_mutex> lock(sSidecarLock);
    AttrMap attrs;
    status_t status = LoadSidecar(NodeSidecarPath(path.c_str()), path, &attrs);
    if (status != B_OK)
        return status;
    auto found = attrs.find(key);
    if (found == attrs.end())
        return B_ENTRY_NOT_FOUND;
    *value = found->second;
    return B_OK;
}

// Sets one key, or removes it when value is null, by loading, changing and rewriting the whole
// sidecar under the lock.
status_t SidecarSet(const std::string& path, const std::string& key, const std::string* value)
{
    std::string sidecar = NodeSidecarPath(path.c_str());
    if (sidecar.empty())
        return B_BAD_VALUE;
    // The dot and the suffix add 8 characters, so a node whose name is longer than 247 bytes
    // cannot have a sidecar.
    if (LeafOf(sidecar).size() > 255)
        return B_NAME_TOO_LONG;
    std::lock_guard<std::recursive_mutex> lock(sSidecarLock);
    AttrMap attrs;
    status_t status = LoadSidecar(sidecar, path, &attrs);
    // Attributes of other content are dropped, not merged with new ones.
    if (status == B_MISMATCHED_VALUES)
        attrs.clear();
    else if (status != B_OK)
        return status;
    if (value == nullptr) {
        // After a mismatch the map is empty, so a removal ends here and the sidecar of other
        // content stays on disk unchanged.
        if (attrs.erase(key) == 0)
            return B_ENTRY_NOT_FOUND;
    } else {
        attrs[key] = *value;
    }
    return SaveSidecar(sidecar, path, attrs);
}

bool SidecarExists(const std::string& path)
{
    struct stat st;
    return stat(NodeSidecarPath(path.c_str()).c_str(), &st) == 0;
}

status_t RawSet(const std::string& path, const std::string& key, const std::string& value)
{
    if (!XattrsDisabled()) {
        std::string full = kUserPrefix + key;
        if (setxattr(path.c_str(), full.c_str(), value.data(), value.size(), 0) == 0) {
            // One copy only: an older value beside the file would come back.
            if (SidecarExists(path))
                SidecarSet(path, key, nullptr);
            return B_OK;
        }
        if (!RefusesXattr(errno))
            return StatusFromErrno(errno);
    }
    status_t status = SidecarSet(path, key, &value);
    // RawGet asks the file system first, so an older extended attribute would hide the value just
    // saved. It is removed only after the sidecar is written, so that a failed save leaves the old
    // value readable.
    if (status == B_OK && !XattrsDisabled())
        removexattr(path.c_str(), (kUserPrefix + key).c_str());
    return status;
}

status_t RawRemove(const std::string& path, const std::string& key)
{
    bool removed = false;
    if (!XattrsDisabled()) {
        // An absent attribute or a file system without them is no failure yet, because the key may
        // still be in the sidecar.
        if (removexattr(path.c_str(), (kUserPrefix + key).c_str()) == 0)
            removed = true;
        else if (errno != ENODATA && errno != ENOTSUP)
            return StatusFromErrno(errno);
    }
    if (SidecarExists(path)) {
        status_t status = SidecarSet(path, key, nullptr);
        if (status == B_OK)
            removed = true;
        else if (status != B_ENTRY_NOT_FOUND)
            return status;
    }
    return removed ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t RawList(const std::string& path, std::vector<std::string>* keys)
{
    keys->clear();
    if (!XattrsDisabled()) {
        std::string names;
        for (;;) {
            // Same two-step read as in XattrGet, repeated when names were added in between.
            // ENOTSUP ends the loop, and the sidecar alone is listed.
            ssize_t size = listxattr(path.c_str(), nullptr, 0);
            if (size < 0) {
                if (errno == ENOTSUP)
                    break;
                return StatusFromErrno(errno);
            }
            names.resize(size_t(size));
            ssize_t got = listxattr(path.c_str(), names.data(), names.size());
            if (got >= 0) {
                names.resize(size_t(got));
                break;
            }
            if (errno != ERANGE)
                return StatusFromErrno(errno);
        }
        const size_t prefixLength = sizeof(kUserPrefix) - 1;
        // The kernel returns the names one after another, each ended by a NUL. Names outside the
        // prefix are skipped, and so is the bare prefix: "security.x" and "user.note" give the
        // single key "note".
        for (size_t pos = 0; pos < names.size();) {
            size_t end = names.find('\0', pos);
            if (end == std::string::npos)
                end = names.size();
            std::string name = names.substr(pos, end - pos);
            if (name.size() > prefixLength && name.compare(0, prefixLength, kUserPrefix) == 0)
                keys->push_back(name.substr(prefixLength));
            pos = end + 1;
        }
    }
    std::lock_guard<std::recursive_mutex> lock(sSidecarLock);
    AttrMap attrs;
    status_t status = LoadSidecar(NodeSidecarPath(path.c_str()), path, &attrs);
    // A sidecar of other content lists nothing (its values read as
    // B_MISMATCHED_VALUES), so its attributes are never copied onward.
    if (status != B_OK && status != B_MISMATCHED_VALUES)
        return status;
    for (const auto& entry : attrs) {
        if (std::find(keys->begin(), keys->end(), entry.first) == keys->end())
            keys->push_back(entry.first);
    }
    return B_OK;
}

// The data part of a kept value and its type.
void SplitValue(const std::string& key, const std::string& raw, type_code* type, std::string* data)
{
    // The MIME type is stored without a type code or NUL, so both are supplied here: "text/plain"
    // is 10 bytes stored and 11 bytes of data. Anything after an embedded NUL is dropped.
    if (key == kMimeKey) {
        *type = B_MIME_STRING_TYPE;
        size_t end = raw.find('\0');
        *data = raw.substr(0, end);
        data->push_back('\0');
    } else if (raw.size() >= 4) {
        *type = GetUint32(raw.data());
        data->assign(raw, 4, std::string::npos);
    } else {
        // Written by some other program without a type code.
        *type = B_RAW_TYPE;
        *data = raw;
    }
}

status_t ResolveNode(const char* path, std::string* resolved)
{
    std::string normal = NormalPath(path);
    if (normal.empty())
        return B_BAD_VALUE;
    // realpath fails for a node that does not exist and follows links, so a sidecar is looked for
    // beside a link's target, not beside the link.
    char* real = realpath(normal.c_str(), nullptr);
    if (real == nullptr)
        return StatusFromErrno(errno);
    *resolved = real;
    free(real);
    return B_OK;
}

} // namespace

// #pragma mark - BNode

BNode::BNode() : fStatus(B_NO_INIT), fAttrIndex(0), fAttrsListed(false) {}

BNode::BNode(const char* path) : BNode()
{
    SetTo(path);
}

BNode::BNode(const entry_ref* ref) : BNode()
{
    SetTo(ref);
}

BNode::BNode(const BEntry* entry) : BNode()
{
    SetTo(entry);
}

// Copies the path and status but not the listing, so the copy's GetNextAttrName starts from the
// first name.
BNode::BNode(const BNode& other)
    : fPath(other.fPath), fStatus(other.fStatus), fAttrIndex(0), fAttrsListed(false)
{
}

BNode& BNode::operator=(const BNode& other)
{
    if (this != &other) {
        fPath = other.fPath;
        fStatus = other.fStatus;
        RewindAttrs();
    }
    return *this;
}

BNode::~BNode() = default;

status_t BNode::SetTo(const char* path)
{
    // The qualified call runs this class's Unset even when a derived class overrides it, so only
    // the fields of BNode are reset.
    BNode::Unset();
    std::string resolved;
    status_t status = ResolveNode(path, &resolved);
    if (status != B_OK)
        return fStatus = status;
    return SetPathDirect(resolved);
}

status_t BNode::SetTo(const entry_ref* ref)
{
    if (ref == nullptr || !ref->IsValid()) {
        BNode::Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref->PathCString());
}

status_t BNode::SetTo(const BEntry* entry)
{
    if (entry == nullptr || entry->InitCheck() != B_OK) {
        BNode::Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(entry->PathCString());
}

// Takes the path unchecked, so the caller must hand in an absolute path of an existing node with
// links resolved; the sidecar's place is derived from this text.
status_t BNode::SetPathDirect(const std::string& absolutePath)
{
    fPath = absolutePath;
    RewindAttrs();
    return fStatus = B_OK;
}

status_t BNode::SetInitStatus(status_t status)
{
    fPath.clear();
    RewindAttrs();
    return fStatus = status;
}

void BNode::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
    RewindAttrs();
}

ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer,
                        size_t length) const
{
    if (fStatus != B_OK)
        return fStatus;
    if ((buffer == nullptr && length > 0) || offset < 0)
        return B_BAD_VALUE;
    std::string key;
    status_t status = KeyFor(name, &key);
    if (status != B_OK)
        return status;
    std::string raw;
    status = RawGet(fPath, key, &raw);
    if (status != B_OK)
        return status;
    type_code type;
    std::string data;
    SplitValue(key, raw, &type, &data);
    // Reading at or past the end answers 0, not an error. With 10 bytes of data, offset 6 and
    // length 8 give 4 bytes.
    if (size_t(offset) >= data.size())
        return 0;
    size_t count = std::min(length, data.size() - size_t(offset));
    if (count > 0)
        memcpy(buffer, data.data() + offset, count);
    return ssize_t(count);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                         size_t length)
{
    if (fStatus != B_OK)
        return fStatus;
    // Keeping length within SSIZE_MAX lets it be returned as ssize_t and keeps the sum below from
    // wrapping in 64 bits.
    if ((buffer == nullptr && length > 0) || offset < 0 || length > size_t(SSIZE_MAX))
        return B_BAD_VALUE;
    if (uint64(offset) + length > kSidecarLimit)
        return B_FILE_TOO_LARGE;
    std::string key;
    status_t status = KeyFor(name, &key);
    if (status != B_OK)
        return status;
    const char* bytes = static_cast<const char*>(buffer);
    std::string raw;
    // The MIME type is written as one whole string, and the type argument plays no part in it.
    if (key == kMimeKey) {
        // The desktop keeps the type as plain text, without the NUL.
        if (offset != 0)
            return B_BAD_VALUE;
        std::string text(bytes, length);
        text.resize(strnlen(text.c_str(), text.size()));
        if (!IsValidMimeType(text.c_str()))
            return B_BAD_VALUE;
        raw = text;
    } else {
        std::string data;
        // A write at an offset also keeps the old data behind the written range: "abcdef" with X
        // at offset 4 becomes "abcdXf". A gap is filled with zeros: 2 old bytes and 3 new ones at
        // offset 5 give 8 bytes, of which bytes 2 to 4 are zero.
        if (offset > 0) {
            std::string old;
            status = RawGet(fPath, key, &old);
            if (status == B_OK) {
                type_code oldType;
                SplitValue(key, old, &oldType, &data);
            } else if (status != B_ENTRY_NOT_FOUND) {
                // B_MISMATCHED_VALUES stops the write here, because the old bytes are needed; a
                // write at offset 0 does not read them and replaces the foreign sidecar.
                return status;
            }
            if (data.size() < size_t(offset) + length)
                data.resize(size_t(offset) + length, '\0');
            if (length > 0)
                memcpy(data.data() + offset, bytes, length);
        } else if (length > 0) {
            data.assign(bytes, length);
        }
        // The new type code applies to the whole value, also to bytes kept from an attribute of
        // another type.
        PutUint32(&raw, type);
        raw += data;
    }
    status = RawSet(fPath, key, raw);
    if (status != B_OK)
        return status;
    return ssize_t(length);
}

status_t BNode::RemoveAttr(const char* name)
{
    if (fStatus != B_OK)
        return fStatus;
    std::string key;
    status_t status = KeyFor(name, &key);
    if (status != B_OK)
        return status;
    return RawRemove(fPath, key);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
    if (fStatus != B_OK)
        return fStatus;
    if (info == nullptr)
        return B_BAD_VALUE;
    std::string key;
    status_t status = KeyFor(name, &key);
    if (status != B_OK)
        return status;
    std::string raw;
    status = RawGet(fPath, key, &raw);
    if (status != B_OK)
        return status;
    type_code type;
    std::string data;
    SplitValue(key, raw, &type, &data);
    info->type = type;
    // Counts the data as ReadAttr delivers it: the 4-byte type code is left out, and for the MIME
    // type the added NUL is included.
    info->size = off_t(data.size());
    return B_OK;
}

status_t BNode::GetNextAttrName(char* buffer)
{
    if (fStatus != B_OK)
        return fStatus;
    if (buffer == nullptr)
        return B_BAD_VALUE;
    // The names are gathered on the first call and handed out from that list, so attributes added
    // or removed meanwhile do not disturb the walk. When listing fails, fAttrsListed stays false
    // and the next call tries again.
    if (!fAttrsListed) {
        std::vector<std::string> keys;
        status_t status = RawList(fPath, &keys);
        if (status != B_OK)
            return status;
        fAttrNames.clear();
        for (const std::string& key : keys)
            fAttrNames.push_back(NameForKey(key));
        fAttrIndex = 0;
        fAttrsListed = true;
    }
    if (fAttrIndex >= fAttrNames.size())
        return B_ENTRY_NOT_FOUND;
    BoundedCopy(buffer, fAttrNames[fAttrIndex++].c_str(), B_ATTR_NAME_LENGTH);
    return B_OK;
}

status_t BNode::RewindAttrs()
{
    fAttrNames.clear();
    fAttrIndex = 0;
    fAttrsListed = false;
    return fStatus == B_OK ? B_OK : fStatus;
}

// #pragma mark - free functions

std::string NodeSidecarPath(const char* path)
{
    std::string normal = NormalPath(path);
    if (normal.empty() || normal == "/")
        return std::string();
    std::string parent = ParentOf(normal);
    // Emptied so that the slash added below is not doubled: "/x" gives "/.x.dvattr" and
    // "/home/b.txt" gives "/home/.b.txt.dvattr".
    if (parent == "/")
        parent.clear();
    return parent + "/." + LeafOf(normal) + kSidecarSuffix;
}

status_t CheckNodeAttributes(const char* path)
{
    std::string resolved;
    status_t status = ResolveNode(path, &resolved);
    if (status != B_OK)
        return status;
    std::lock_guard<std::recursive_mutex> lock(sSidecarLock);
    AttrMap attrs;
    return LoadSidecar(NodeSidecarPath(resolved.c_str()), resolved, &attrs);
}

status_t CopyNodeAttributes(const char* fromPath, const char* toPath)
{
    std::string from, to;
    status_t status = ResolveNode(fromPath, &from);
    if (status != B_OK)
        return status;
    // The target must exist and have its final content by now, because a sidecar written here is
    // bound to the content it finds.
    status = ResolveNode(toPath, &to);
    if (status != B_OK)
        return status;
    std::vector<std::string> keys;
    status = RawList(from, &keys);
    if (status != B_OK)
        return status;
    status_t result = B_OK;
    // Raw values are passed along, so type codes survive without being interpreted. One failing
    // key does not stop the others; the first error is returned at the end.
    for (const std::string& key : keys) {
        std::string value;
        status = RawGet(from, key, &value);
        if (status == B_OK)
            status = RawSet(to, key, value);
        if (status != B_OK && result == B_OK)
            result = status;
    }
    return result;
}

status_t RenameNode(const char* fromPath, const char* toPath)
{
    std::string from = NormalPath(fromPath);
    std::string to = NormalPath(toPath);
    if (from.empty() || to.empty())
        return B_BAD_VALUE;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return StatusFromErrno(errno);
    std::lock_guard<std::recursive_mutex> lock(sSidecarLock);
    if (S_ISLNK(st.st_mode) || from == to) {
        if (rename(from.c_str(), to.c_str()) != 0)
            return StatusFromErrno(errno);
        return B_OK;
    }
    std::string fromSide = NodeSidecarPath(from.c_str());
    std::string toSide = NodeSidecarPath(to.c_str());
    struct stat side;
    const bool hasFromSide = lstat(fromSide.c_str(), &side) == 0;
    const bool hasToSide = lstat(toSide.c_str(), &side) == 0;
    // Before the content moves, the sidecar at the name names both the old
    // content and the new: whichever stands there when the rename is cut
    // short (a crash, a kill) finds its own attributes.
    Section incoming;
    const bool bound = S_ISREG(st.st_mode) && BindingOf(from, &incoming.binding) == B_OK;
    if (bound && (hasFromSide || hasToSide)) {
        if (hasFromSide)
            LoadSidecar(fromSide, from, &incoming.attrs);
        std::vector<Section> both;
        Section current;
        if (hasToSide && BindingOf(to, &current.binding) == B_OK &&
            LoadSidecar(toSide, to, &current.attrs) == B_OK && !current.attrs.empty())
            both.push_back(current);
        both.push_back(incoming);
        status_t status = WriteSidecar(toSide, to, EncodeSidecar(both, true));
        if (status != B_OK)
            return status;
    }
    if (rename(from.c_str(), to.c_str()) != 0)
        return StatusFromErrno(errno);
    if (hasFromSide) {
        // The sidecar of the new content alone replaces the one of both. (If
        // it went meanwhile, the one of both still holds its attributes.)
        if (rename(fromSide.c_str(), toSide.c_str()) != 0 && (errno != ENOENT || !bound))
            return StatusFromErrno(errno);
    } else if (unlink(toSide.c_str()) != 0 && errno != ENOENT) {
        // The old target's attributes would otherwise come back.
        return StatusFromErrno(errno);
    }
    return B_OK;
}

status_t RemoveNode(const char* path)
{
    std::string normal = NormalPath(path);
    if (normal.empty())
        return B_BAD_VALUE;
    struct stat st;
    if (lstat(normal.c_str(), &st) != 0)
        return StatusFromErrno(errno);
    std::lock_guard<std::recursive_mutex> lock(sSidecarLock);
    if (unlink(normal.c_str()) != 0)
        return StatusFromErrno(errno);
    // The node is gone by now and having no sidecar is normal, so the result of this unlink is not
    // reported.
    if (!S_ISLNK(st.st_mode))
        unlink(NodeSidecarPath(normal.c_str()).c_str());
    return B_OK;
}
