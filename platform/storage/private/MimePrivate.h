#pragma once
// What the storage kit's MIME sources share (MimeType.cpp: the type and its
// package file; MimeApps.cpp: desktop entry and mimeapps.list;
// MimeSniffer.cpp: sniffer rules).

#include <cstddef>
#include <mutex>
#include <string>

#include "platform/storage/FindDirectory.h"
#include "platform/storage/MimeType.h"
#include "platform/storage/SafeFile.h"

namespace mime_private {

const size_t kTextFileLimit = 4 * 1024 * 1024;
// Our files keep what the user or the desktop gave them; new ones are 0644.
const safe_write_options kKept = {.newMode = 0644};

// One process edits our files at a time.
extern std::recursive_mutex sDatabaseLock;

std::string UserFolder(directory_which which);
std::string DataHome();

// What one element of a type's definition looks like: its name, and for
// elements that carry their value in an attribute, that attribute's name.
struct Field
{
    const char* element;
    const char* attribute; // null: the text is the value
    bool subtree = false;  // the value is the element itself, as XML
};

const Field kComment = {"comment", nullptr};
const Field kAcronym = {"acronym", nullptr};
const Field kIcon = {"icon", "name"};
const Field kSubClassOf = {"sub-class-of", "type"};
const Field kMagic = {"magic", nullptr, true};
// No field: only the definition of the type itself.
const Field kNoField = {nullptr, nullptr};

// The first value of field in the type's definitions, in the order they
// count.
status_t GetFieldValue(const BMimeType& mime, const Field& field, std::string* value);
// Whether a definition of the type makes it a sub-class of parent.
bool HasSubClass(const BMimeType& mime, const std::string& parent);
// Writes one field into our package file (made when missing) and updates
// the database; with addOnly, adds the value unless the field holds it.
status_t SetFieldValue(const BMimeType& mime, const Field& field, const std::string& value,
                       bool addOnly = false);
// Copies a value into a caller's buffer of B_MIME_TYPE_LENGTH bytes.
status_t CopyOut(const std::string& value, char* buffer);

} // namespace mime_private
