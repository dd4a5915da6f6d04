#include "platform/translation/Catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The one context of the program's texts.
const char kContext[] = "Dravo";

QTranslator* sCatalogue = nullptr;
void (*sRecorder)(const char*) = nullptr;
std::mutex sLock;
// Translations handed out stay put: the views keep the pointers.
std::unordered_map<std::string, std::string>* sShown = nullptr;
// Texts made with numbers, translated: the last this many of each thread.
const size_t kFilledKept = 64;

// The catalogue's source texts that hold numbers ("Found: %d "): a text
// made from one is shown as its pattern's translation with the same
// numbers filled in.
std::vector<std::string>* sPatterns = nullptr;

// A printf conversion of an integer at s ("%d", "%lu", "%3u"): its length,
// or 0.
size_t IntegerConversion(const char* s)
{
    if (s[0] != '%')
        return 0;
    size_t i = 1;
    while (s[i] != '\0' && strchr("-+ 0#", s[i]) != nullptr)
        i++;
    while (s[i] >= '0' && s[i] <= '9')
        i++;
    while (s[i] == 'l' || s[i] == 'h' || s[i] == 'z')
        i++;
    return s[i] == 'd' || s[i] == 'i' || s[i] == 'u' ? i + 1 : 0;
}

// True when the source is a pattern of numbers only: at least one integer
// conversion and no other but "%%".
bool NumberPattern(const char* s)
{
    bool any = false;
    for (; *s != '\0'; s++) {
        if (*s != '%')
            continue;
        if (s[1] == '%') {
            s++;
            continue;
        }
        const size_t n = IntegerConversion(s);
        if (n == 0)
            return false;
        any = true;
        s += n - 1;
    }
    return any;
}

// Whether text is pattern with numbers in place of its conversions; the
// numbers as written go to numbers.
bool MatchNumbers(const char* text, const char* pattern, std::vector<std::string>* numbers)
{
    numbers->clear();
    const char* t = text;
    for (const char* p = pattern; *p != '\0';) {
        if (p[0] == '%' && p[1] == '%') {
            if (*t != '%')
                return false;
            t++;
            p += 2;
            continue;
        }
        if (const size_t n = IntegerConversion(p)) {
            const char* start = t;
            while (*t == ' ')
                t++; // a width
            if (*t == '-')
                t++;
            if (*t < '0' || *t > '9')
                return false;
            while (*t >= '0' && *t <= '9')
                t++;
            numbers->emplace_back(start, size_t(t - start));
            p += n;
            continue;
        }
        if (*t != *p)
            return false;
        t++;
        p++;
    }
    return *t == '\0';
}

// The translation of a pattern with the numbers filled in, in their order;
// false when it does not hold as many conversions. The numbers are copied,
// never formatted: a catalogue is no format string.
bool FillNumbers(const QString& translation, const std::vector<std::string>& numbers,
                 std::string* out)
{
    const std::string pattern = translation.toUtf8().toStdString();
    out->clear();
    size_t next = 0;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '%' && pattern[i + 1] == '%') {
            *out += '%';
            i += 2;
            continue;
        }
        if (const size_t n = IntegerConversion(pattern.c_str() + i)) {
            if (next == numbers.size())
                return false;
            *out += numbers[next++];
            i += n;
            continue;
        }
        *out += pattern[i++];
    }
    return next == numbers.size();
}

