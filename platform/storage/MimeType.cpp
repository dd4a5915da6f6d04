// A file type and its definition in the user's MIME database: our package
// file read and edited as XML, the database updated after it, descriptions
// and icons. The preferred application is set in MimeApps.cpp, sniffer
// rules are checked in MimeSniffer.cpp.

#include "platform/storage/MimeType.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/storage/Directory.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"
#include "platform/storage/SafeFile.h"
#include "platform/storage/private/MimePrivate.h"
#include "platform/storage/private/StoragePrivate.h"
#include "platform/support/StringUtil.h"
#include "platform/tracker/ProgramRunner.h"

using namespace storage_private;
using namespace mime_private;

namespace mime_private {

// Guards each sequence of reading a file, editing it and writing it back: the packages here, and
// the desktop entry and mimeapps.list in MimeApps.cpp. It works within this process only. It is
// recursive, so a holder may call another function that takes it.
std::recursive_mutex sDatabaseLock;

// Only looks the folder up and does not make it; an empty string stands for failure, and the
// callers test for that.
std::string UserFolder(directory_which which)
{
    BPath path;
    if (find_directory(which, &path, false) != B_OK)
        return std::string();
    return path.Path();
}

std::string DataHome()
{
    return UserFolder(B_USER_DATA_DIRECTORY);
}

} // namespace mime_private

namespace {

// Holds a root without types. EditField adds the first definition just before the root's end tag,
// so even a new package needs this frame.
const char kEmptyPackage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "</mime-info>\n";

// The order is the order of preference, with the user's folder before those of the system. An
// empty XDG_DATA_DIRS counts as unset, and entries that are not absolute are dropped: "/a::b:/c"
// gives "/a" and "/c".
std::vector<std::string> DataDirs()
{
    std::vector<std::string> dirs;
    std::string home = DataHome();
    if (!home.empty())
        dirs.push_back(home);
    const char* value = getenv("XDG_DATA_DIRS");
    std::string list = value != nullptr && *value != '\0' ? value : "/usr/local/share:/usr/share";
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(':', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(pos, end - pos);
        if (!dir.empty() && dir[0] == '/')
            dirs.push_back(dir);
        pos = end + 1;
    }
    return dirs;
}

// stat follows symbolic links, so a link to a regular file counts, while a folder of that name
// does not.
bool FileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// #pragma mark - package files

// Copies an element's start as written, with its own names and prefixes
// (the writer would otherwise invent prefixes of its own).
void CopyStartElement(const QXmlStreamReader& reader, QXmlStreamWriter* writer)
{
    writer->writeStartElement(reader.qualifiedName().toString());
    for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
        if (ns.prefix().isEmpty())
            writer->writeDefaultNamespace(ns.namespaceUri().toString());
        else
            writer->writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
    }
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        // Default attributes come from a DTD and not from the element's own text; writing them out
        // would add what the user never wrote.
        if (!attribute.isDefault())
            writer->writeAttribute(attribute.qualifiedName().toString(),
                                   attribute.value().toString());
    }
}

// Copies the elements and text the reader gives into writer: from the
// element the reader stands on to its end (whole), or the whole document.
void CopyElements(QXmlStreamReader* reader, QXmlStreamWriter* writer, bool whole)
{
    int depth = 0;
    // With whole, the current start element is the first token to copy. Otherwise the reader is
    // still in front of its document and has to take a step first.
    QXmlStreamReader::TokenType token = reader->tokenType();
    if (!whole)
        token = reader->readNext();
    for (;; token = reader->readNext()) {
        if (token == QXmlStreamReader::StartElement) {
            CopyStartElement(*reader, writer);
            depth++;
        } else if (token == QXmlStreamReader::EndElement) {
            writer->writeEndElement();
            // Back at the depth where the copy began, so the element is complete. The reader is
            // left on its end tag, which ReadField counts on.
            if (--depth == 0 && whole)
                return;
        } else if (token == QXmlStreamReader::Characters && !reader->isWhitespace()) {
            // Whitespace between elements is not copied. Comments and the XML declaration match no
            // branch either, so a rule can be placed in the middle of another document.
            writer->writeCharacters(reader->text().toString());
        }
        if (reader->atEnd() || reader->hasError())
            return;
    }
}

