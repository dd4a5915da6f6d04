// Sniffer rules: how the desktop knows a type by a file's content, as a
// shared-mime-info <magic> element checked before it goes into our package.

#include "platform/storage/MimeType.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <cstring>
#include <string>

#include "platform/storage/private/MimePrivate.h"

using namespace mime_private;

namespace {

// Measured in bytes, before any parsing starts; a rule of exactly this length is still accepted.
const size_t kRuleLimit = 64 * 1024;

// A decimal number of at most nine digits.
bool IsNumber(QStringView text)
{
    // Nine digits give at most 999999999, which fits in an int, so the later toInt can't overflow.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool IsValidMatch(const QXmlStreamAttributes& attributes)
{
    static const char* const kTypes[] = {"string", "host16",   "host32",   "big16",
                                         "big32",  "little16", "little32", "byte"};
    // Type, value and offset must all be present and good. A mask may be left out but not be
    // empty, and an attribute of another name refuses the match.
    bool typeOk = false, valueOk = false, offsetOk = false;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QStringView name = attribute.qualifiedName();
        const QStringView value = attribute.value();
        if (name == QLatin1String("type")) {
            for (const char* type : kTypes)
                typeOk = typeOk || value == QLatin1String(type);
        } else if (name == QLatin1String("value")) {
            valueOk = !value.isEmpty();
        } else if (name == QLatin1String("offset")) {
            // An offset is one number or a range: "0" and "0:64" pass. "0:" fails because IsNumber
            // refuses an empty part, and "1:2:3" because the part after the first colon holds
            // another one.
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            offsetOk = colon < 0 ? IsNumber(value)
                                 : IsNumber(value.left(colon)) && IsNumber(value.mid(colon + 1));
        } else if (name != QLatin1String("mask") || value.isEmpty()) {
            return false;
        }
    }
    return typeOk && valueOk && offsetOk;
}

bool IsValidMagic(const QXmlStreamAttributes& attributes)
{
    // The loop also accepts an element without attributes; the one attribute allowed is a priority
    // from 0 to 100.
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.qualifiedName() != QLatin1String("priority") ||
            !IsNumber(attribute.value()) || attribute.value().toInt() > 100)
            return false;
    }
    return true;
}

} // namespace

status_t BMimeType::CheckSnifferRule(const char* rule)
{
    if (rule == nullptr || strlen(rule) > kRuleLimit)
        return B_BAD_VALUE;
    QXmlStreamReader reader{QByteArray(rule)};
    // Counts the open elements: at 0 only the single magic root may start, further in only match
    // elements, which may be nested to refine each other.
    int depth = 0;
    int matches = 0;
    bool seenRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (depth == 0) {
                if (seenRoot || reader.qualifiedName() != QLatin1String("magic") ||
                    !IsValidMagic(reader.attributes()))
                    return B_BAD_VALUE;
                seenRoot = true;
            } else if (reader.qualifiedName() != QLatin1String("match") ||
                       !IsValidMatch(reader.attributes())) {
                return B_BAD_VALUE;
            } else {
                matches++;
            }
            // The rule is copied into a package that has its own default namespace; a declaration
            // here could move the elements out of it.
            if (!reader.namespaceDeclarations().isEmpty())
                return B_BAD_VALUE;
            depth++;
            break;
        case QXmlStreamReader::EndElement:
            depth--;
            break;
        case QXmlStreamReader::Characters:
            // Line breaks and indentation between elements are fine; other text has no meaning in
            // a rule.
            if (!reader.isWhitespace())
                return B_BAD_VALUE;
            break;
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Comment:
            break;
        default: // a DTD, an entity, a processing instruction or an error
            return B_BAD_VALUE;
        }
    }
    // A bare magic element parses well but would recognize nothing, so at least one match is
    // required.
    return !reader.hasError() && seenRoot && matches > 0 ? B_OK : B_BAD_VALUE;
}

status_t BMimeType::SetSnifferRule(const char* rule)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    // The check must come before the write, since the package editor copies the rule's elements
    // without looking at their meaning.
    if (CheckSnifferRule(rule) != B_OK)
        return B_BAD_VALUE;
    return SetFieldValue(*this, kMagic, rule);
}

status_t BMimeType::GetSnifferRule(std::string* rule) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (rule == nullptr)
        return B_BAD_VALUE;
    return GetFieldValue(*this, kMagic, rule);
}
