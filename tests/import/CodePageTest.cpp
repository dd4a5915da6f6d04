#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <random>
#include <string>

#include "import/CodePage.h"
#include "tests/support/TestEnv.h"

namespace {

// The conversion in its plain form: iconv over the whole text, a byte it
// refuses kept as it stands.
std::string Reference(const char* codePage, const std::string& text)
{
    iconv_t handle = iconv_open("UTF-8", codePage);
    EXPECT_NE(handle, iconv_t(-1)) << codePage;
    std::string out;
    char* from = const_cast<char*>(text.data());
    size_t left = text.size();
    char buffer[64];
    while (left > 0) {
        char* to = buffer;
        size_t room = sizeof(buffer);
        size_t done = iconv(handle, &from, &left, &to, &room);
        out.append(buffer, size_t(to - buffer));
        if (done != size_t(-1) || errno == E2BIG)
            continue;
        out.push_back(*from++);
        left--;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    char* to = buffer;
    size_t room = sizeof(buffer);
    iconv(handle, nullptr, nullptr, &to, &room);
    out.append(buffer, size_t(to - buffer));
    iconv_close(handle);
    return out;
}

} // namespace

TEST(CodePage, ConversionAgreesWithIconvOnRandomText)
{
    // every code page a language driver names, some a CSV file may be in,
    // and ones of several bytes a character, which keep to iconv itself
    std::vector<std::string> pages = {"ISO-8859-1",   "latin1", "ISO-8859-7", "KOI8-R",
                                      "WINDOWS-1252", "CP1255", "UTF-16LE"};
    for (int driver = 0; driver < 256; driver++) {
        if (const char* name = CodePageOfDriver(uint8(driver)))
            pages.push_back(name);
    }
    std::mt19937 random(11);
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        CodePageConverter converter;
        ASSERT_TRUE(converter.Open(page.c_str()));
        EXPECT_TRUE(converter.IsOpen());
        for (int round = 0; round < 60; round++) {
            // mostly plain letters, with runs longer than sixteen, now and
            // then any byte at all
            std::string text(random() % (round % 6 == 0 ? 300 : 40), 'a');
            const unsigned share = 1 + random() % 8;
            for (char& c : text)
                c = random() % share == 0 ? char(random() % 256) : char('a' + random() % 26);
            std::string converted = "kept:";
            converter.Convert(text.data(), text.size(), &converted);
            ASSERT_EQ(converted, "kept:" + Reference(page.c_str(), text));
        }
        std::string all;
        for (int byte = 0; byte < 256; byte++)
            all.push_back(char(byte));
        std::string converted;
        converter.Convert(all.data(), all.size(), &converted);
        EXPECT_EQ(converted, Reference(page.c_str(), all));
    }
}

TEST(CodePage, UnknownAndUtf8NamesConvertNothing)
{
    CodePageConverter converter;
    EXPECT_FALSE(converter.Open("NO-SUCH-PAGE"));
    EXPECT_FALSE(converter.IsOpen());
    EXPECT_TRUE(converter.Open("utf-8"));
    EXPECT_FALSE(converter.IsOpen());
    std::string out;
    converter.Convert("Z\xfc", 2, &out);
    EXPECT_EQ(out, "Z\xfc");
    // a converter opened again takes the new code page
    ASSERT_TRUE(converter.Open("CP850"));
    out.clear();
    converter.Convert("Z\x81", 2, &out);
    EXPECT_EQ(out, "Z\xc3\xbc");
    ASSERT_TRUE(converter.Open("CP932"));
    out.clear();
    converter.Convert("\x82\xa0", 2, &out);
    EXPECT_EQ(out, "\xe3\x81\x82");
}

// The encoding of a text file: a byte-order mark, else valid UTF-8, else
// Windows-1252; a sequence cut by the end of the first MiB is no proof.
TEST(CodePage, TheEncodingOfATextFileIsGuessedFromItsBytes)
{
    const std::string dir = testenv::MakeTempDir("guess");
    std::string longUtf8(size_t(1) << 20, 'a');
    longUtf8[longUtf8.size() - 1] = '\xC3'; // cut at the MiB: "\xC3\xBC" goes on
    longUtf8 += "\xBC";
    const struct
    {
        std::string bytes;
        const char* guess;
    } cases[] = {
        {"", "UTF-8"},
        {"plain ascii\n", "UTF-8"},
        {"Z\xC3\xBCrich\n", "UTF-8"},
        {"\xEF\xBB\xBFZ\xC3\xBCrich", "UTF-8"},
        {"Z\xFCrich\n", "WINDOWS-1252"},
        {"\xC0\xAF overlong", "WINDOWS-1252"},
        {"\xED\xA0\x80 surrogate", "WINDOWS-1252"},
        {"cut at the end \xC3", "WINDOWS-1252"},
        {std::string("\xFF\xFEZ\0", 4), "UTF-16"},
        {std::string("\xFE\xFF\0Z", 4), "UTF-16"},
        {longUtf8, "UTF-8"},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/t.csv";
        ASSERT_TRUE(testenv::WriteFile(path, c.bytes));
        EXPECT_STREQ(GuessTextEncoding(path.c_str()), c.guess) << c.bytes.substr(0, 20);
    }
    EXPECT_EQ(GuessTextEncoding((dir + "/missing").c_str()), nullptr);
    // every encoding offered is one the converter knows
    for (int32 i = 0; i < kTextEncodingCount; i++) {
        CodePageConverter converter;
        EXPECT_TRUE(converter.Open(kTextEncodings[i].name)) << kTextEncodings[i].name;
    }
}