bool IsTargetType(const QXmlStreamReader& reader, const std::string& type)
{
    // The name is compared without its prefix, and the type exactly as written; BMimeType passes
    // it in lower case.
    return reader.name() == QLatin1String("mime-type") &&
           reader.attributes().value(QLatin1String("type")).toString().toStdString() == type;
}

bool MatchesField(const QXmlStreamReader& reader, const Field& field)
{
    // A field without an element matches nothing, which lets Install write a definition that holds
    // only the type.
    if (field.element == nullptr || reader.name() != QLatin1String(field.element))
        return false;
    // Translations of a text stay as they are.
    if (field.attribute == nullptr &&
        reader.attributes().hasAttribute(QLatin1String("http://www.w3.org/XML/1998/namespace"),
                                         QLatin1String("lang")))
        return false;
    return true;
}

// Reads the value of field in the definition of type (a package file, or a
// file of the compiled database, whose root is the mime-type element).
status_t ReadField(const std::string& content, const std::string& type, const Field& field,
                   std::vector<std::string>* values)
{
    values->clear();
    QXmlStreamReader reader(QByteArray(content.data(), qsizetype(content.size())));
    // depth counts the open elements, and typeDepth is the depth of the wanted mime-type, or -1
    // outside it. In a package the root is 1, the mime-type 2 and its fields 3; in the compiled
    // database they are 1 and 2. Comparing with typeDepth + 1 fits both and leaves out elements
    // nested deeper.
    int depth = 0;
    int typeDepth = -1;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            depth++;
            if (typeDepth < 0 && IsTargetType(reader, type)) {
                typeDepth = depth;
            } else if (typeDepth >= 0 && depth == typeDepth + 1 && MatchesField(reader, field)) {
                if (field.subtree) {
                    QByteArray xml;
                    QXmlStreamWriter writer(&xml);
                    CopyElements(&reader, &writer, true);
                    values->push_back(xml.toStdString());
                } else if (field.attribute != nullptr) {
                    // The attribute must be read before the skip, which moves the reader on to the
                    // end tag.
                    values->push_back(reader.attributes()
                                          .value(QLatin1String(field.attribute))
                                          .toString()
                                          .toStdString());
                    reader.skipCurrentElement();
                } else {
                    values->push_back(reader.readElementText().toStdString());
                }
                // All three ways of reading a value use up the field's end tag, so the branch for
                // end elements won't see it and the depth is taken back here.
                depth--;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Outside the definition again; a later one for the same type adds its values to the
            // list.
            if (depth == typeDepth)
                typeDepth = -1;
            depth--;
        }
    }
    // Values found before the error may already be in the list, so callers must test the status
    // before they use them.
    if (reader.hasError())
        return B_BAD_DATA;
    return B_OK;
}

