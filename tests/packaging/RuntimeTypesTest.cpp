// The MIME package the program writes into the user's data folder at its
// first start, where no installed package knows the types: a file without
// a type is known by its content as the installed package knows it.

#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <unistd.h>

#include "platform/storage/MimeType.h"
#include "tests/packaging/TypeCases.h"
#include "tests/support/TestEnv.h"
#include "ui/shell/ProgramSetup.h"

namespace {

TEST(RuntimeTypes, FirstStartPackageKnowsFilesByContent)
{
    if (access("/usr/bin/update-mime-database", X_OK) != 0)
        GTEST_SKIP() << "no update-mime-database (shared-mime-info, scripts/deps)";
    ASSERT_FALSE(BMimeType("text/x-dv_data").IsInstalled());
    CheckNeededFolders();
    const std::string data = getenv("XDG_DATA_HOME");
    ASSERT_FALSE(testenv::ReadFile(data + "/mime/mime.cache").empty());
    typecases::CheckCases(testenv::MakeTempDir("types"), false);

    // The rule is the installed package's, element for element.
    const std::string installed =
        testenv::ReadFile(std::string(getenv("TEST_SRCDIR")) + "/packaging/dravo-mime.xml");
    for (const char* type : {"text/x-dv_data", "text/x-dv_report"}) {
        SCOPED_TRACE(type);
        const size_t definition = installed.find("<mime-type type=\"" + std::string(type));
        const size_t start = installed.find("<magic", definition);
        const size_t end = installed.find("</magic>", start);
        ASSERT_NE(end, std::string::npos);
        const std::string expected = std::regex_replace(installed.substr(start, end + 8 - start),
                                                        std::regex(">\\s+<"), "><");
        std::string rule;
        ASSERT_EQ(BMimeType(type).GetSnifferRule(&rule), B_OK);
        EXPECT_EQ(rule, expected);
    }
}

TEST(RuntimeTypes, PackageOfAnEarlierStartGetsTheRule)
{
    // What an earlier version wrote: the descriptions, no rule.
    BMimeType mime("text/x-dv_data");
    mime.Delete();
    ASSERT_FALSE(mime.IsInstalled());
    ASSERT_EQ(mime.SetLongDescription("VY Dravo-Data-File"), B_OK);
    std::string rule;
    ASSERT_NE(mime.GetSnifferRule(&rule), B_OK);
    CheckNeededFolders();
    ASSERT_EQ(mime.GetSnifferRule(&rule), B_OK);
    EXPECT_EQ(rule.rfind("<magic priority=\"50\">", 0), 0u) << rule;
}

} // namespace
