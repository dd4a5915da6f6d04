// The windows' texts through the catalogue: every text the main window and
// its pages, the about and the help window show has an entry in the English
// catalogue (a text made with numbers through its pattern), the tests' own
// locale (like C and German) shows the system's texts byte for byte, and a
// list's name in a window title is never looked up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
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
    // The tool windows on a list: the card editor and the report selector;
    // the texts with numbers: the info page's counts, a search's.
    Open(DataFile(home, "Adressen", Cards(3)));
    for (int32 i = 0; i < window->TabView()->CountTabs(); i++) {
        window->TabView()->Select(i);
        Settle();
    }
    Post(kMsgSearch);
    Post(kMsgSingleEdit);
    Post(kMsgOutWin);
    Settle();
    ASSERT_GT(sShown.size(), 40u);
    for (const char* made : {"Found: 3 ", "  Pieces : 3", "1 of 3"})
        EXPECT_EQ(sShown.count(made), 1u) << "not shown: '" << made << "'";
    ASSERT_TRUE(LoadCatalogue(nullptr, "en_US"));
    // The list's own texts (its name, its report's, its file's, its fields')
    // are data, not the system's.
    auto data = [this](const std::string& text) {
        return text.find("Adressen") != std::string::npos || text.find(home) == 0 ||
               text.rfind("ID", 0) == 0;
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

// The pattern is translated, the numbers are filled in as they were
// written; a text that only looks like a pattern stays as it is.
TEST_F(TranslationTest, TextsWithNumbersGoThroughTheirPattern)
{
    ASSERT_TRUE(LoadCatalogue(nullptr, "en_US"));
    const std::pair<const char*, const char*> cases[] = {
        {"Found: 12 ", "Found: 12 "},
        {"  Pieces : 1000000", "   Cards : 1000000"},
        {" ValueOfByteBox: [l2r: 7]  [r2l: -224]", " Byte box value: [l2r: 7]  [r2l: -224]"},
        {"3 of 40  List is in Progress... not saved!", "3 of 40  The list is busy... not saved!"},
        {"'17' Stk.", "'17' pcs."},
        {"  Pieces : x", "  Pieces : x"},
        {"  Pieces : 12 more", "  Pieces : 12 more"},
        {"Tabelle 2", "Tabelle 2"},
    };
    for (const auto& [made, shown] : cases) {
        EXPECT_STREQ(Translated(made), shown) << made;
    }
    EXPECT_TRUE(HasTranslation("Found: 0 "));
    EXPECT_FALSE(HasTranslation("Found: none "));
}

TEST_F(TranslationTest, TheTestsCAndGermanLocalesShowTheSystemsTexts)
{
    for (const char* locale : {static_cast<const char*>(nullptr), "C", "de_DE"}) {
        SCOPED_TRACE(locale != nullptr ? locale : "the tests' own");
        EXPECT_FALSE(LoadCatalogue(nullptr, locale));
        const char* source = "Tabelle";
        EXPECT_EQ(Translated(source), source);
        const char* made = "  Pieces : 12";
        EXPECT_EQ(Translated(made), made);
    }
    EXPECT_EQ(window->TabView()->TabAt(0)->Label(), std::string("Tabelle"));
}

// A list named like one of the system's texts keeps its name in the title of
// its card editor and report selector.
TEST_F(TranslationTest, AListsNameInATitleIsNotLookedUp)
{
    ASSERT_TRUE(LoadCatalogue(nullptr, "en_US"));
    ASSERT_STREQ(Translated("Tabelle"), "Table");
    Open(DataFile(home, "Tabelle", Cards(2)));
    Post(kMsgSingleEdit);
    Post(kMsgOutWin);
    Settle();
    std::vector<std::string> titles;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            titles.push_back(widget->windowTitle().toStdString());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Tabelle"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Tabelle-report"), titles.end());
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "Table"), titles.end());
}