// Copies a package, replacing the field of type by value (or, with
// addOnly, adding value unless the field already holds it). Everything else
// in the file, a user's own lines too, is kept.
status_t EditField(const std::string& content, const std::string& type, const Field& field,
                   const std::string& value, bool addOnly, std::string* result)
{
    QByteArray out;
    QXmlStreamReader reader(QByteArray(content.data(), qsizetype(content.size())));
    QXmlStreamWriter writer(&out);
    // The writer indents the output itself, which is why whitespace from the input is dropped
    // below; indentation left in would pile up with each edit.
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);

    // Writes the new value in the shape the field asks for: a whole XML subtree, an empty element
    // with one attribute, or an element with text. For a field without an element it writes
    // nothing.
    auto writeField = [&]() {
        if (field.element == nullptr)
            return;
        if (field.subtree) {
            QXmlStreamReader rule(QByteArray(value.data(), qsizetype(value.size())));
            // The value is a document of its own, so it is read from its start and not from a
            // current element.
            CopyElements(&rule, &writer, false);
        } else if (field.attribute != nullptr) {
            // The attribute has to follow at once, while the writer still has the element's tag
            // open.
            writer.writeEmptyElement(QLatin1String(field.element));
            writer.writeAttribute(QLatin1String(field.attribute), QString::fromStdString(value));
        } else {
            writer.writeTextElement(QLatin1String(field.element), QString::fromStdString(value));
        }
    };

    int depth = 0;
    int typeDepth = -1;
    bool typeSeen = false;
    bool present = false;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement:
            depth++;
            // Only the first definition of the type is edited; a repeated one further down is
            // copied unchanged.
            if (typeDepth < 0 && !typeSeen && IsTargetType(reader, type)) {
                typeDepth = depth;
                typeSeen = true;
            } else if (typeDepth >= 0 && depth == typeDepth + 1 && MatchesField(reader, field)) {
                // addOnly works for fields kept in an attribute, of which a type may have several,
                // such as parent types. Existing ones are copied on, and an equal one is noted so
                // that it isn't written twice. A text or subtree field is replaced even with
                // addOnly.
                if (addOnly && field.attribute != nullptr) {
                    std::string current = reader.attributes()
                                              .value(QLatin1String(field.attribute))
                                              .toString()
                                              .toStdString();
                    if (current == value)
                        present = true;
                } else {
                    // Replaced at the end of the definition.
                    reader.skipCurrentElement();
                    // The skip has used up the end tag, so the depth is corrected here, and the
                    // break leaves the switch before the old element is copied.
                    depth--;
                    break;
                }
            }
            CopyStartElement(reader, &writer);
            break;
        case QXmlStreamReader::EndElement:
            // depth still counts the element that is ending, so this is the end tag of the
            // mime-type itself, and the value becomes its last child.
            if (depth == typeDepth) {
                if (!present)
                    writeField();
                typeDepth = -1;
            } else if (depth == 1 && !typeSeen) {
                writer.writeStartElement(QLatin1String("mime-type"));
                writer.writeAttribute(QLatin1String("type"), QString::fromStdString(type));
                writeField();
                writer.writeEndElement();
                typeSeen = true;
            }
            depth--;
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // CDATA is tested first and written as CDATA, so that the user's section is not turned
            // into escaped text.
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else if (!reader.isWhitespace())
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::DTD:
            writer.writeDTD(reader.text().toString());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        default:
            break;
        }
    }
    // On failure result stays untouched, and SetFieldValue returns before it writes, so a package
    // that can't be parsed is kept as it is.
    if (reader.hasError() || !typeSeen)
        return B_BAD_DATA;
    result->assign(out.constData(), size_t(out.size()));
    return B_OK;
}

// Takes the folder that holds "packages", not the packages folder itself, as the tool expects it.
status_t RunUpdateDatabase(const std::string& mimeDir)
{
    ProgramRun run;
    run.program = "update-mime-database";
    run.arguments.push_back(mimeDir);
    run.quietErrors = true;
    status_t status = RunProgram(run);
    // Without the tool our package file alone says the type is there.
    return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

} // namespace

// #pragma mark - BMimeType

BMimeType::BMimeType() : fStatus(B_NO_INIT) {}

// A constructor can't answer a status, so the outcome of SetTo stays in fStatus for later calls to
// test.
BMimeType::BMimeType(const char* type) : fStatus(B_NO_INIT)
{
    SetTo(type);
}

BMimeType::~BMimeType() = default;

