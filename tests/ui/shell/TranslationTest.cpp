// The windows' texts through the catalogue: every text the main window and
// its pages, the about and the help window show has an entry in the English
// catalogue, and the tests' own locale (like C and German) shows the
// system's texts byte for byte.

#include <gtest/gtest.h>
#include <set>
#include <string>

#include "platform/interface/TabView.h"
#include "platform/translation/Catalogue.h"
#include "tests/ui/main/MainTestSupport.h"
#include "ui/MessageCodes.h"

using namespace maintest;

namespace {
std::set<std::string> sShown;
void Record(const char* text)
{
    sShown.insert(text);
}

struct TranslationTest : public MainWindowTest
{
    void SetUp() override
    {
        sShown.clear();
        SetTranslationRecorder(Record);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        SetTranslationRecorder(nullptr);
        UnloadCatalogue();
        MainWindowTest::TearDown();
    }
};
} // namespace

TEST_F(TranslationTest, EveryTextOfTheWindowsHasAnEnglishEntry)
{
    for (int32 i = 0; i < window->TabView()->CountTabs(); i++) {
        window->TabView()->Select(i);
        Settle();
    }
    Post(kMsgAbout);
    Post(kMsgHelp);
    // The tool windows on a list: the card editor and the report selector.
    Open(DataFile(home, "Adressen", Cards(3)));
    Post(kMsgSingleEdit);
    Post(kMsgOutWin);
    Settle();
    ASSERT_GT(sShown.size(), 40u);
    ASSERT_TRUE(LoadCatalogue(nullptr, "en_US"));
    // The list's own texts (its name, its report's, its file's, its fields')
    // are data, not the system's; texts made with numbers ("1 of 3") are
    // shown as they are made.
    auto data = [this](const std::string& text) {
        return text.find("Adressen") != std::string::npos || text.find(home) == 0 ||
               text.rfind("ID", 0) == 0 || text.find_first_of("0123456789") != std::string::npos;
    };
    for (const std::string& text : sShown) {
        if (!data(text)) {
            EXPECT_TRUE(HasTranslation(text.c_str())) << "no English entry: '" << text << "'";
        }
    }
    const std::pair<const char*, const char*> english[] = {
        {"Tabelle", "Table"}, {"Formular", "Report"}, {"Quatsch", "Cancel"}, {" Outch ", "OK"}};
    for (const auto& [source, text] : english)
        EXPECT_STREQ(Translated(source), text);
}

TEST_F(TranslationTest, TheTestsCAndGermanLocalesShowTheSystemsTexts)
{
    for (const char* locale : {static_cast<const char*>(nullptr), "C", "de_DE"}) {
        SCOPED_TRACE(locale != nullptr ? locale : "the tests' own");
        EXPECT_FALSE(LoadCatalogue(nullptr, locale));
        const char* source = "Tabelle";
        EXPECT_EQ(Translated(source), source);
    }
    EXPECT_EQ(window->TabView()->TabAt(0)->Label(), std::string("Tabelle"));
}
