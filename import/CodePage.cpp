#include "import/CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <strings.h>

#include "platform/support/StringUtil.h"

const char* CodePageOfDriver(uint8 driver)
{
    static const struct
    {
        uint8 driver;
        const char* name;
    } kDrivers[] = {
        {0x01, "CP437"},     {0x02, "CP850"},        {0x03, "CP1252"},
        {0x04, "MACINTOSH"}, {0x08, "CP865"},        {0x09, "CP437"},
        {0x0A, "CP850"},     {0x0B, "CP437"},        {0x0D, "CP437"},
        {0x0E, "CP850"},     {0x0F, "CP437"},        {0x10, "CP850"},
        {0x11, "CP437"},     {0x12, "CP850"},        {0x13, "CP932"},
        {0x14, "CP850"},     {0x15, "CP437"},        {0x16, "CP850"},
        {0x17, "CP865"},     {0x18, "CP437"},        {0x19, "CP437"},
        {0x1A, "CP850"},     {0x1B, "CP437"},        {0x1C, "CP863"},
        {0x1D, "CP850"},     {0x1F, "CP852"},        {0x22, "CP852"},
        {0x23, "CP852"},     {0x24, "CP860"},        {0x25, "CP850"},
        {0x26, "CP866"},     {0x37, "CP850"},        {0x40, "CP852"},
        {0x4D, "CP936"},     {0x4E, "CP949"},        {0x4F, "CP950"},
        {0x50, "CP874"},     {0x57, "CP1252"},       {0x58, "CP1252"},
        {0x59, "CP1252"},    {0x64, "CP852"},        {0x65, "CP866"},
        {0x66, "CP865"},     {0x67, "CP861"},        {0x6A, "CP737"},
        {0x6B, "CP857"},     {0x6C, "CP863"},        {0x78, "CP950"},
        {0x79, "CP949"},     {0x7A, "CP936"},        {0x7B, "CP932"},
        {0x7C, "CP874"},     {0x86, "CP737"},        {0x87, "CP852"},
        {0x88, "CP857"},     {0x96, "MAC-CYRILLIC"}, {0x97, "MAC-CENTRALEUROPE"},
        {0xC8, "CP1250"},    {0xC9, "CP1251"},       {0xCA, "CP1254"},
        {0xCB, "CP1253"},    {0xCC, "CP1257"},
    };
    for (const auto& entry : kDrivers) {
        if (entry.driver == driver)
            return entry.name;
    }
    return nullptr;
}

CodePageConverter::~CodePageConverter()
{
    if (fHandle != nullptr)
        iconv_close(static_cast<iconv_t>(fHandle));
}

bool CodePageConverter::Open(const char* name)
{
    if (fHandle != nullptr)
        iconv_close(static_cast<iconv_t>(fHandle));
    fHandle = nullptr;
    fOpen = false;
    fName[0] = '\0';
    if (name == nullptr || name[0] == '\0')
        return false;
    if (strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0) {
        BoundedCopy(fName, "UTF-8");
        return true;
    }
    iconv_t handle = iconv_open("UTF-8", name);
    if (handle == iconv_t(-1))
        return false;
    fHandle = handle;
    fOpen = true;
    BoundedCopy(fName, name);
    return true;
}

void CodePageConverter::Convert(const char* in, size_t length, std::string* out)
{
    if (!fOpen) {
        out->append(in, length);
        return;
    }
    iconv_t handle = static_cast<iconv_t>(fHandle);
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char buffer[1024];
    char* from = const_cast<char*>(in);
    size_t left = length;
    while (left > 0) {
        char* to = buffer;
        size_t room = sizeof(buffer);
        size_t done = iconv(handle, &from, &left, &to, &room);
        out->append(buffer, size_t(to - buffer));
        if (done != size_t(-1) || errno == E2BIG)
            continue;
        // a byte the code page does not know, or a cut sequence: kept
        out->push_back(*from);
        from++;
        left--;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    char* to = buffer;
    size_t room = sizeof(buffer);
    iconv(handle, nullptr, nullptr, &to, &room);
    out->append(buffer, size_t(to - buffer));
}

size_t Utf8Prefix(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    size_t end = limit;
    // step back over continuation bytes to the lead byte of the cut character
    size_t back = end;
    while (back > 0 && end - back < 3 && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80)
        back--;
    return back;
}

size_t Utf8Complete(const char* text, size_t length)
{
    for (size_t back = 1; back <= 4 && back <= length; back++) {
        const unsigned char c = static_cast<unsigned char>(text[length - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? length - back : length;
    }
    return length;
}
