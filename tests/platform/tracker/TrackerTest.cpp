// The opener and the printer port start their programs without a shell and
// report every failure.

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/tracker/Opener.h"
#include "platform/tracker/PrinterPort.h"
#include "tests/support/TestEnv.h"

namespace {

// A path a shell would take apart: blanks, quotes and substitutions.
const char kNastyLeaf[] = "my result's \"file\" $(touch PWNED); `touch PWNED2` a&b.txt";

// Sets an environment variable for one scope.
class ScopedEnv
{
  public:
    // The old value is copied into a string because the pointer from getenv may not outlive the
    // setenv below. fHad keeps a variable that was unset apart from one that was empty. A null
    // value removes the variable for the scope.
    ScopedEnv(const char* name, const char* value) : fName(name)
    {
        const char* old = getenv(name);
        fHad = old != nullptr;
        if (fHad)
            fOld = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (fHad)
            setenv(fName.c_str(), fOld.c_str(), 1);
        else
            unsetenv(fName.c_str());
    }

  private:
    std::string fName;
    std::string fOld;
    bool fHad;
};

// The scripts are started directly as programs, so they need both the interpreter line and the
// execute permission.
std::string WriteScript(const std::string& dir, const char* name, const std::string& body)
{
    std::string path = dir + "/" + name;
    testenv::WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

// Writes the count of its arguments and each one in brackets to $RECORD.
const char kRecorder[] = "printf '%s\\n' \"$#\" > \"$RECORD\"\n"
                         "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$RECORD\"; done\n";

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The hook is a plain function without a data pointer, so what it saw is kept at file level. A
// test must clear it before use.
std::vector<std::string> sOpened;
status_t RecordOpen(const char* path)
{
    sOpened.push_back(path);
    return B_OK;
}

std::string sPrinted;
status_t RecordPrint(const void* data, size_t size)
{
    // Appending makes several calls add up, so a second call with unwanted bytes would show.
    sPrinted.append(static_cast<const char*>(data), size);
    return B_OK;
}

TEST(Opener, HookReceivesTheAbsolutePath)
{
    SetOpenerHook(RecordOpen);
    sOpened.clear();
    EXPECT_EQ(OpenWithDesktop("/tmp/_RESULTS/edit"), B_OK);
    // A relative path cannot pass for an option.
    EXPECT_EQ(OpenWithDesktop("--help"), B_OK);
    // The hook is removed before the first ASSERT, whose early return would otherwise leave it in
    // place for the tests that start real programs.
    SetOpenerHook(nullptr);
    ASSERT_EQ(sOpened.size(), 2u);
    EXPECT_EQ(sOpened[0], "/tmp/_RESULTS/edit");
    // Made absolute, "--help" begins with a slash and no longer looks like an option.
    EXPECT_EQ(sOpened[1].front(), '/');
    EXPECT_EQ(OpenWithDesktop(""), B_BAD_VALUE);
}

TEST(Opener, StartsTheProgramWithThePathAsItsOnlyArgument)
{
    std::string dir = testenv::MakeTempDir("opener");
    std::string record = dir + "/record";
    std::string opener = WriteScript(dir, "recorder", kRecorder);
    std::string path = dir + "/" + kNastyLeaf;
    testenv::WriteFile(path, "result");
    ScopedEnv recordEnv("RECORD", record.c_str());
    ScopedEnv openerEnv("DRAVO_OPENER", opener.c_str());

    ASSERT_EQ(OpenWithDesktop(path.c_str()), B_OK);
    // A path split at its blanks would give a count above 1. The record is read as soon as the
    // call returns, so this also relies on the program having finished by then.
    EXPECT_EQ(testenv::ReadFile(record), "1\n[" + path + "]\n");
    // A substitution run by a shell would create its file in the working folder; the test's own
    // folder is checked as well.
    EXPECT_FALSE(Exists("PWNED"));
    EXPECT_FALSE(Exists(dir + "/PWNED"));
}

TEST(Opener, XdgOpenByDefault)
{
    std::string dir = testenv::MakeTempDir("opener");
    std::string record = dir + "/record";
    WriteScript(dir, "xdg-open", kRecorder);
    ScopedEnv recordEnv("RECORD", record.c_str());
    ScopedEnv openerEnv("DRAVO_OPENER", nullptr);
    // The test's folder comes first, so its xdg-open is found before an installed one.
    ScopedEnv pathEnv("PATH", (dir + ":/usr/bin:/bin").c_str());
    ASSERT_EQ(OpenWithDesktop("/x/output.html"), B_OK);
    EXPECT_EQ(testenv::ReadFile(record), "1\n[/x/output.html]\n");
}

TEST(Opener, FailuresAreReported)
{
    std::string dir = testenv::MakeTempDir("opener");
    {
        ScopedEnv openerEnv("DRAVO_OPENER", (dir + "/no such opener").c_str());
        EXPECT_EQ(OpenWithDesktop("/x"), B_ENTRY_NOT_FOUND);
    }
    {
        // The script starts but exits with 4, which must be told apart from a program that cannot
        // be found.
        ScopedEnv openerEnv("DRAVO_OPENER", WriteScript(dir, "fails", "exit 4\n").c_str());
        EXPECT_EQ(OpenWithDesktop("/x"), B_ERROR);
    }
    {
        // No xdg-open anywhere.
        ScopedEnv openerEnv("DRAVO_OPENER", nullptr);
        // This folder holds the script "fails" but no xdg-open, and no system folder is searched.
        ScopedEnv pathEnv("PATH", dir.c_str());
        EXPECT_EQ(OpenWithDesktop("/x"), B_ENTRY_NOT_FOUND);
    }
}

// Steps of 7 run through all 256 byte values before repeating, so altered or dropped bytes show.
// The first two are overwritten with a null and a control byte, which catches handling as text;
// the size must therefore be at least 2.
std::string Payload(size_t size)
{
    std::string bytes;
    for (size_t i = 0; i < size; i++)
        bytes.push_back(char(i * 7 + 1));
    bytes[0] = '\0';
    bytes[1] = '\x02';
    return bytes;
}

TEST(PrinterPort, HookReceivesTheBytes)
{
    SetPrinterHook(RecordPrint);
    sPrinted.clear();
    std::string bytes = Payload(300);
    EXPECT_EQ(SendToPrinterPort(bytes.data(), bytes.size()), B_OK);
    // An empty job succeeds and adds nothing, as the comparison below confirms.
    EXPECT_EQ(SendToPrinterPort(bytes.data(), 0), B_OK);
    SetPrinterHook(nullptr);
    EXPECT_EQ(sPrinted, bytes);
}

TEST(PrinterPort, DeviceFileGetsTheRawBytes)
{
    std::string dir = testenv::MakeTempDir("printer");
    std::string device = dir + "/" + kNastyLeaf;
    ScopedEnv printerEnv("DRAVO_PRINTER", device.c_str());
    std::string bytes = Payload(100000);
    ASSERT_EQ(SendToPrinterPort(bytes.data(), bytes.size()), B_OK);
    EXPECT_EQ(testenv::ReadFile(device), bytes);
    // The second job must land behind the first: opening the file with truncation would leave just
    // these 2 bytes.
    ASSERT_EQ(SendToPrinterPort("\x1b@", 2), B_OK);
    EXPECT_EQ(testenv::ReadFile(device), bytes + "\x1b@");
}

TEST(PrinterPort, PrintQueueByDefault)
{
    std::string dir = testenv::MakeTempDir("printer");
    std::string record = dir + "/record";
    WriteScript(dir, "lp", "[ \"$#\" = 0 ] || exit 9\ncat > \"$RECORD\"\n");
    ScopedEnv printerEnv("DRAVO_PRINTER", nullptr);
    ScopedEnv recordEnv("RECORD", record.c_str());
    ScopedEnv pathEnv("PATH", (dir + ":/usr/bin:/bin").c_str());
    // More than a pipe holds at once.
    std::string bytes = Payload(1 << 20);
    ASSERT_EQ(SendToPrinterPort(bytes.data(), bytes.size()), B_OK);
    EXPECT_EQ(testenv::ReadFile(record), bytes);
}

TEST(PrinterPort, FailuresAreReported)
{
    std::string dir = testenv::MakeTempDir("printer");
    std::string bytes = Payload(1 << 20);
    {
        // The parent folder is missing, and the port must report that instead of creating it.
        ScopedEnv printerEnv("DRAVO_PRINTER", (dir + "/no folder/lp0").c_str());
        EXPECT_EQ(SendToPrinterPort(bytes.data(), bytes.size()), B_ENTRY_NOT_FOUND);
    }
    {
        ScopedEnv printerEnv("DRAVO_PRINTER", dir.c_str());
        EXPECT_EQ(SendToPrinterPort(bytes.data(), bytes.size()), B_IS_A_DIRECTORY);
    }
    ScopedEnv printerEnv("DRAVO_PRINTER", nullptr);
    {
        // A queue that refuses the job without reading it: no broken-pipe death.
        WriteScript(dir, "lp", "exit 1\n");
        ScopedEnv pathEnv("PATH", (dir + ":/usr/bin:/bin").c_str());
        // The 1 MiB job is far too big to vanish into the pipe's buffer, so the sender does meet
        // the closed end. The error must come back as a status.
        EXPECT_EQ(SendToPrinterPort(bytes.data(), bytes.size()), B_ERROR);
    }
    {
        // A new folder is needed because the first one now contains an lp script.
        std::string empty = testenv::MakeTempDir("empty");
        ScopedEnv pathEnv("PATH", empty.c_str());
        EXPECT_EQ(SendToPrinterPort(bytes.data(), bytes.size()), B_ENTRY_NOT_FOUND);
    }
}

} // namespace
