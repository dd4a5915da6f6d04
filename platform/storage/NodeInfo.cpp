/*
 * Reads and writes a node's MIME type through one attribute, and works the type out from content
 * and name when none is usable. BNodeInfo borrows its node, so the node must outlive it, and its
 * state is checked again on every read or write. Reading tries the attribute first and turns to
 * sniff_mime_type only when it is missing or belongs to other content; a guessed type is not
 * stored.
 */
#include "platform/storage/NodeInfo.h"

#include <QByteArray>
#include <QFile>
#include <QMimeDatabase>
#include <QString>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/private/StoragePrivate.h"
#include "platform/support/StringUtil.h"

using namespace storage_private;

namespace {

const char kTypeAttrName[] = "BEOS:TYPE";

} // namespace

BNodeInfo::BNodeInfo() : fNode(nullptr) {}

BNodeInfo::BNodeInfo(BNode* node) : fNode(nullptr)
{
    SetTo(node);
}

BNodeInfo::~BNodeInfo() = default;

status_t BNodeInfo::SetTo(BNode* node)
{
    // Cleared first, so a refused node leaves this object uninitialised instead of still tied to
    // the previous one.
    fNode = nullptr;
    if (node == nullptr || node->InitCheck() != B_OK)
        return B_BAD_VALUE;
    fNode = node;
    return B_OK;
}

status_t BNodeInfo::InitCheck() const
{
    return fNode != nullptr && fNode->InitCheck() == B_OK ? B_OK : B_NO_INIT;
}

status_t BNodeInfo::GetType(char* type) const
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (type == nullptr)
        return B_BAD_VALUE;
    char stored[B_MIME_TYPE_LENGTH + 1];
    ssize_t length =
        fNode->ReadAttr(kTypeAttrName, B_MIME_STRING_TYPE, 0, stored, sizeof(stored) - 1);
    // A type kept beside the file for other content is none of its own:
    // the content says what it is.
    if (length == B_ENTRY_NOT_FOUND || length == B_MISMATCHED_VALUES)
        return sniff_mime_type(fNode->PathCString(), type);
    if (length < 0)
        return status_t(length);
    // The read is capped one byte below the buffer's size, so this index stays in range even for
    // data stored without a terminator.
    stored[length] = '\0';
    if (!IsValidMimeType(stored))
        return B_BAD_DATA;
    BoundedCopy(type, stored, B_MIME_TYPE_LENGTH);
    return B_OK;
}

status_t BNodeInfo::SetType(const char* type)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (type == nullptr) {
        // Removing a type that was not there counts as success.
        status_t status = fNode->RemoveAttr(kTypeAttrName);
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    }
    if (!IsValidMimeType(type))
        return B_BAD_VALUE;
    // The terminating null is stored too: "image/png" writes 10 bytes.
    ssize_t written =
        fNode->WriteAttr(kTypeAttrName, B_MIME_STRING_TYPE, 0, type, strlen(type) + 1);
    return written < 0 ? status_t(written) : B_OK;
}

status_t sniff_mime_type(const char* path, char* type)
{
    if (path == nullptr || *path == '\0' || type == nullptr)
        return B_BAD_VALUE;
    // The database reads only the first bytes of the file.
    static QMimeDatabase database;
    const QString decoded = QFile::decodeName(path);
    QMimeType found;
    // Bytes the locale cannot decode do not survive the round trip, so a difference means the
    // QString would name another file.
    if (QFile::encodeName(decoded) == QByteArray(path)) {
        found = database.mimeTypeForFile(decoded);
    } else {
        // A name that is no text in the locale cannot reach the file through
        // a QString: its first bytes are read here, the name by its leaf.
        int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return B_ENTRY_NOT_FOUND;
        struct stat st;
        QByteArray head(16384, '\0');
        // Anything but a regular file yields -1 and fails below, as does an empty one with 0.
        ssize_t got = fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
                          ? read(fd, head.data(), size_t(head.size()))
                          : -1;
        close(fd);
        if (got <= 0)
            return B_ENTRY_NOT_FOUND;
        // Drops the zero padding, which would otherwise count as content: a 5-byte file leaves 5
        // bytes, not 16384.
        head.resize(qsizetype(got));
        const char* slash = strrchr(path, '/');
        found =
            database.mimeTypeForFileNameAndData(QFile::decodeName(slash ? slash + 1 : path), head);
    }
    // The database's default type only means nothing matched, so it is reported as not found.
    if (!found.isValid() || found.isDefault() || found.name() == "application/x-zerosize")
        return B_ENTRY_NOT_FOUND;
    QByteArray name = found.name().toUtf8();
    if (!IsValidMimeType(name.constData()))
        return B_BAD_DATA;
    BoundedCopy(type, name.constData(), B_MIME_TYPE_LENGTH);
    return B_OK;
}
