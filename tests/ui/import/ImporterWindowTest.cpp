// The importer in the real main window: what "Do it" leaves in the list of
// loaded lists and in "_DATA", and what it refuses.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "app/Workspace.h"
#include "import/CellFields.h"
#include "platform/interface/Box.h"
#include "platform/interface/ListView.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TestInput.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Node.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "tests/import/DbfFixture.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageCodes.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyVPop.h"
#include "ui/import/FormPView.h"
#include "ui/main/VyDbWindow.h"
#include "ui/shell/ProgramSetup.h"

namespace fs = std::filesystem;

namespace {

// A folder nobody may write to, root included; undone at the end.
struct Unwritable
{
    std::string path;
    // True only once this object has set the immutable flag itself, so the destructor clears
    // nothing it did not set.
    bool frozen = false;
    explicit Unwritable(const std::string& folder) : path(folder)
    {
        // Mode 0555 takes the write right from an ordinary user, but root passes over mode bits.
        // Hence the immutable flag on top when the effective user is root.
        chmod(path.c_str(), 0555);
        if (geteuid() == 0)
            frozen = SetImmutable(true);
    }
    ~Unwritable()
    {
        // The flag has to go before the chmod, because an immutable folder refuses a change of its
        // mode as well.
        if (frozen)
            SetImmutable(false);
        chmod(path.c_str(), 0755);
    }
    // Reads the folder's flags, changes the one bit and writes them back, so the other flags
    // survive. False when the folder cannot be opened or the file system refuses either call.
    bool SetImmutable(bool on)
    {
        int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // If reading failed, flags was built from 0; the short circuit keeps that value from being
        // written over the real ones.
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return ok;
    }
    bool Works() const { return geteuid() != 0 || frozen; }
};

class ImporterWindow : public testing::Test
{
  protected:
    void SetUp() override
    {
        GetPath2APP();
        CheckNeededFolders();
        // path2app is read only after GetPath2APP has run. The folder is then emptied before the
        // window exists, since a file left by an earlier test would make an import of that name be
        // refused.
        fData = std::string(path2app) + "_DATA/";
        for (const auto& entry : fs::directory_iterator(fData))
            fs::remove_all(entry.path());
        fDir = testenv::MakeTempDir("imports");
        window = new VyDbWindow(BRect(50, 50, 700, 420));
        window->Show();
        testinput::Settle(window);
        page = dynamic_cast<FormPView*>(window->FindView("form_pv"));
        ASSERT_NE(page, nullptr);
        window->TabView()->Select(3);
        testinput::Settle(window);
    }
    void TearDown() override
    {
        // Closes the loaded lists one message at a time. Each close is settled before liste() is
        // read again, as posting alone does not wait for the window to act.
        while (TheWorkspace().liste() != nullptr) {
            window->PostMessage(kMsgClose);
            testinput::Settle(window);
        }
        if (window->Lock())
            window->Quit();
        // These bytes are static and outlive the window, so the native 1, 2 and 0 are put back for
        // the next test.
        FileToRam::SetStaticImpDefs(1, 2, 0, false);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = fDir + "/" + name;
        EXPECT_TRUE(testenv::WriteFile(path, bytes));
        return path;
    }
    void Choose(int type)
    {
        // Types count from 1 and the pop-up's entries from 0, so Choose(6) answers with entry 5.
        // The answer is set up before the click that opens the pop-up.
        testinput::AnswerNextPopUp(type - 1);
        testinput::Click(page->TypePopUp(), BPoint(10, 10));
        testinput::Settle(window);
    }
    void Drop(const std::string& path)
    {
        BView* box = page->DropBox();
        BPoint where = window->ConvertFromScreen(box->ConvertToScreen(BPoint(60, 60)));
        testinput::DropFiles(window, where, {path});
        testinput::Settle(window);
    }
    void DoIt()
    {
        testinput::Click(page->Button(), BPoint(20, 10));
        testinput::Settle(window);
        // A press can make the page send the window a further message, such as kMsgOpenFile for a
        // delimited file; the second round gives that one time to finish.
        testinput::Settle(window);
    }
    int32 Items() { return window->ListView()->CountItems(); }
    std::string Caption(const std::string& file, int32 cell)
    {
        BNode node(file.c_str());
        fields record;
        if (!ReadCellLayout(node, cell, &record))
            return "<none>";
        return record.id;
    }

    VyDbWindow* window = nullptr;
    FormPView* page = nullptr;
    std::string fData, fDir;
    testenv::AlertRecorder fAlerts;
};

} // namespace

TEST_F(ImporterWindow, ADelimitedImportBecomesALoadedSelectedList)
{
    Choose(2);
    // Three line feeds but two cards: the empty pieces before the first and after the last line
    // feed add none.
    Drop(Write("pairs.txt", "\na,b\nc,d\n"));
    DoIt();
    ASSERT_NE(TheWorkspace().liste(), nullptr);
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "pairs.txt");
    EXPECT_EQ(TheWorkspace().liste()->anzahl, 2u);
    EXPECT_EQ(TheWorkspace().liste()->ismodify, 0);
    ASSERT_EQ(Items(), 1);
    EXPECT_TRUE(window->ListView()->IsItemSelected(0));
    // The import sets the file's own delimiters, here 10 and a comma, and the native bytes must be
    // back once the window has loaded the list.
    EXPECT_EQ(FileToRam::send, 1);

    // the same name again is refused on the page and leaves the bytes native
    DoIt();
    EXPECT_EQ(Items(), 1);
    EXPECT_STREQ(page->InfoText(), "soon in list.. :(");
    EXPECT_EQ(FileToRam::send, 1);
    EXPECT_EQ(FileToRam::fend, 2);
}

