// The importer page under real input: drops, the type pop-up, typed
// delimiter bytes and "Do it", in a plain window that passes the page's
// rows on as the main window does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Message.h"
#include "platform/interface/Box.h"
#include "platform/interface/TestInput.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "store/FileToRam.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageCodes.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyVPop.h"
#include "ui/import/FormPView.h"

namespace {

class PageWindow : public BWindow
{
  public:
    PageWindow() : BWindow(BRect(100, 100, 699, 399), "importer", B_TITLED_WINDOW, 0)
    {
        page = new FormPView(BRect(0, 0, 599, 299), "form_pv", nullptr);
        AddChild(page);
    }
    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case kMsgImportType:
        case kMsgImportFilter:
        case kMsgImportFieldEnd:
        case kMsgImportCardEnd:
        case kMsgImportDoIt:
        case kMsgImportEncoding:
            page->MessageReceived(message);
            return;
        default:
            posted.push_back(*message);
        }
    }
    const BMessage* Posted(uint32 what) const
    {
        for (const BMessage& m : posted)
            if (m.what == what)
                return &m;
        return nullptr;
    }
    FormPView* page;
    std::vector<BMessage> posted;
};

class FormPViewTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        fWindow = new PageWindow();
        fWindow->Show();
        testinput::Settle(fWindow);
        fDir = testenv::MakeTempDir("importer");
    }
    void TearDown() override
    {
        if (fWindow->Lock())
            fWindow->Quit();
        FileToRam::SetStaticImpDefs(1, 2, 0, false);
    }
    FormPView* Page() { return fWindow->page; }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = fDir + "/" + name;
        EXPECT_TRUE(testenv::WriteFile(path, bytes));
        return path;
    }
    // The type pop-up's entry (from 1) chosen with the keys.
    void Choose(int type)
    {
        testinput::AnswerNextPopUp(type - 1);
        testinput::Click(Page()->TypePopUp(), BPoint(10, 10));
        testinput::Settle(fWindow);
    }
    void Drop(const std::string& path)
    {
        BRect box = Page()->DropBox()->Frame();
        BPoint where = Page()->DropBox()->Parent()->ConvertToScreen(box.LeftTop());
        where = fWindow->ConvertFromScreen(where + BPoint(40, 60));
        testinput::DropFiles(fWindow, where, {path});
        testinput::Settle(fWindow);
    }
    void TypeInto(BTextControl* field, const char* text)
    {
        field->SetText("");
        testinput::Click(field, BPoint(field->Bounds().right - 4, 8));
        testinput::Type(field, text);
        testinput::Settle(fWindow);
    }

    PageWindow* fWindow = nullptr;
    std::string fDir;
    testenv::AlertRecorder fAlerts;
};

bool HasBlueInk(BView* view)
{
    BRect b = view->Bounds();
    for (int y = 14; y < int(b.bottom) - 4; y++)
        for (int x = 4; x < int(b.right) - 4; x++) {
            rgb_color c = view->PixelAt(float(x), float(y));
            if (c.blue > 200 && c.red < 120 && c.green < 120)
                return true;
        }
    return false;
}

} // namespace

