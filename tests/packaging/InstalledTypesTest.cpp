// The file types of the installed package as the desktop sees them: the
// staged MIME folder (packaging_stage installs it and runs
// update-mime-database) names a file that carries no type by its content
// and by its name, as the program's own type check then does.

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "tests/support/TestEnv.h"

namespace {

TEST(InstalledTypes, StagedDatabaseKnowsDataFilesAndReports)
{
    const char* share = getenv("DRAVO_STAGE_SHARE");
    ASSERT_NE(share, nullptr) << "run through CTest, after packaging_stage";
    ASSERT_FALSE(testenv::ReadFile(std::string(share) + "/mime/mime.cache").empty())
        << "no compiled MIME database in " << share;
    // The staged folder alone: the system's own types come after it.
    setenv("XDG_DATA_DIRS", (std::string(share) + ":/usr/share").c_str(), 1);

    const std::string dir = testenv::MakeTempDir("types");
    const std::string head = "# Adressen-report ! \n\"Name: \" $1\n";
    struct
    {
        const char* name;
        std::string content;
        const char* type;
    } cases[] = {
        // A data file has no name of its kind: its cards show it.
        {"Adressen",
         "\x01"
         "Ada\x02Lovelace\x02\x01Alan\x02Turing\x02",
         "text/x-dv_data"},
        {"one card", "\x01x\x02", "text/x-dv_data"},
        // A report by its name, whatever it holds, and by its head line.
        {"Adressen-report", "any text\n", "text/x-dv_report"},
        {"-report", "\"Name: \" $1\n", "text/x-dv_report"},
        {"old form-reports", "any text\n", "text/x-dv_report"},
        {"renamed", head, "text/x-dv_report"},
        // Neither: a card mark without a field end, plain text.
        {"mark only",
         "\x01"
         "abc",
         nullptr},
        {"notes", "plain words\n", "text/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(testenv::WriteFile(path, c.content));
        BNode node(path.c_str());
        char type[B_MIME_TYPE_LENGTH] = "";
        const status_t status = BNodeInfo(&node).GetType(type);
        if (c.type == nullptr)
            EXPECT_TRUE(status != B_OK || (strcmp(type, "text/x-dv_data") != 0 &&
                                           strcmp(type, "text/x-dv_report") != 0))
                << type;
        else
            EXPECT_STREQ(status == B_OK ? type : "(none)", c.type);
    }
}

} // namespace
