/*
 * Path helpers that work on text, a size-limited file reader and a syntax check for MIME types;
 * they share no state. NormalPath brings a path into the form that ParentOf and LeafOf split at
 * the last slash. Only ReadWholeFile opens a file.
 */
#include "platform/storage/private/StoragePrivate.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/storage/Node.h"
#include "platform/support/FileIO.h"

namespace storage_private {

// Splits at slashes and rebuilds from the parts kept. In "/x/y", the path "../b//c/." becomes
// "/x/y/../b//c/." and ends as "/x/b/c". An empty result also stands for a current folder that
// cannot be read.
std::string NormalPath(const char* path)
{
    if (path == nullptr || *path == '\0')
        return std::string();
    std::string full;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd)) == nullptr)
            return std::string();
        full = cwd;
        full += '/';
    }
    full += path;

    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t next = full.find('/', pos);
        if (next == std::string::npos)
            next = full.size();
        std::string part = full.substr(pos, next - pos);
        if (part.empty() || part == ".") {
            // skip
        } else if (part == "..") {
            // At the root ".." has nothing to drop, so "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
        } else {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string result;
    for (const std::string& part : parts) {
        result += '/';
        result += part;
    }
    return result.empty() ? std::string("/") : result;
}

std::string ParentOf(const std::string& path)
{
    if (path.empty() || path == "/")
        return std::string();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // For "/a" the cut below would leave an empty string, which means no parent.
    if (slash == 0)
        return std::string("/");
    return path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    if (path == "/")
        return path;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// content is left alone if the open fails, but after a later error it holds what was read so far.
status_t ReadWholeFile(const std::string& path, std::string* content, size_t limit)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return StatusFromErrno(errno);
    content->clear();
    char buffer[16384];
    status_t status = B_OK;
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            status = StatusFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        // Tested before appending, so content never exceeds limit; a file of exactly limit bytes
        // is accepted.
        if (content->size() + size_t(n) > limit) {
            status = B_FILE_TOO_LARGE;
            break;
        }
        content->append(buffer, size_t(n));
    }
    close(fd);
    return status;
}

// partLength starts again at the slash, while length counts everything: "text/plain" ends with one
// slash, a part of 5 and a length of 10. "/plain" fails at its slash, "text/" at the final test.
bool IsValidMimeType(const char* type)
{
    if (type == nullptr)
        return false;
    size_t length = 0;
    int slashes = 0;
    size_t partLength = 0;
    for (const char* c = type; *c != '\0'; c++, length++) {
        unsigned char ch = (unsigned char)*c;
        if (ch == '/') {
            if (partLength == 0 || ++slashes > 1)
                return false;
            partLength = 0;
            continue;
        }
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                  (ch >= '0' && ch <= '9') || ch == '!' || ch == '#' || ch == '$' || ch == '&' ||
                  ch == '-' || ch == '^' || ch == '_' || ch == '.' || ch == '+';
        if (!ok)
            return false;
        partLength++;
    }
    return slashes == 1 && partLength > 0 && length < B_MIME_TYPE_LENGTH;
}

} // namespace storage_private