TEST_F(FormPViewTest, DropShowsThePathAndThePreview)
{
    EXPECT_STREQ(Page()->DropBox()->Label(), "Drag File here...");
    Choose(2);
    EXPECT_STREQ(Page()->InfoText(), "Delimited !");
    EXPECT_STREQ(Page()->FieldEndField()->Text(), ",");
    std::string path = Write("pairs.txt", "a,b\nc,d\n");
    Drop(path);
    // The whole path, or its end after an ellipsis where the box is narrower
    // than the path (the test folder's path is the clone's).
    const std::string label = Page()->DropBox()->Label();
    if (label != path) {
        ASSERT_EQ(label.rfind("\xE2\x80\xA6", 0), 0u) << label;
        const std::string tail = label.substr(3);
        ASSERT_LT(tail.size(), path.size());
        EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
        EXPECT_NE(tail.find("pairs.txt"), std::string::npos);
    }
    EXPECT_STREQ(Page()->InfoText(), "Cards:'2' Fields:'1' max-Cardsize:'4'");
    EXPECT_TRUE(HasBlueInk(Page()->DropBox()));
    // the native bytes are back after the preview
    EXPECT_EQ(FileToRam::send, 1);
    EXPECT_EQ(FileToRam::fend, 2);
    EXPECT_EQ(FileToRam::dnicht, 0);

    // choosing the type already chosen does nothing
    Choose(2);
    EXPECT_STREQ(Page()->InfoText(), "Cards:'2' Fields:'1' max-Cardsize:'4'");

    // "d-Base" greys the three fields and leaves their texts
    Choose(3);
    for (BTextControl* field :
         {Page()->CardEndField(), Page()->FieldEndField(), Page()->FilterField()})
        EXPECT_FALSE(field->IsEnabled());
    EXPECT_STREQ(Page()->CardEndField()->Text(), "x0A");
    EXPECT_STREQ(Page()->FieldEndField()->Text(), ",");
    EXPECT_STREQ(Page()->FilterField()->Text(), "\"");
    EXPECT_STREQ(Page()->InfoText(), "No valid DBase-File..");
    Choose(4);
    EXPECT_TRUE(Page()->FieldEndField()->IsEnabled());
    EXPECT_STREQ(Page()->FieldEndField()->Text(), ";");
}

TEST_F(FormPViewTest, EditedBytesGoToTheInfoLineAndRerunThePreview)
{
    Drop(Write("tabs.txt", "\na\tb\tc\nd\te\n"));
    Choose(4);
    EXPECT_STREQ(Page()->InfoText(), "Cards:'3' Fields:'0' max-Cardsize:'6'");
    fWindow->posted.clear();
    TypeInto(Page()->FieldEndField(), "tab\n");
    const BMessage* info = fWindow->Posted(kMsgInfoText);
    ASSERT_NE(info, nullptr);
    const char* text = nullptr;
    ASSERT_EQ(info->FindString("t2view", &text), B_OK);
    EXPECT_STREQ(text, " [CardEnd: <x0A>=10 ]  [FieldEnd: <tab>=9 ]  [Filtern : <R>=82 ]");
    EXPECT_EQ(Page()->FieldEnd(), 9);
    EXPECT_STREQ(Page()->InfoText(), "Cards:'3' Fields:'2' max-Cardsize:'6'");
}

TEST_F(FormPViewTest, DoItStartsTheChosenImport)
{
    auto press = [&] {
        testinput::Click(Page()->Button(), BPoint(20, 10));
        testinput::Settle(fWindow);
    };
    press();
    EXPECT_STREQ(Page()->InfoText(), "No File to Load/Preview ! ");
    EXPECT_TRUE(fWindow->posted.empty());

    std::string text = Write("pairs.txt", "a,b\nc,d\n");
    Drop(text);
    Choose(2);
    press();
    // a delimited file goes to the window as "vy_p" with the bytes set
    const BMessage* open = fWindow->Posted(kMsgOpenFile);
    ASSERT_NE(open, nullptr);
    entry_ref ref;
    ASSERT_EQ(open->FindRef("refs", &ref), B_OK);
    EXPECT_EQ(BPath(&ref).Path(), text);
    EXPECT_EQ(FileToRam::send, 10);
    EXPECT_EQ(FileToRam::fend, ',');
    EXPECT_EQ(FileToRam::dnicht, '"');
    FileToRam::SetStaticImpDefs(1, 2, 0, false);

    Choose(3);
    press();
    ASSERT_NE(fWindow->Posted(kMsgImportDBase), nullptr);

    Choose(6);
    EXPECT_STREQ(Page()->InfoText(), "Cards:'1' Fields:'2' max-Cardsize:'4'");
    EXPECT_FALSE(Page()->CardEndField()->IsEnabled());
    EXPECT_TRUE(Page()->FieldEndField()->IsEnabled());
    press();
    const BMessage* csv = fWindow->Posted(kMsgImportCsv);
    ASSERT_NE(csv, nullptr);
    int8 delimiter = 0;
    bool header = false;
    EXPECT_EQ(csv->FindInt8("delimiter", &delimiter), B_OK);
    EXPECT_EQ(delimiter, ',');
    EXPECT_EQ(csv->FindBool("header", &header), B_OK);
    EXPECT_TRUE(header);
    Choose(7);
    EXPECT_STREQ(Page()->InfoText(), "Cards:'2' Fields:'2' max-Cardsize:'4'");
}

