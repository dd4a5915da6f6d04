/*
 * Gives each field of a card a name, finds field numbers from typed names, and cuts one field's
 * bytes out of a card text. ReadFieldCaptions passes what it read through CompleteFieldCaptions,
 * and a caption's position in the resulting vector is its field number, which the lookups return.
 * Captions are kept as stored, and their trailing colon and blanks are stripped only while
 * comparing or listing them.
 */
#include "store/FieldNames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/storage/Node.h"
#include "platform/support/TypeConstants.h"

namespace {

const char kFieldEnd = 0x02;
// A cell record: 32 bytes of caption, then its frame.
const size_t kCaptionBytes = 32;

std::string GeneratedName(size_t id)
{
    return "ID" + std::to_string(id);
}

// The caption as the user reads it: without the trailing ":" and blanks
// the editor's cells carry.
std::string Plain(const std::string& caption)
{
    // One colon goes at most, with the blanks on both sides of it: "Name : " becomes "Name", but
    // "Name::" becomes "Name:".
    size_t end = caption.size();
    while (end > 0 && caption[end - 1] == ' ')
        end--;
    if (end > 0 && caption[end - 1] == ':')
        end--;
    while (end > 0 && caption[end - 1] == ' ')
        end--;
    return caption.substr(0, end);
}

// Only A-Z is folded, independent of the locale; bytes above 0x7f must be identical.
bool EqualIgnoringCase(const std::string& a, const char* b)
{
    size_t length = strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; i++) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::string CaptionList(const std::vector<std::string>& captions)
{
    std::string list;
    for (const std::string& caption : captions) {
        if (!list.empty())
            list += ", ";
        list += "'" + Plain(caption) + "'";
    }
    return list.empty() ? "none" : list;
}

// "ID<n>" or "<n>" for a field below count; -1 otherwise.
int32 NumberedField(const char* name, size_t count)
{
    const char* digits = strncmp(name, "ID", 2) == 0 ? name + 2 : name;
    // strtoul would also take leading blanks and a sign, so the first character must be a digit.
    if (*digits < '0' || *digits > '9')
        return -1;
    errno = 0;
    char* end = nullptr;
    unsigned long n = strtoul(digits, &end, 10);
    // Overflow sets errno, and "3a" leaves end on the "a". With five captions "ID4" gives 4 and
    // "ID5" gives -1.
    if (errno != 0 || *end != '\0' || n >= count)
        return -1;
    return static_cast<int32>(n);
}

} // namespace

std::vector<std::string> ReadFieldCaptions(const char* path, int32 count)
{
    std::vector<std::string> captions;
    BNode node;
    if (path != nullptr && node.SetTo(path) == B_OK) {
        for (int32 i = 0; i < count; i++) {
            char name[32];
            snprintf(name, sizeof(name), "dv_cell/ID%d", int(i));
            char bytes[kCaptionBytes + 1] = {};
            // The frame follows the caption in the attribute, so only the caption's bytes are
            // read. A caption filling all 32 has no terminator, hence the bounded strnlen below. A
            // failed read still adds an empty entry, which keeps the later captions at their field
            // numbers.
            ssize_t got = node.ReadAttr(name, B_STRING_TYPE, 0, bytes, kCaptionBytes);
            captions.push_back(got > 0 ? std::string(bytes, strnlen(bytes, size_t(got)))
                                       : std::string());
        }
    }
    CompleteFieldCaptions(&captions, count);
    return captions;
}

void CompleteFieldCaptions(std::vector<std::string>* captions, int32 count)
{
    // A negative count would become a huge size_t. The list only grows here; captions beyond count
    // stay.
    if (count >= 0 && captions->size() < size_t(count))
        captions->resize(size_t(count));
    for (size_t i = 0; i < captions->size(); i++) {
        if (Plain((*captions)[i]).empty())
            (*captions)[i] = GeneratedName(i);
    }
}

int32 FindFieldByName(const std::vector<std::string>& captions, const char* name,
                      std::string* problem)
{
    // The stricter passes come first, so captions differing only in case stay reachable: with
    // "Name" and "name:", "name" finds the second, while "NAME" fits both and is refused.
    for (size_t i = 0; i < captions.size(); i++) {
        if (captions[i] == name)
            return static_cast<int32>(i);
    }
    for (size_t i = 0; i < captions.size(); i++) {
        if (Plain(captions[i]) == name)
            return static_cast<int32>(i);
    }
    int32 found = -1;
    int matches = 0;
    for (size_t i = 0; i < captions.size(); i++) {
        if (EqualIgnoringCase(Plain(captions[i]), name)) {
            found = static_cast<int32>(i);
            matches++;
        }
    }
    if (matches == 1)
        return found;
    // Numbers come last, so a field captioned "2" wins over field number 2.
    if (matches == 0) {
        found = NumberedField(name, captions.size());
        if (found >= 0)
            return found;
    }
    if (problem != nullptr)
        *problem = std::string(matches > 1 ? "the field name '" : "no field is named '") + name +
                   (matches > 1 ? "' fits several captions" : "'") +
                   "; the captions are: " + CaptionList(captions);
    return -1;
}

bool FindFieldsByNames(const std::vector<std::string>& captions, const char* names,
                       std::vector<int32>* fields, std::string* problem)
{
    fields->clear();
    std::string rest = names != nullptr ? names : "";
    size_t start = 0;
    // With <=, an empty list or a trailing comma still gives one empty name, which fails against
    // completed captions. Blanks beside a comma belong to the name.
    while (start <= rest.size()) {
        size_t comma = rest.find(',', start);
        if (comma == std::string::npos)
            comma = rest.size();
        std::string name = rest.substr(start, comma - start);
        int32 field = FindFieldByName(captions, name.c_str(), problem);
        if (field < 0)
            return false;
        fields->push_back(field);
        start = comma + 1;
    }
    return !fields->empty();
}

// The result points into text and is not terminated, so use length. In "A<0x02>B<0x02>C", id 1
// gives "B" and id 2 fails, since no separator ends "C".
bool CardField(const char* text, int32 id, const char** start, size_t* length)
{
    const char* at = text;
    for (int32 n = 0; n < id; n++) {
        at = strchr(at, kFieldEnd);
        if (at == nullptr)
            break;
        at++;
    }
    const char* end = at != nullptr ? strchr(at, kFieldEnd) : nullptr;
    if (end == nullptr) {
        *start = "";
        *length = 0;
        return false;
    }
    *start = at;
    *length = static_cast<size_t>(end - at);
    return true;
}
