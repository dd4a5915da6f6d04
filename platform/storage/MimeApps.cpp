// The preferred application of a type: our desktop entry, and the default
// for the type in the user's mimeapps.list, both key files edited line by
// line so that what the user wrote stays.

#include "platform/storage/MimeType.h"

#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/storage/Directory.h"
#include "platform/storage/SafeFile.h"
#include "platform/storage/private/MimePrivate.h"
#include "platform/storage/private/StoragePrivate.h"
#include "platform/support/FileIO.h"

using namespace storage_private;
using namespace mime_private;

// The program path as one quoted argument of an Exec line: the quoting rules
// and then the string escapes of desktop entries.
bool storage_private::QuoteExecArgument(const std::string& path, std::string* quoted)
{
    // Two layers of escapes are written at once, because a reader first undoes the string escapes
    // and then the quoting. A quote character becomes two backslashes and the quote: the first
    // pass leaves one backslash and the quote, the second the bare quote. A backslash becomes
    // four, then two, then one. A percent sign is doubled, since a single one starts a field code
    // such as %F.
    std::string result = "\"";
    for (char c : path) {
        // A control character makes the whole path unusable, and quoted keeps its former content.
        if ((unsigned char)c < 0x20 || c == 0x7f)
            return false;
        if (c == '"' || c == '`' || c == '$')
            result += "\\\\";
        else if (c == '\\')
            result += "\\\\\\";
        else if (c == '%')
            result += '%';
        result += c;
    }
    result += '"';
    *quoted = result;
    return true;
}