TEST_F(ImporterWindow, DBaseImportAndItsRefusals)
{
    Choose(3);
    Drop(Write("kunden.dbf", dbf::ThreeRecords()));
    EXPECT_STREQ(page->InfoText(), "Version: 3 |Saetze: 3 |Felder: 2 ");
    DoIt();
    ASSERT_NE(TheWorkspace().liste(), nullptr);
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "kunden.dbf");
    EXPECT_EQ(TheWorkspace().liste()->anzahl, 3u);
    EXPECT_EQ(Items(), 1);
    EXPECT_TRUE(window->ListView()->IsItemSelected(0));
    EXPECT_EQ(Caption(fData + "kunden.dbf", 0), "NAME");
    EXPECT_EQ(Caption(fData + "kunden.dbf", 1), "TOWN");

    DoIt();
    EXPECT_STREQ(page->InfoText(), "soon in list.. :(");
    EXPECT_EQ(Items(), 1);

    // At 120 bytes the header is still readable and claims three records, but only one whole
    // record follows it.
    Drop(Write("broken.dbf", dbf::ThreeRecords().substr(0, 120)));
    DoIt();
    // the system's words, then why
    EXPECT_STREQ(page->InfoText(),
                 "no valid 'DBASE II'-File :( the header claims 3 records, the file holds 1");
    EXPECT_EQ(Items(), 1);

    // an unloaded data file of that name stays as it is
    ASSERT_TRUE(testenv::WriteFile(fData + "old.dbf", "\x01mine\x02"));
    Drop(Write("old.dbf", dbf::ThreeRecords()));
    DoIt();
    EXPECT_STREQ(page->InfoText(), "'old.dbf' is in _DATA already :(");
    EXPECT_EQ(testenv::ReadFile(fData + "old.dbf"), "\x01mine\x02");
    EXPECT_EQ(Items(), 1);

    // a result that cannot be saved adds no list
    Drop(Write("late.dbf", dbf::ThreeRecords()));
    {
        // The inner block ends the lock before the checks and TearDown need the folder again.
        // GTEST_SKIP returns from the test, and the destructor runs on that way out too.
        Unwritable locked(fData);
        if (!locked.Works())
            GTEST_SKIP() << "cannot make a folder that root may not write";
        DoIt();
    }
    EXPECT_NE(std::string(page->InfoText()).find("not saved"), std::string::npos)
        << page->InfoText();
    EXPECT_EQ(Items(), 1);
    // The failed save must not leave a file behind either, or a later import of this name would be
    // refused.
    EXPECT_FALSE(fs::exists(fData + "late.dbf"));
}

TEST_F(ImporterWindow, CsvImportTakesItsCaptionsFromTheFirstLine)
{
    Choose(6);
    Drop(Write("people.csv", "name,town\r\n\"Lee, Ann\",\"Oslo\nNorth\"\r\nBob,Rome\r\n"));
    // The caption line is not counted as a card. The larger card holds 8 and 10 bytes of text plus
    // one end byte for each field, which makes 20.
    EXPECT_STREQ(page->InfoText(), "Cards:'2' Fields:'2' max-Cardsize:'20'");
    DoIt();
    ASSERT_NE(TheWorkspace().liste(), nullptr);
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "people.csv");
    ASSERT_EQ(TheWorkspace().liste()->anzahl, 2u);
    // Inside quotes the comma and the line feed are plain text; the fields are told apart by 0x02
    // alone.
    EXPECT_STREQ(TheWorkspace().liste()->first->card->text, "Lee, Ann\x02Oslo\nNorth\x02");
    EXPECT_EQ(Caption(fData + "people.csv", 0), "name");
    EXPECT_EQ(Caption(fData + "people.csv", 1), "town");
    EXPECT_STREQ(page->InfoText(), "Cards:'2' Fields:'2'");
}

TEST_F(ImporterWindow, TheOtherDBaseRow)
{
    // "vy_r" imports like "vy_q"; without "refs" neither does anything
    window->PostMessage(kMsgImportDBaseDefs);
    window->PostMessage(kMsgImportDBase);
    testinput::Settle(window);
    EXPECT_EQ(Items(), 0);
    BMessage import(kMsgImportDBaseDefs);
    import.AddString("import_defs", "\n,\"");
    entry_ref ref;
    std::string table = Write("orte.dbf", dbf::ThreeRecords());
    ASSERT_EQ(BEntry(table.c_str()).GetRef(&ref), B_OK);
    import.AddRef("refs", &ref);
    window->PostMessage(&import);
    testinput::Settle(window);
    // Stops the test here if nothing was loaded, since the next lines read through liste().
    ASSERT_EQ(Items(), 1);
    EXPECT_STREQ(TheWorkspace().liste()->DFName, "orte.dbf");
    EXPECT_EQ(TheWorkspace().liste()->anzahl, 3u);
}
