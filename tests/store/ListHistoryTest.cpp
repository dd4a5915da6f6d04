/*
 * Runs commands through a ListHistory and checks what the list holds after they are undone and
 * redone. Snapshot reduces a list to a State, so one == covers a whole step. The steps lie in a
 * row: Undo moves back along it, Redo forward, and a new change drops what lay ahead. The history
 * can hold cards that are in the list and cards that are out of it, so its scope ends, or Forget
 * is called, before ListDelAll.
 */
#include <gtest/gtest.h>
#include <random>

#include "store/Duplicates.h"
#include "store/ListHistory.h"
#include "store/Tagging.h"
#include "tests/store/StoreTestUtil.h"

using namespace storetest;

namespace {

// What an undo has to bring back. The defaulted == takes in the modified flag and the name too, so
// an undo that restores the cards alone fails.
struct State
{
    std::vector<std::string> cards;
    std::vector<int> tags;
    int32 fields;
    int modified;
    std::string name;
    bool operator==(const State&) const = default;
};

State Snapshot(ListHead* list)
{
    return State{Cards(list), Tags(list), list->AnzCells, list->ismodify, list->DFName};
}

} // namespace

// Random runs of every recorded command; undoing all of them walks back
// through the same states, redoing walks forward again.
TEST(ListHistory, UndoAndRedoWalkThroughTheSameStates)
{
    NoticeRecorder notices;
    DiagCapture quiet;
    // The standard fixes this generator's output, so the seed gives the same runs everywhere and a
    // run number in a failure can be traced again.
    std::mt19937 random(22);
    for (int run = 0; run < 40; run++) {
        std::vector<std::string> start;
        const int count = 1 + int(random() % 12);
        // Four letters for up to 12 cards: from five cards on at least two are equal, which gives
        // DeleteEquals work to do.
        for (int i = 0; i < count; i++)
            start.push_back(std::string(1, char('a' + random() % 4)) + "\x02");
        ListHead* list = MakeLongList(start);
        list->AnzCells = 1;
        list->ismodify = 0;
        {
            ListHistory history(list);
            // states[0] is the list before the first command and states[i] the list after the i-th
            // recorded step, so there is one state more than steps to undo.
            std::vector<State> states{Snapshot(list)};
            // RemoveCard can empty the list, and the modulo for card would then divide by zero.
            for (int step = 0; step < 12 && list->anzahl > 0; step++) {
                const uint32 card = uint32(random() % list->anzahl);
                const size_t before = history.UndoCount();
                switch (random() % 9) {
                case 0:
                    history.DeleteEquals();
                    break;
                case 1:
                    history.TagCommand(int32(2 + random() % 4), "?\x02");
                    break;
                case 2:
                    history.TagCommand(kTagWildcard, "a*");
                    break;
                case 3:
                    history.TagCard(card);
                    break;
                case 4:
                    history.ModifyCard(card, ("x" + std::to_string(step) + "\x02").c_str());
                    break;
                case 5:
                    history.AddCard(("n" + std::to_string(step) + "\x02").c_str());
                    break;
                case 6:
                    history.RemoveCard(card);
                    break;
                case 7:
                    history.Sort({0}, kSortBytes, random() % 2 == 0);
                    break;
                default:
                    history.Rename(("name" + std::to_string(step)).c_str());
                    break;
                }
                ASSERT_TRUE(Consistent(list));
                // A command that changed nothing leaves no step.
                if (Snapshot(list) == states.back()) {
                    EXPECT_EQ(history.UndoCount(), before);
                } else {
                    EXPECT_EQ(history.UndoCount(), before + 1);
                    states.push_back(Snapshot(list));
                }
            }
            for (size_t i = states.size() - 1; i > 0; i--) {
                ASSERT_TRUE(history.Undo());
                ASSERT_TRUE(Consistent(list));
                ASSERT_EQ(Snapshot(list), states[i - 1]) << "run " << run << " undo to " << i - 1;
            }
            EXPECT_FALSE(history.Undo());
            for (size_t i = 1; i < states.size(); i++) {
                ASSERT_TRUE(history.Redo());
                ASSERT_TRUE(Consistent(list));
                ASSERT_EQ(Snapshot(list), states[i]) << "run " << run << " redo to " << i;
            }
            EXPECT_FALSE(history.Redo());
            // Half back again, so that the history lets go of cards both in
            // and out of the list (checked by the sanitizer build).
            for (size_t i = 0; i < states.size() / 2; i++)
                history.Undo();
        }
        ListDelAll(list);
    }
}

