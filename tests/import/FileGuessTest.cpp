// What a file given to open is: a list, or the import that fits it.

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "import/FileGuess.h"
#include "platform/storage/Node.h"
#include "platform/support/TypeConstants.h"
#include "tests/import/DbfFixture.h"
#include "tests/support/TestEnv.h"

TEST(FileGuess, ByTypeCardMarkHeaderAndFirstLines)
{
    const std::string folder = testenv::MakeTempDir("guess");
    struct Case
    {
        const char* name;
        std::string content;
        FileGuess guess;
    };
    const Case cases[] = {
        {"cards",
         "\x01"
         "Ada\x02Rome\x02",
         kGuessList},
        {"empty", "", kGuessList},
        {"dBase", dbf::ThreeRecords(), kGuessDBase},
        {"dBase header cut", dbf::ThreeRecords().substr(0, 20), kGuessText},
        {"csv", "name,town\r\nLee,Oslo\r\n", kGuessCsv},
        {"quotes", "\"Lee Ann\"\n", kGuessCsv},
        {"tabs", "name\ttown\nLee, Ann\tOslo\n", kGuessTabs},
        {"commas beat tabs", "a,b,c\td\n", kGuessCsv},
        {"lines", "Ada Lovelace\nBob Smith\n", kGuessText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        ASSERT_TRUE(testenv::WriteFile(path, c.content));
        EXPECT_EQ(GuessFileKind(path.c_str()), c.guess);
    }
    // The type of a data file wins over the content.
    const std::string typed = folder + "/typed";
    ASSERT_TRUE(testenv::WriteFile(typed, "name,town\n"));
    BNode node(typed.c_str());
    ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "text/x-dv_data", 15), 15);
    EXPECT_EQ(GuessFileKind(typed.c_str()), kGuessList);
    // What cannot be read is the loader's to report; a FIFO does not block.
    EXPECT_EQ(GuessFileKind((folder + "/missing").c_str()), kGuessList);
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(GuessFileKind(fifo.c_str()), kGuessList);
}