namespace {

std::string Trim(const std::string& text)
{
    // The carriage return is stripped at the end only, so that a key or header from a file with
    // CRLF line ends still compares equal.
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

// A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines. Empty lines in
// between are kept, as JoinLines has to restore them.
std::vector<std::string> SplitLines(const std::string& content)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            end = content.size();
        lines.push_back(content.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

// Each line gets a newline, the last one too, so a file that lacked the final newline comes back
// one byte longer and counts as changed.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string content;
    for (const std::string& line : lines) {
        content += line;
        content += '\n';
    }
    return content;
}

// The value of key in section of a key file, or false when it has none.
bool FindKey(const std::vector<std::string>& lines, const std::string& section,
             const std::string& key, size_t* lineIndex, size_t* sectionEnd)
{
    // Three outcomes are told apart. When the key is found, lineIndex holds its line. When only
    // the section exists, sectionEnd holds the index just behind it. When the section is missing
    // too, sectionEnd stays npos. lineIndex is not touched unless the key is found.
    bool inSection = false;
    bool found = false;
    *sectionEnd = std::string::npos;
    for (size_t i = 0; i < lines.size(); i++) {
        std::string line = Trim(lines[i]);
        if (!line.empty() && line[0] == '[') {
            // The next header of whatever name closes the section, so a second section with the
            // same name further down is not searched.
            if (inSection) {
                *sectionEnd = i;
                return found;
            }
            inSection = line == "[" + section + "]";
            // Holds for a section that runs to the end of the file; a later header overwrites it.
            if (inSection)
                *sectionEnd = lines.size();
            continue;
        }
        // The first line with the key wins. The scan still goes on after it, to learn where the
        // section ends.
        if (!inSection || found)
            continue;
        size_t equals = line.find('=');
        if (equals != std::string::npos && Trim(line.substr(0, equals)) == key) {
            *lineIndex = i;
            found = true;
        }
    }
    return found;
}

// Empty items are dropped, so "a;;b;" gives a and b, and a missing last semicolon makes no
// difference.
std::vector<std::string> SplitList(const std::string& value)
{
    std::vector<std::string> items;
    size_t pos = 0;
    while (pos < value.size()) {
        size_t end = value.find(';', pos);
        if (end == std::string::npos)
            end = value.size();
        std::string item = Trim(value.substr(pos, end - pos));
        if (!item.empty())
            items.push_back(item);
        pos = end + 1;
    }
    return items;
}

// Splits at the first equals sign; further ones belong to the value.
std::string ValueOf(const std::string& line)
{
    size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : Trim(line.substr(equals + 1));
}

// Puts value into key of section, as its only value (replace) or as one
// more in its list; a section that is missing is added at the end.
void SetKey(std::vector<std::string>* lines, const std::string& section, const std::string& key,
            const std::string& value, bool addToList)
{
    size_t index = 0, end = 0;
    if (FindKey(*lines, section, key, &index, &end)) {
        if (!addToList) {
            (*lines)[index] = key + "=" + value + ";";
            return;
        }
        std::vector<std::string> items = SplitList(ValueOf((*lines)[index]));
        // A value already listed leaves the line byte for byte as it was, so the callers'
        // comparison with the old content can find nothing to write.
        for (const std::string& item : items)
            if (item == value)
                return;
        // The list is rebuilt with clean separators: adding c to "K=a; b" gives "K=a;b;c;".
        std::string joined;
        for (const std::string& item : items)
            joined += item + ";";
        (*lines)[index] = key + "=" + joined + value + ";";
        return;
    }
    if (end == std::string::npos) {
        // A blank line sets the new section off from the text before it, unless one is there
        // already or the file is empty.
        if (!lines->empty() && !Trim(lines->back()).empty())
            lines->push_back(std::string());
        lines->push_back("[" + section + "]");
        lines->push_back(key + "=" + value + ";");
        return;
    }
    // After the section's last non-empty line.
    size_t insert = end;
    // Steps back over the blank lines that part this section from the next. With the header at 0,
    // a key at 1, a blank line at 2 and the next header at 3, insert goes from 3 to 2. It stops at
    // the section's own header at the latest, as that line is not empty.
    while (insert > 0 && Trim((*lines)[insert - 1]).empty())
        insert--;
    lines->insert(lines->begin() + long(insert), key + "=" + value + ";");
}

std::string DesktopEntryPath()
{
    std::string home = DataHome();
    // An empty result is passed on as it is, so that the caller can tell a missing home from a
    // path below the root.
    return home.empty() ? home : home + "/applications/" DRAVO_DESKTOP_ENTRY;
}

// Our desktop entry, made when missing; an existing one only learns the type.
status_t WriteDesktopEntry(const std::string& type, const std::string& iconName)
{
    std::string path = DesktopEntryPath();
    if (path.empty())
        return B_ENTRY_NOT_FOUND;
    std::string content;
    status_t status = ReadWholeFile(path, &content, kTextFileLimit);
    std::vector<std::string> lines;
    if (status == B_OK) {
        lines = SplitLines(content);
        SetKey(&lines, "Desktop Entry", "MimeType", type, true);
    } else if (status == B_ENTRY_NOT_FOUND) {
        std::string quoted;
        // A pair of quotes with nothing between them means that the program's own path is empty;
        // an entry that starts nothing is not written.
        if (!QuoteExecArgument(ExecutablePath(), &quoted) || quoted == "\"\"")
            return B_BAD_VALUE;
        // The %F is added after the quoting, or its percent sign would be doubled and the desktop
        // would not replace it with the files to open.
        lines = {"[Desktop Entry]",
                 "Type=Application",
                 "Name=Dravo",
                 "GenericName=Card File",
                 "Comment=Card-file database",
                 "Exec=" + quoted + " %F",
                 "Icon=" + iconName,
                 "Terminal=false",
                 "Categories=Office;Database;",
                 "MimeType=" + type + ";"};
    } else {
        // An entry that exists but can't be read is left alone rather than replaced by a new one.
        return status;
    }
    status = create_directory(ParentOf(path).c_str(), 0755);
    if (status != B_OK)
        return status;
    std::string updated = JoinLines(lines);
    // When the type was listed already, the file and its time stamp stay untouched.
    if (updated == content)
        return B_OK;
    return WriteFileSafely(path.c_str(), updated.data(), updated.size(), kKept);
}

std::string MimeAppsPath()
{
    std::string config = UserFolder(B_USER_SETTINGS_DIRECTORY);
    return config.empty() ? config : config + "/mimeapps.list";
}

} // namespace

status_t BMimeType::SetPreferredApp(const char* signature, app_verb)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (signature == nullptr)
        return B_BAD_VALUE;
    // Signatures are compared without regard to case.
    if (strcasecmp(signature, STYLED_EDIT_SIGNATURE) == 0) {
        // The desktop's text editor opens whatever is a kind of text/plain.
        return SetFieldValue(*this, kSubClassOf, "text/plain", true);
    }
    if (strcasecmp(signature, DRAVO_APP_SIGNATURE) != 0)
        return B_UNSUPPORTED;

