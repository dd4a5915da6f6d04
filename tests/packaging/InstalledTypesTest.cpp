// The file types of the installed package as the desktop sees them: the
// staged MIME folder (packaging_stage installs it and runs
// update-mime-database) names a file that carries no type by its content
// and by its name, as the program's own type check then does.

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "tests/packaging/TypeCases.h"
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

    typecases::CheckCases(testenv::MakeTempDir("types"), true);
    // Plain text stays plain text.
    const std::string notes = testenv::MakeTempDir("plain") + "/notes";
    ASSERT_TRUE(testenv::WriteFile(notes, "plain words\n"));
    BNode node(notes.c_str());
    char type[B_MIME_TYPE_LENGTH] = "";
    ASSERT_EQ(BNodeInfo(&node).GetType(type), B_OK);
    EXPECT_STREQ(type, "text/plain");
}

} // namespace