status_t BMimeType::SetTo(const char* type)
{
    if (!IsValid(type)) {
        // Unset leaves B_NO_INIT behind, so the more exact B_BAD_VALUE has to be set after it. An
        // earlier type is lost when the new one is not valid.
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    fType = type;
    // Types compare without regard to case; the database keeps them lower.
    for (char& c : fType)
        c = char(tolower((unsigned char)c));
    return fStatus = B_OK;
}

void BMimeType::Unset()
{
    fType.clear();
    fStatus = B_NO_INIT;
}

bool BMimeType::IsValid(const char* type)
{
    return IsValidMimeType(type);
}

// Makes one file name of the type: "text/x-card" gives "text-x-card". A slash left in would name a
// folder. The package file and the icons share this name.
std::string BMimeType::IconName() const
{
    std::string name = fType;
    size_t slash = name.find('/');
    if (slash != std::string::npos)
        name[slash] = '-';
    return name;
}

std::string BMimeType::PackagePath() const
{
    std::string home = DataHome();
    // The empty string covers both an object without a type and a missing home folder.
    if (fStatus != B_OK || home.empty())
        return std::string();
    return home + "/mime/packages/" + IconName() + ".xml";
}

bool BMimeType::IsInstalled() const
{
    if (fStatus != B_OK)
        return false;
    // Our package alone is enough, since the compiled database may not have been updated if the
    // tool is not there.
    if (FileExists(PackagePath()))
        return true;
    for (const std::string& dir : DataDirs()) {
        // Here the slash of the type stays, as the compiled database has a folder for each media
        // type: "mime/text/x-card.xml".
        if (FileExists(dir + "/mime/" + fType + ".xml"))
            return true;
    }
    return false;
}

namespace {

// The definitions of a type in the order they count: our package, then the
// compiled database of the user and of the system.
std::vector<std::string> DefinitionFiles(const BMimeType& mime, const std::string& type)
{
    std::vector<std::string> files;
    files.push_back(mime.PackagePath());
    for (const std::string& dir : DataDirs())
        files.push_back(dir + "/mime/" + type + ".xml");
    return files;
}

} // namespace

namespace mime_private {

status_t GetFieldValue(const BMimeType& mime, const Field& field, std::string* value)
{
    // The first file that has the field decides. One that is missing, broken or lacks the field is
    // passed over, so a value not set in our package still comes from the database.
    for (const std::string& file : DefinitionFiles(mime, mime.Type())) {
        std::string content;
        if (ReadWholeFile(file, &content, kTextFileLimit) != B_OK)
            continue;
        std::vector<std::string> values;
        if (ReadField(content, mime.Type(), field, &values) == B_OK && !values.empty()) {
            *value = values.front();
            return B_OK;
        }
    }
    return B_ENTRY_NOT_FOUND;
}

// Unlike GetFieldValue, this does not stop at the first file with an answer: a type may have
// several parents, and a match in one of the files is enough.
bool HasSubClass(const BMimeType& mime, const std::string& parent)
{
    for (const std::string& file : DefinitionFiles(mime, mime.Type())) {
        std::string content;
        if (ReadWholeFile(file, &content, kTextFileLimit) != B_OK)
            continue;
        std::vector<std::string> values;
        if (ReadField(content, mime.Type(), kSubClassOf, &values) == B_OK) {
            for (const std::string& value : values)
                if (value == parent)
                    return true;
        }
    }
    return false;
}

// Writes one field into our package file (made when missing) and updates
// the database.
status_t SetFieldValue(const BMimeType& mime, const Field& field, const std::string& value,
                       bool addOnly)
{
    if (mime.InitCheck() != B_OK)
        return B_NO_INIT;
    std::string path = mime.PackagePath();
    if (path.empty())
        return B_ENTRY_NOT_FOUND;
    // Held until the database tool has ended, so edits and updates from several threads follow one
    // after another and none is lost.
    std::lock_guard<std::recursive_mutex> lock(sDatabaseLock);
    std::string content;
    status_t status = ReadWholeFile(path, &content, kTextFileLimit);
    // Only a missing file may be replaced by the empty package. After another read error that
    // would wipe out a file which still exists.
    if (status == B_ENTRY_NOT_FOUND)
        content = kEmptyPackage;
    else if (status != B_OK)
        return status;
    std::string updated;
    status = EditField(content, mime.Type(), field, value, addOnly, &updated);
    if (status != B_OK)
        return status;
    // Saves the write and the run of the tool. A new type does not end here, as its definition has
    // just been added to the empty package.
    if (updated == content)
        return B_OK;
    status = create_directory(ParentOf(path).c_str(), 0755);
    if (status != B_OK)
        return status;
    status = WriteFileSafely(path.c_str(), updated.data(), updated.size(), kKept);
    if (status != B_OK)
        return status;
    // From "mime/packages/text-x-card.xml" two steps up lead to "mime".
    return RunUpdateDatabase(ParentOf(ParentOf(path)));
}

// The buffer must have room for B_MIME_TYPE_LENGTH bytes, as its size is not passed in. A longer
// value is cut to fit and still answers B_OK.
status_t CopyOut(const std::string& value, char* buffer)
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    BoundedCopy(buffer, value.c_str(), B_MIME_TYPE_LENGTH);
    return B_OK;
}

} // namespace mime_private

