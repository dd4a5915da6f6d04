#pragma once
// Path and file helpers shared by the storage kit's implementation.

#include <string>
#include <sys/types.h>

#include "platform/support/SupportDefs.h"

namespace storage_private {

// Absolute (against the current folder), with "." and ".." folded and no
// trailing slash; empty for an empty or null path.
std::string NormalPath(const char* path);
std::string ParentOf(const std::string& path); // "" for "/"
std::string LeafOf(const std::string& path);   // "/" for "/"

// Reads a whole (small) file; B_FILE_TOO_LARGE beyond limit bytes.
status_t ReadWholeFile(const std::string& path, std::string* content, size_t limit);

// "media/subtype" of the characters a MIME type may hold, shorter than
// B_MIME_TYPE_LENGTH.
bool IsValidMimeType(const char* type);

// A path as one quoted argument of a desktop entry's Exec line; false for a
// path with control characters, which an Exec line cannot carry.
bool QuoteExecArgument(const std::string& path, std::string* quoted);

} // namespace storage_private