    // Held from the first read to the last write, so that two threads editing these files can't
    // overwrite each other's additions.
    std::lock_guard<std::recursive_mutex> lock(sDatabaseLock);
    // The entry comes before the list that refers to it by name; if it can't be written, the list
    // does not get a reference to a missing entry.
    status_t status = WriteDesktopEntry(fType, IconName());
    if (status != B_OK)
        return status;
    std::string path = MimeAppsPath();
    if (path.empty())
        return B_ENTRY_NOT_FOUND;
    std::string content;
    status = ReadWholeFile(path, &content, kTextFileLimit);
    // A missing list is no error: it gives no lines, and SetKey then adds both sections.
    if (status != B_OK && status != B_ENTRY_NOT_FOUND)
        return status;
    std::vector<std::string> lines = SplitLines(content);
    size_t index = 0, end = 0;
    if (FindKey(lines, "Default Applications", fType, &index, &end)) {
        // Only the first item is the default. If another program's entry stands there and ours
        // second, the call ends here and the list keeps its content.
        std::vector<std::string> apps = SplitList(ValueOf(lines[index]));
        // A default the user chose stays.
        if (apps.empty() || apps.front() != DRAVO_DESKTOP_ENTRY)
            return B_NOT_ALLOWED;
    } else {
        SetKey(&lines, "Default Applications", fType, DRAVO_DESKTOP_ENTRY, false);
    }
    // The association is added to whatever the user has associated already, while the default
    // above was set as a single value.
    SetKey(&lines, "Added Associations", fType, DRAVO_DESKTOP_ENTRY, true);
    std::string updated = JoinLines(lines);
    if (updated == content)
        return B_OK;
    status = create_directory(ParentOf(path).c_str(), 0700);
    if (status != B_OK)
        return status;
    return WriteFileSafely(path.c_str(), updated.data(), updated.size(), kKept);
}

status_t BMimeType::GetPreferredApp(char* signature, app_verb) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (signature == nullptr)
        return B_BAD_VALUE;
    std::string content;
    if (ReadWholeFile(MimeAppsPath(), &content, kTextFileLimit) == B_OK) {
        std::vector<std::string> lines = SplitLines(content);
        size_t index = 0, end = 0;
        if (FindKey(lines, "Default Applications", fType, &index, &end)) {
            std::vector<std::string> apps = SplitList(ValueOf(lines[index]));
            // The desktop entry name in the list is translated back into the signature that
            // SetPreferredApp accepts.
            if (!apps.empty() && apps.front() == DRAVO_DESKTOP_ENTRY)
                return CopyOut(DRAVO_APP_SIGNATURE, signature);
            // Another program is the default, and it has no signature to give; this status keeps
            // the case apart from having no default at all.
            if (!apps.empty())
                return B_NOT_ALLOWED;
        }
    }
    // Reached when no default is listed. It mirrors SetPreferredApp, which records the text editor
    // as a parent type and not in the list.
    if (HasSubClass(*this, "text/plain"))
        return CopyOut(STYLED_EDIT_SIGNATURE, signature);
    return B_ENTRY_NOT_FOUND;
}
