#pragma once
// A node and its attributes. Attributes are the file's user extended
// attributes "user.<name>": the 4-byte type code (big-endian) and then the
// data. The MIME type ("BEOS:TYPE") is the desktop's "user.mime_type", plain
// text. Where the file system refuses user attributes they live in a hidden
// sidecar file beside the node, so nothing is lost.

#include <string>
#include <vector>

#include "platform/storage/StorageDefs.h"

class BEntry;
struct entry_ref;

struct attr_info
{
    uint32 type;
    off_t size;
};

class BNode
{
  public:
    BNode();
    BNode(const char* path);
    BNode(const entry_ref* ref);
    BNode(const BEntry* entry);
    BNode(const BNode& other);
    BNode& operator=(const BNode& other);
    virtual ~BNode();

    // The node of an existing file or folder; links are followed.
    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    virtual void Unset();
    status_t InitCheck() const { return fStatus; }

    // Reads at most length bytes of the attribute's data from offset on and
    // answers the number read; a missing attribute answers B_ENTRY_NOT_FOUND
    // and leaves the buffer untouched. The type is not checked.
    ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
                     size_t length) const;
    // Offset 0 replaces the attribute, which then holds exactly length bytes
    // of type; a larger offset keeps the bytes before it. Answers length;
    // data reaching past 64 MB is refused with B_FILE_TOO_LARGE.
    ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                      size_t length);
    status_t RemoveAttr(const char* name);
    status_t GetAttrInfo(const char* name, attr_info* info) const;
    // Names one attribute per call (buffer of B_ATTR_NAME_LENGTH);
    // B_ENTRY_NOT_FOUND after the last.
    status_t GetNextAttrName(char* buffer);
    status_t RewindAttrs();

    // The node's absolute path (links resolved); empty when not initialised.
    const char* PathCString() const { return fPath.c_str(); }

  protected:
    status_t SetPathDirect(const std::string& absolutePath);
    // Leaves the node unset with status as its InitCheck.
    status_t SetInitStatus(status_t status);

  private:
    std::string fPath;
    status_t fStatus;
    std::vector<std::string> fAttrNames;
    size_t fAttrIndex;
    bool fAttrsListed;
};

// Where attributes live in a sidecar, the sidecar names the content it was
// written for (size, modification time, a fingerprint of the first and last
// bytes). A sidecar that names other content (the file was replaced or
// rewritten without it, or a crash fell between renaming a file and its
// sidecar) is never taken for the file's: its values read as
// B_MISMATCHED_VALUES, it lists and copies nothing, and the next attribute
// written starts it afresh.
//
// B_OK when the attributes beside path (if any) belong to its content,
// B_MISMATCHED_VALUES when they belong to other content, else the error.
status_t CheckNodeAttributes(const char* path);

// Copies every attribute of one file to another (the type, those in extended
// attributes and those beside the file). Attributes of the target with other
// names stay. B_OK when all were copied.
status_t CopyNodeAttributes(const char* fromPath, const char* toPath);

// rename(2) that keeps the attributes kept beside the file with it (an old
// target's side attributes are replaced). Use it instead of rename for files
// that may carry attributes.
status_t RenameNode(const char* fromPath, const char* toPath);

// unlink(2) that removes the side attributes too.
status_t RemoveNode(const char* path);

// The hidden file beside path that holds its attributes where extended
// attributes are refused (whether it exists or not).
std::string NodeSidecarPath(const char* path);