TEST(ListHistory, NamesTheStepAndANewChangeDropsTheRedo)
{
    NoticeRecorder notices;
    ListHead* list = MakeList({"a\x02", "a\x02", "b\x02"});
    ListHistory history(list);
    EXPECT_EQ(history.UndoName(), nullptr);
    history.DeleteEquals();
    EXPECT_STREQ(history.UndoName(), "Delete Equals");
    history.TagCommand(kTagAll, "");
    EXPECT_STREQ(history.UndoName(), "Tag All");
    ASSERT_TRUE(history.Undo());
    EXPECT_STREQ(history.RedoName(), "Tag All");
    EXPECT_STREQ(history.UndoName(), "Delete Equals");
    EXPECT_LT(history.UndoStamp(), history.RedoStamp());
    history.AddCard("c\x02");
    EXPECT_EQ(history.RedoName(), nullptr);
    EXPECT_EQ(Cards(list), (std::vector<std::string>{"a\x02", "b\x02", "c\x02"}));
    // The comma operator runs Forget first and then hands list on as the one argument, so the
    // history has let go before the cards are freed.
    ListDelAll((history.Forget(), list));
}

// A save between a change and its undo: the list then differs from its file.
TEST(ListHistory, UndoAfterASaveLeavesTheListMarkedChanged)
{
    NoticeRecorder notices;
    ListHead* list = MakeList({"a\x02", "a\x02"});
    list->ismodify = 0;
    ListHistory history(list);
    history.DeleteEquals();
    EXPECT_EQ(list->ismodify, 1);
    list->ismodify = 0; // saved
    history.Undo();
    // The flag was 0 before DeleteEquals, but that 0 stood for a file with two cards. The saved
    // file holds one, so undo must not simply put the old value back.
    EXPECT_EQ(list->ismodify, 1);
    EXPECT_EQ(list->anzahl, 2u);
    history.Forget();
    ListDelAll(list);
}

TEST(ListHistory, TheStepsAreBounded)
{
    ListHead* list = MakeList({"a\x02"});
    ListHistory history(list);
    for (size_t i = 0; i < ListHistory::kMaxSteps + 5; i++)
        history.ModifyCard(0, (std::to_string(i) + "\x02").c_str());
    EXPECT_EQ(history.UndoCount(), ListHistory::kMaxSteps);
    while (history.Undo()) {
    }
    // The five oldest steps, for i = 0 to 4, have been dropped. The oldest one left took "4" to
    // "5", so undoing it ends at "4" and not at the first "a".
    EXPECT_EQ(Cards(list), std::vector<std::string>{"4\x02"});
    history.Forget();
    ListDelAll(list);
}

// A version put back: the list takes its cards; undo brings the list's own
// back (changed: its file holds the other cards), while entries from before
// still act on the list's own cards.
TEST(ListHistory, PuttingAVersionBackCanBeUndone)
{
    NoticeRecorder notices;
    ListHead* list = MakeList({"a\x02", "a\x02", "b\x02"});
    list->ismodify = 0;
    {
        ListHistory history(list);
        history.DeleteEquals();
        ListHead* version = MakeLongList({"old\x02", "older\x02x\x02"});
        version->AnzCells = 2;
        history.ReplaceContent(version, "Restore Version");
        EXPECT_EQ(Cards(list), (std::vector<std::string>{"old\x02", "older\x02x\x02"}));
        EXPECT_EQ(list->AnzCells, 2);
        EXPECT_EQ(list->ismodify, 0);
        EXPECT_TRUE(Consistent(list));
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(Cards(list), (std::vector<std::string>{"a\x02", "b\x02"}));
        EXPECT_EQ(list->ismodify, 1);
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(Cards(list), (std::vector<std::string>{"a\x02", "a\x02", "b\x02"}));
        // The first redo deletes the equal card again and the second puts the version in, so the
        // history ends while the list's own cards are out of it.
        ASSERT_TRUE(history.Redo());
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(Cards(list), (std::vector<std::string>{"old\x02", "older\x02x\x02"}));
    }
    ListDelAll(list);
}