// The source texts of a catalogue file made by lrelease (its messages
// block: records of tagged fields, the source text 8-bit), those with
// numbers only. A file it cannot read gives none: such texts are then
// shown as made.
std::vector<std::string>* ReadPatterns(const QString& path)
{
    auto* patterns = new std::vector<std::string>();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return patterns;
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    auto read32 = [&](size_t at) {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
               uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]);
    };
    enum { kEnd = 1, kTranslation = 3, kObsolete1 = 5, kSource = 6, kContext = 7, kComment = 8 };
    const size_t kMagic = 16;
    for (size_t at = kMagic; at + 5 <= size;) {
        const unsigned tag = data[at];
        const size_t length = read32(at + 1);
        at += 5;
        if (length > size - at)
            break;
        if (tag == 0x69) { // the messages
            const size_t end = at + length;
            std::string source;
            for (size_t m = at; m < end;) {
                const unsigned field = data[m++];
                if (field == kEnd) {
                    if (NumberPattern(source.c_str()))
                        patterns->push_back(source);
                    source.clear();
                    continue;
                }
                if (field == kObsolete1) {
                    m += 4;
                    continue;
                }
                if (field != kTranslation && field != kSource && field != kContext &&
                    field != kComment)
                    break; // a form this reader does not know
                if (m + 4 > end)
                    break;
                size_t n = read32(m);
                m += 4;
                if (n == 0xFFFFFFFFu)
                    n = 0; // no translation
                if (n > end - m)
                    break;
                if (field == kSource)
                    source.assign(reinterpret_cast<const char*>(data + m), n);
                m += n;
            }
        }
        at += length;
    }
    return patterns;
}

// The folder of the running program (links resolved).
QString ProgramFolderPath()
{
    return QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).absolutePath();
}

// The catalogue's text for source, or for the pattern it was made from
// (sLock held, a catalogue loaded); *filled tells which.
bool Look(const char* source, std::string* text, bool* filled)
{
    *filled = false;
    const QString found = sCatalogue->translate(kContext, source);
    if (!found.isEmpty()) {
        *text = found.toUtf8().toStdString();
        return true;
    }
    if (sPatterns == nullptr || strpbrk(source, "0123456789") == nullptr)
        return false;
    std::vector<std::string> numbers;
    for (const std::string& pattern : *sPatterns) {
        if (!MatchNumbers(source, pattern.c_str(), &numbers))
            continue;
        const QString translation = sCatalogue->translate(kContext, pattern.c_str());
        *filled = true;
        return !translation.isEmpty() && FillNumbers(translation, numbers, text);
    }
    return false;
}

} // namespace

bool LoadCatalogue(const char* folder, const char* locale)
{
    UnloadCatalogue();
    QStringList places;
    if (folder != nullptr) {
        places << QString::fromUtf8(folder);
    } else {
        const QString program = ProgramFolderPath();
        places << program + "/translations" << program + "/../share/dravo/translations";
    }
    auto* catalogue = new QTranslator();
    for (const QString& place : places) {
        const QLocale language =
            locale != nullptr ? QLocale(QString::fromUtf8(locale)) : QLocale::system();
        if (catalogue->load(language, "dravo", "_", place, ".qm")) {
            std::vector<std::string>* patterns = ReadPatterns(catalogue->filePath());
            std::lock_guard<std::mutex> hold(sLock);
            sCatalogue = catalogue;
            sPatterns = patterns;
            return true;
        }
    }
    delete catalogue;
    return false;
}

void UnloadCatalogue()
{
    std::lock_guard<std::mutex> hold(sLock);
    delete sCatalogue;
    sCatalogue = nullptr;
    delete sPatterns;
    sPatterns = nullptr;
}

const char* Translated(const char* source)
{
    if (source == nullptr)
        return source;
    if (sRecorder != nullptr && source[0] != '\0')
        sRecorder(source);
    std::lock_guard<std::mutex> hold(sLock);
    if (sCatalogue == nullptr || source[0] == '\0')
        return source;
    std::string text;
    bool filled = false;
    if (!Look(source, &text, &filled))
        return source;
    if (filled) {
        // The numbers change with every count: kept for a while by the
        // thread that asked, not for ever.
        thread_local std::string tFilled[kFilledKept];
        thread_local size_t tNext = 0;
        std::string& slot = tFilled[tNext++ % kFilledKept];
        slot = std::move(text);
        return slot.c_str();
    }
    if (sShown == nullptr)
        sShown = new std::unordered_map<std::string, std::string>();
    auto [entry, added] = sShown->try_emplace(source, std::move(text));
    return entry->second.c_str();
}

bool HasTranslation(const char* source)
{
    std::lock_guard<std::mutex> hold(sLock);
    std::string text;
    bool filled = false;
    return sCatalogue != nullptr && source != nullptr && source[0] != '\0' &&
           Look(source, &text, &filled);
}

void SetTranslationRecorder(void (*record)(const char*))
{
    sRecorder = record;
}
