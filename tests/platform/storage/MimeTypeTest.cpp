// File types in the user's shared MIME database and preferred applications;
// all below the test's temporary XDG folders.

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/Directory.h"
#include "platform/storage/MimeType.h"
#include "platform/storage/private/StoragePrivate.h"
#include "tests/support/TestEnv.h"

namespace {

// DataHome and MimeApps build a string straight from what getenv returns, and a std::string can't
// be made from a null pointer. Both XDG variables must therefore be set before a test calls either
// helper.
std::string DataHome()
{
    return getenv("XDG_DATA_HOME");
}

std::string MimeApps()
{
    return std::string(getenv("XDG_CONFIG_HOME")) + "/mimeapps.list";
}

// A failed stat of any kind counts as missing, and since stat follows links, so does a link whose
// target is gone.
bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The generated database files appear only where this tool can run. Tests ask here before checking
// them, so that the checks on the package itself still hold on a machine without it.
bool HaveUpdateTool()
{
    return access("/usr/bin/update-mime-database", X_OK) == 0;
}

TEST(MimeType, SettersInstallOurPackage)
{
    BMimeType mime("text/x-test_a");
    ASSERT_EQ(mime.InitCheck(), B_OK);
    EXPECT_FALSE(mime.IsInstalled());
    char text[B_MIME_TYPE_LENGTH];
    EXPECT_EQ(mime.GetLongDescription(text), B_ENTRY_NOT_FOUND);

    // The first setter alone turns the type from unknown to installed; no separate install step
    // comes before it.
    ASSERT_EQ(mime.SetShortDescription("T-A"), B_OK);
    EXPECT_TRUE(mime.IsInstalled());
    // The text holds & and <, which XML can't store as they are, so getting it back unchanged
    // below also shows that writing and reading undo each other's escaping.
    ASSERT_EQ(mime.SetLongDescription("Test <A> & \"file\""), B_OK);
    ASSERT_EQ(mime.SetLongDescription("Test <A> & \"files\""), B_OK);
    ASSERT_EQ(mime.GetShortDescription(text), B_OK);
    EXPECT_STREQ(text, "T-A");
    ASSERT_EQ(mime.GetLongDescription(text), B_OK);
    EXPECT_STREQ(text, "Test <A> & \"files\"");

    // The slash of the type becomes a dash in the file name, while the underscore stays:
    // text/x-test_a gives text-x-test_a.xml.
    EXPECT_EQ(mime.PackagePath(), DataHome() + "/mime/packages/text-x-test_a.xml");
    std::string package = testenv::ReadFile(mime.PackagePath());
    EXPECT_NE(package.find("<mime-type type=\"text/x-test_a\">"), std::string::npos) << package;
    EXPECT_NE(package.find("<acronym>T-A</acronym>"), std::string::npos) << package;
    // Replaced, not added.
    EXPECT_EQ(package.find("\"file\""), std::string::npos) << package;
    if (HaveUpdateTool()) {
        // This per-type file is output of the update tool, so finding it shows that the database
        // was rebuilt and not just the package written.
        EXPECT_TRUE(Exists(DataHome() + "/mime/text/x-test_a.xml"));
    }

    EXPECT_EQ(mime.SetLongDescription("line\nbreak"), B_BAD_VALUE);
    EXPECT_EQ(BMimeType("no-slash").InitCheck(), B_BAD_VALUE);
    EXPECT_FALSE(BMimeType("text/x-never").IsInstalled());
    // Types from the system's database count as installed.
    EXPECT_EQ(BMimeType("Text/X-Test_A").Type(), std::string("text/x-test_a"));
}

TEST(MimeType, UsersLinesInThePackageStay)
{
    BMimeType mime("text/x-test_b");
    // No setter has run in this test yet, so it makes the folder itself before it puts a package
    // there by hand.
    ASSERT_EQ(create_directory((DataHome() + "/mime/packages").c_str(), 0755), B_OK);
    // The comment, the German description and the glob are things SetLongDescription doesn't set.
    // Only the description without a language may change.
    const std::string own =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <!-- mine -->\n"
        "  <mime-type type=\"text/x-test_b\">\n"
        "    <comment>Old</comment>\n"
        "    <comment xml:lang=\"de\">Karteidatei</comment>\n"
        "    <glob pattern=\"*.tstb\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    ASSERT_TRUE(testenv::WriteFile(mime.PackagePath(), own));
    // Nothing has rebuilt the database since the file was written, so the package by itself is
    // enough for the type to count as installed.
    EXPECT_TRUE(mime.IsInstalled());
    ASSERT_EQ(mime.SetLongDescription("New"), B_OK);
    std::string package = testenv::ReadFile(mime.PackagePath());
    EXPECT_NE(package.find("<!-- mine -->"), std::string::npos) << package;
    EXPECT_NE(package.find("Karteidatei"), std::string::npos) << package;
    EXPECT_NE(package.find("<glob pattern=\"*.tstb\"/>"), std::string::npos) << package;
    EXPECT_NE(package.find("<comment>New</comment>"), std::string::npos) << package;
    EXPECT_EQ(package.find("Old"), std::string::npos) << package;

    // A package that is no longer XML is refused, not replaced.
    ASSERT_TRUE(testenv::WriteFile(mime.PackagePath(), "<mime-info><mime-type"));
    // The setter has to parse the package before it can change it. Text cut off inside a tag gives
    // B_BAD_DATA, and the file keeps its bytes.
    EXPECT_EQ(mime.SetShortDescription("X"), B_BAD_DATA);
    EXPECT_EQ(testenv::ReadFile(mime.PackagePath()), "<mime-info><mime-type");
}

TEST(MimeType, PreferredApplications)
{
    BMimeType data("text/x-test_d");
    char signature[B_MIME_TYPE_LENGTH];
    EXPECT_EQ(data.GetPreferredApp(signature), B_ENTRY_NOT_FOUND);
    ASSERT_TRUE(testenv::WriteFile(MimeApps(),
                                   "# mine\n[Default Applications]\n"
                                   "text/html=firefox.desktop;\n\n"
                                   "[Removed Associations]\nimage/png=gimp.desktop;\n"));
    ASSERT_EQ(data.SetPreferredApp(DRAVO_APP_SIGNATURE), B_OK);
    ASSERT_EQ(data.GetPreferredApp(signature), B_OK);
    EXPECT_STREQ(signature, DRAVO_APP_SIGNATURE);
    // Comparing the whole file pins down the placing: the new default goes after the last entry of
    // its section, ahead of the blank line, the section that did not exist is appended at the end,
    // and the user's other lines keep their order.
    EXPECT_EQ(testenv::ReadFile(MimeApps()), "# mine\n[Default Applications]\n"
                                             "text/html=firefox.desktop;\n"
                                             "text/x-test_d=dravo.desktop;\n\n"
                                             "[Removed Associations]\nimage/png=gimp.desktop;\n\n"
                                             "[Added Associations]\n"
                                             "text/x-test_d=dravo.desktop;\n");
    std::string entry = testenv::ReadFile(DataHome() + "/applications/dravo.desktop");
    char exe[1024];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    // readlink returns -1 on failure and adds no terminator. The length is checked before it
    // serves as an index, and the buffer size passed above leaves one byte for the zero.
    ASSERT_GT(length, 0);
    exe[length] = '\0';
    // The entry starts the program that is running, here the test itself, with its path in quotes;
    // %F stands for the list of files to open.
    EXPECT_NE(entry.find("Exec=\"" + std::string(exe) + "\" %F\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=text/x-test_d;\n"), std::string::npos) << entry;

    // A second type joins the entry; a default the user chose stays.
    BMimeType other("text/x-test_e");
    std::string apps = testenv::ReadFile(MimeApps());
    // Inserting ahead of the text/html line puts the user's choice inside [Default Applications].
    apps.insert(apps.find("text/html"), "text/x-test_e=kate.desktop;\n");
    ASSERT_TRUE(testenv::WriteFile(MimeApps(), apps));
    EXPECT_EQ(other.SetPreferredApp(DRAVO_APP_SIGNATURE), B_NOT_ALLOWED);
    EXPECT_NE(testenv::ReadFile(MimeApps()).find("text/x-test_e=kate.desktop;"), std::string::npos);
    // The refusal concerns the default only: the desktop entry still gains the second type, after
    // the first.
    EXPECT_NE(testenv::ReadFile(DataHome() + "/applications/dravo.desktop")
                  .find("MimeType=text/x-test_d;text/x-test_e;\n"),
              std::string::npos);

    // The styled text editor: the type becomes a kind of text/plain.
    BMimeType report("text/x-test_f");
    ASSERT_EQ(report.SetPreferredApp(STYLED_EDIT_SIGNATURE), B_OK);
    ASSERT_EQ(report.SetPreferredApp(STYLED_EDIT_SIGNATURE), B_OK);
    std::string package = testenv::ReadFile(report.PackagePath());
    EXPECT_NE(package.find("<sub-class-of type=\"text/plain\"/>"), std::string::npos);
    // The first and last match are the same only if the element occurs once, so the repeated call
    // above added no second one.
    EXPECT_EQ(package.find("sub-class-of"), package.rfind("sub-class-of")) << package;
    ASSERT_EQ(report.GetPreferredApp(signature), B_OK);
    EXPECT_STREQ(signature, STYLED_EDIT_SIGNATURE);

    EXPECT_EQ(report.SetPreferredApp("application/x-vnd.Unknown"), B_UNSUPPORTED);
}

TEST(MimeType, SnifferRules)
{
    BMimeType mime("text/x-test_g");
    std::string rule;
    EXPECT_EQ(mime.GetSnifferRule(&rule), B_ENTRY_NOT_FOUND);
    const char* first = "<magic priority=\"60\">\n  <match type=\"string\" value=\"TSTG\" "
                        "offset=\"0\">\n    <match type=\"byte\" value=\"0x02\" "
                        "offset=\"4:8\" mask=\"0xff\"/></match></magic>";
    ASSERT_EQ(mime.SetShortDescription("T-G"), B_OK);
    ASSERT_EQ(mime.SetSnifferRule(first), B_OK);
    ASSERT_EQ(mime.GetSnifferRule(&rule), B_OK);
    // The line breaks and indentation between the elements are gone, while nesting, attribute
    // order and values come back as given.
    EXPECT_EQ(rule, "<magic priority=\"60\"><match type=\"string\" value=\"TSTG\" offset=\"0\">"
                    "<match type=\"byte\" value=\"0x02\" offset=\"4:8\" mask=\"0xff\"/>"
                    "</match></magic>");
    // A new rule replaces the old one; the rest of the definition stays.
    const char* second = "<magic><match type=\"big16\" value=\"0x1234\" offset=\"2\"/></magic>";
    ASSERT_EQ(mime.SetSnifferRule(second), B_OK);
    ASSERT_EQ(mime.GetSnifferRule(&rule), B_OK);
    EXPECT_EQ(rule, second);
    std::string package = testenv::ReadFile(mime.PackagePath());
    // The closing tag starts with a slash and doesn't match, so equal positions mean a single rule
    // is left.
    EXPECT_EQ(package.find("<magic"), package.rfind("<magic")) << package;
    EXPECT_NE(package.find("<acronym>T-G</acronym>"), std::string::npos) << package;
    if (HaveUpdateTool()) {
        // The database took the package.
        EXPECT_TRUE(Exists(DataHome() + "/mime/text/x-test_g.xml"));
        EXPECT_NE(testenv::ReadFile(DataHome() + "/mime/magic").find("text/x-test_g"),
                  std::string::npos);
    }

    // What the database would refuse or misread is refused, and the
    // package stays as it was.
    const char* refused[] = {
        nullptr,
        "",
        "<magic>",
        "<magic></magic>",
        "<glob pattern=\"*.x\"/>",
        "<magic><match type=\"string\" value=\"a\" offset=\"0\"/></magic><magic/>",
        "<magic><match type=\"word\" value=\"a\" offset=\"0\"/></magic>",
        "<magic><match type=\"string\" value=\"\" offset=\"0\"/></magic>",
        "<magic><match type=\"string\" value=\"a\"/></magic>",
        "<magic><match type=\"string\" value=\"a\" offset=\"-1\"/></magic>",
        "<magic><match type=\"string\" value=\"a\" offset=\"1:x\"/></magic>",
        "<magic><match type=\"string\" value=\"a\" offset=\"0\" size=\"2\"/></magic>",
        "<magic priority=\"101\"><match type=\"byte\" value=\"1\" offset=\"0\"/></magic>",
        "<magic><match type=\"byte\" value=\"1\" offset=\"0\">text</match></magic>",
        "<magic><treasure/></magic>",
        "<magic xmlns=\"urn:x\"><match type=\"byte\" value=\"1\" offset=\"0\"/></magic>",
        "<!DOCTYPE magic [<!ENTITY e \"0\">]><magic><match type=\"byte\" value=\"1\" "
        "offset=\"&e;\"/></magic>",
    };
    for (const char* bad : refused) {
        SCOPED_TRACE(bad == nullptr ? "(null)" : bad);
        // The static check and the setter must agree on each rule, so a caller can test a rule
        // without touching a package.
        EXPECT_EQ(BMimeType::CheckSnifferRule(bad), B_BAD_VALUE);
        EXPECT_EQ(mime.SetSnifferRule(bad), B_BAD_VALUE);
    }
    EXPECT_EQ(testenv::ReadFile(mime.PackagePath()), package);
    // The rule is one accepted above, so the error can only come from the object having no type.
    EXPECT_EQ(BMimeType().SetSnifferRule(second), B_NO_INIT);
}

// Two layers of escaping add up. A backslash goes before a quote, dollar, backtick or backslash,
// then each backslash is doubled for the desktop file. So /a"b gets two backslashes before its
// quote, and the one backslash in /a\b becomes two, then four. A percent sign is doubled instead,
// as it would start a field code; spaces and apostrophes need only the outer quotes.
TEST(MimeType, ExecQuoting)
{
    struct
    {
        const char* path;
        const char* quoted;
    } cases[] = {
        {"/opt/dravo/dravo", "\"/opt/dravo/dravo\""},
        {"/my progs/dr'avo", "\"/my progs/dr'avo\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a$b`c", "\"/a\\\\$b\\\\`c\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/x", "\"/100%%/x\""},
    };
    for (auto& c : cases) {
        std::string quoted;
        ASSERT_TRUE(storage_private::QuoteExecArgument(c.path, &quoted)) << c.path;
        EXPECT_EQ(quoted, c.quoted);
    }
    std::string quoted;
    // A line break would end the Exec line, so the path is refused with false instead of being
    // escaped.
    EXPECT_FALSE(storage_private::QuoteExecArgument("/a\nb", &quoted));
}

} // namespace
