/*
 * Joins the toolkit to Qt: it makes the application object on demand, turns BFont into QFont, and
 * converts byte strings to QString and back. FromBytes and ToBytes work as a pair: bytes that are
 * not valid UTF-8 travel through Qt as private-use characters and come out as the same bytes. Code
 * that needs widgets asks HaveWidgets first, which creates the application if there is none yet.
 */
#include "platform/interface/private/QtSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/app/private/AppPrivate.h"

namespace bqt {

namespace {
int sArgc = 1;
char sArg0[] = "dravo";
char* sArgv[] = {sArg0, nullptr};

// Private-use characters that carry a byte that is not UTF-8.
constexpr char16_t kRawByteBase = 0xF700;
} // namespace

// Answers false when the process already has an application object without GUI support, since Qt
// allows just one and it is not replaced.
bool EnsureGui()
{
    if (QCoreApplication::instance() == nullptr)
        new QApplication(sArgc, sArgv); // lives as long as the process
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

namespace {
QCoreApplication* MakeWidgetApp(int& argc, char** argv)
{
    return new QApplication(argc, argv);
}
} // namespace

bool RegisterWidgetApp()
{
    bapp::SetWidgetAppMaker(&MakeWidgetApp);
    return true;
}

// Stricter than EnsureGui: an existing QGuiApplication that is not a QApplication gives false,
// because Qt widgets need the latter.
bool HaveWidgets()
{
    EnsureGui();
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void Make72Dpi(QImage& image)
{
    // 2835 dots per metre is 72 dpi after Qt's rounding.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
}

// One image shared by all callers, made on the first call and kept. At 72 dpi a point is one
// pixel, so sizes measured against it read the same in both units.
QImage* MeasureDevice()
{
    static QImage* device = [] {
        auto* image = new QImage(4, 4, QImage::Format_RGB32);
        Make72Dpi(*image);
        return image;
    }();
    return device;
}

static QFont BaseFont(const BFont& font)
{
    QFont qfont(QString::fromUtf8(font.FamilyName()));
    qfont.setStyleHint(font.IsFixed() ? QFont::Monospace : QFont::SansSerif);
    qfont.setBold(font.Kind() == B_BOLD_FONT_KIND);
    qfont.setItalic((font.Face() & B_ITALIC_FACE) != 0);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(true);
    if (font.Flags() & B_DISABLE_ANTIALIASING)
        qfont.setStyleStrategy(QFont::NoAntialias);
    return qfont;
}

// Keeps fractional sizes. The floor of 0.5 is there because Qt rejects point sizes of zero or
// less.
QFont ToQFont(const BFont& font)
{
    QFont qfont = BaseFont(font);
    qfont.setPointSizeF(std::max(0.5f, font.Size()));
    return qfont;
}

// Sizes in whole pixels, so the screen's dpi does not scale the text; 11.6 becomes 12, and
// anything that rounds below 1 becomes 1.
QFont ToWidgetFont(const BFont& font)
{
    QFont qfont = BaseFont(font);
    qfont.setPixelSize(std::max(1, int(std::lround(font.Size()))));
    return qfont;
}

// A negative length means the bytes end at a NUL; null gives an empty string.
QString FromBytes(const char* bytes, int length)
{
    QString out;
    if (bytes == nullptr)
        return out;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    size_t n = length < 0 ? strlen(bytes) : size_t(length);
    out.reserve(int(n));
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            // Other control characters become visible control pictures, 0x0D turning into U+240D,
            // and ToBytes maps them back.
            if (c < 0x20 && c != '\n' && c != '\t')
                out.append(QChar(char16_t(0x2400 + c)));
            else
                out.append(QChar(char16_t(c)));
            i++;
            continue;
        }
        // The number of continuation bytes the lead byte calls for; -1 marks bytes that cannot
        // start a sequence, such as 0x80 to 0xC1.
        int extra = c >= 0xF0 && c <= 0xF4   ? 3
                    : c >= 0xE0 && c <= 0xEF ? 2
                    : c >= 0xC2 && c < 0xE0  ? 1
                                             : -1;
        char32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
        // A sequence cut off by the end of the input is refused before any byte past it is read.
        bool ok = extra > 0 && i + size_t(extra) < n;
        if (ok) {
            for (int k = 1; k <= extra; k++) {
                if ((s[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                code = (code << 6) | (s[i + k] & 0x3F);
            }
        }
        // Overlong forms, surrogates, out-of-range values and our own
        // private-use carriers are not taken as text.
        if (ok &&
            ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
             (code >= 0xD800 && code <= 0xDFFF) ||
             (code >= kRawByteBase && code < kRawByteBase + 0x100)))
            ok = false;
        // Just one byte is consumed, so decoding resumes at the very next one: 0xFF becomes
        // U+F7FF. Valid UTF-8 for a carrier, such as EF 9C 80 for U+F700, becomes three carriers
        // and so returns as those three bytes.
        if (!ok) {
            out.append(QChar(char16_t(kRawByteBase + c)));
            i++;
            continue;
        }
        out.append(QString::fromUcs4(&code, 1));
        i += size_t(extra) + 1;
    }
    return out;
}

std::string ToBytes(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    // UCS-4 joins surrogate pairs, so each code below is a whole character.
    const QList<uint> codes = text.toUcs4();
    for (uint code : codes) {
        if (code >= 0x2400 && code < 0x2420) {
            out.push_back(char(code - 0x2400));
        } else if (code >= kRawByteBase && code < kRawByteBase + 0x100u) {
            out.push_back(char(code - kRawByteBase));
        } else if (code == 0x2029 || code == 0x2028) {
            out.push_back('\n'); // paragraph breaks of Qt's editors
        } else if (code < 0x80) {
            out.push_back(char(code));
        } else {
            char32_t c = code;
            out += QString::fromUcs4(&c, 1).toUtf8().toStdString();
        }
    }
    return out;
}

} // namespace bqt

#if defined(__SANITIZE_ADDRESS__)
// The font library keeps a little memory for the whole run that the leak
// checker cannot see; it is not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