status_t BMimeType::Install()
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    // A definition from the system counts too, and then no package of ours is made.
    if (IsInstalled())
        return B_OK;
    // A definition with its name only; the setters fill it in.
    return SetFieldValue(*this, kNoField, std::string(), true);
}

// Removes our own package only. A type that the system defines as well is still installed
// afterwards.
status_t BMimeType::Delete()
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    std::lock_guard<std::recursive_mutex> lock(sDatabaseLock);
    std::string path = PackagePath();
    // Without a package to remove, the call ends with the system's error, and neither the icons
    // nor the database are touched.
    if (unlink(path.c_str()) != 0)
        return StatusFromErrno(errno);
    std::string home = DataHome();
    // A type need not have icons, so a failure here does not count.
    for (const char* size : {"32x32", "16x16"})
        unlink((home + "/icons/hicolor/" + size + "/mimetypes/" + IconName() + ".png").c_str());
    return RunUpdateDatabase(ParentOf(ParentOf(path)));
}

namespace {

bool IsValidDescription(const char* text)
{
    // The length limit leaves room for the terminator, so that the getters can give back the whole
    // text without cutting it.
    if (text == nullptr || strlen(text) >= B_MIME_TYPE_LENGTH)
        return false;
    for (const char* c = text; *c != '\0'; c++)
        if ((unsigned char)*c < 0x20)
            return false;
    // Qt turns malformed UTF-8 into replacement characters, so the bytes come back unchanged only
    // when the text was valid.
    return QString::fromUtf8(text).toUtf8() == QByteArray(text);
}

} // namespace

status_t BMimeType::SetShortDescription(const char* description)
{
    // The text is checked first; an object without a type is then refused with B_NO_INIT by
    // SetFieldValue.
    if (!IsValidDescription(description))
        return B_BAD_VALUE;
    return SetFieldValue(*this, kAcronym, description);
}

status_t BMimeType::GetShortDescription(char* description) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    std::string value;
    status_t status = GetFieldValue(*this, kAcronym, &value);
    // The buffer is tested in CopyOut only, so a null buffer gives B_BAD_VALUE when there is a
    // description, and otherwise the status of the lookup is returned.
    return status == B_OK ? CopyOut(value, description) : status;
}

status_t BMimeType::SetLongDescription(const char* description)
{
    if (!IsValidDescription(description))
        return B_BAD_VALUE;
    return SetFieldValue(*this, kComment, description);
}

status_t BMimeType::GetLongDescription(char* description) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    std::string value;
    status_t status = GetFieldValue(*this, kComment, &value);
    return status == B_OK ? CopyOut(value, description) : status;
}

status_t BMimeType::SetIconPNG(const std::string& png, icon_size size)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if ((size != B_LARGE_ICON && size != B_MINI_ICON) || png.empty())
        return B_BAD_VALUE;
    std::string home = DataHome();
    if (home.empty())
        return B_ENTRY_NOT_FOUND;
    char folder[32];
    // The icon size is also its edge in pixels, and the theme folder is named after it: 32 gives
    // "32x32".
    snprintf(folder, sizeof(folder), "%dx%d", int(size), int(size));
    std::string dir = home + "/icons/hicolor/" + folder + "/mimetypes";
    status_t status = create_directory(dir.c_str(), 0755);
    if (status != B_OK)
        return status;
    // The picture is stored before the definition names it, so a failed write leaves no reference
    // to a missing icon. Sizes share one file name and differ by folder.
    status =
        WriteFileSafely((dir + "/" + IconName() + ".png").c_str(), png.data(), png.size(), kKept);
    if (status != B_OK)
        return status;
    return SetFieldValue(*this, kIcon, IconName());
}