namespace {

// The last text the page posted to the info line.
std::string LastInfo(PageWindow* window)
{
    const char* text = "";
    for (const BMessage& m : window->posted)
        if (m.what == kMsgInfoText)
            m.FindString("t2view", &text);
    return text;
}

} // namespace

// The info line follows every choice: a type's presets, the encoding guessed
// for a dropped file and the one chosen; the CSV preview reads the file in it.
TEST_F(FormPViewTest, TheInfoLineFollowsEveryChoiceAndTheEncodingIsGuessed)
{
    Choose(4);
    EXPECT_EQ(LastInfo(fWindow), " [CardEnd: <x0A>=10 ]  [FieldEnd: <;>=59 ]  [Filtern : <R>=82 ]");
    Choose(6);
    EXPECT_EQ(
        LastInfo(fWindow),
        " [CardEnd: <x0A>=10 ]  [FieldEnd: <,>=44 ]  [Filtern : <\">=34 ] [Encoding: UTF-8 ]");
    Drop(Write("zurich.csv", "name,town\r\nAnn,Z\xfcrich und Z\xfcrich\r\n"));
    EXPECT_STREQ(Page()->Encoding(), "WINDOWS-1252");
    EXPECT_STREQ(Page()->EncodingPopUp()->Text(), "Windows-1252 (guessed)");
    EXPECT_NE(LastInfo(fWindow).find("[Encoding: Windows-1252 ]"), std::string::npos);
    // "Ann" and "Z\xc3\xbcrich und Z\xc3\xbcrich": each "\xfc" is two bytes now
    EXPECT_STREQ(Page()->InfoText(), "Cards:'1' Fields:'2' max-Cardsize:'24'");
    // read as UTF-8 the bytes stay
    testinput::AnswerNextPopUp(0);
    testinput::Click(Page()->EncodingPopUp(), BPoint(10, 10));
    testinput::Settle(fWindow);
    EXPECT_STREQ(Page()->Encoding(), "UTF-8");
    EXPECT_NE(LastInfo(fWindow).find("[Encoding: UTF-8 ]"), std::string::npos);
    EXPECT_STREQ(Page()->InfoText(), "Cards:'1' Fields:'2' max-Cardsize:'22'");
}

// A text wider than the drop box goes on in lines inside it; one too long
// for the box ends with an ellipsis and is whole in the tooltip.
TEST_F(FormPViewTest, LongTextsWrapInsideTheDropBox)
{
    Page()->ViewDragInfo("no valid 'DBASE II'-File :( the header claims 1560 records, the file "
                         "holds 180",
                         false);
    EXPECT_GE(Page()->InfoLines(), 2);
    BView* box = Page()->DropBox();
    BRect b = box->Bounds();
    // nothing blue on the border or outside the text's room
    for (int y = 0; y <= int(b.bottom); y++)
        for (int x : {0, 1, 2, int(b.right) - 2, int(b.right) - 1, int(b.right)}) {
            rgb_color c = box->PixelAt(float(x), float(y));
            ASSERT_FALSE(c.blue > 200 && c.red < 120 && c.green < 120) << x << "," << y;
        }
    std::string longText(240, 'w');
    for (size_t i = 7; i < longText.size(); i += 8)
        longText[i] = ' ';
    Page()->ViewDragInfo(longText.c_str(), false);
    EXPECT_GE(Page()->InfoLines(), 2);
    // a shorter text after it clears every line of the longer one
    Page()->ViewDragInfo("Cards:'2'", false);
    EXPECT_EQ(Page()->InfoLines(), 1);
    EXPECT_TRUE(HasBlueInk(box));
    int blueRows = 0;
    for (int y = 14; y < int(b.bottom) - 4; y++) {
        bool blue = false;
        for (int x = 4; x < int(b.right) - 4 && !blue; x++) {
            rgb_color c = box->PixelAt(float(x), float(y));
            blue = c.blue > 200 && c.red < 120 && c.green < 120;
        }
        blueRows += blue ? 1 : 0;
    }
    EXPECT_LT(blueRows, 20);
}
