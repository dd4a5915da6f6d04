// A file that carries no type gets the one its content shows, as on the
// desktop; what a file carries always wins. Uses the system's MIME database.

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "tests/support/TestEnv.h"

namespace {

class Sniffing : public testing::Test
{
  protected:
    static void SetUpTestSuite() { setenv("XDG_DATA_DIRS", "/usr/share", 1); }
};

TEST_F(Sniffing, UntypedFilesGetTheTypeOfTheirContent)
{
    if (!testenv::ReadFile("/usr/share/mime/mime.cache").size())
        GTEST_SKIP() << "no shared MIME database";
    std::string dir = testenv::MakeTempDir("sniff");
    struct
    {
        const char* name;
        std::string content;
        const char* type; // null: no type
    } cases[] = {
        {"picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png"},
        {"photo", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11), "image/jpeg"},
        {"notes", "plain words\n", "text/plain"},
        {"empty", "", nullptr},
        {"noise", std::string("\x00\x93\xfe\x11\x00\x07\xc2\x81", 8), nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name;
        testenv::WriteFile(path, c.content);
        BNode node(path.c_str());
        char type[B_MIME_TYPE_LENGTH] = "";
        status_t status = BNodeInfo(&node).GetType(type);
        if (c.type == nullptr) {
            EXPECT_NE(status, B_OK) << type;
        } else {
            ASSERT_EQ(status, B_OK);
            EXPECT_STREQ(type, c.type);
        }
        // Nothing is written to the file.
        EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof(type)),
                  B_ENTRY_NOT_FOUND);
    }
    BNode picture((dir + "/picture").c_str());
    ASSERT_EQ(BNodeInfo(&picture).SetType("text/x-dv_data"), B_OK);
    char type[B_MIME_TYPE_LENGTH];
    ASSERT_EQ(BNodeInfo(&picture).GetType(type), B_OK);
    EXPECT_STREQ(type, "text/x-dv_data");
}

} // namespace
