// The workspace keeps closed lists, with their histories, to bring back.

#include <gtest/gtest.h>

#include "app/Workspace.h"
#include "store/ListOps.h"
#include "tests/support/NoticeRecorder.h"

namespace {

ListHead* Named(const char* name)
{
    ListHead* list = ListCreate();
    InitNewList(list, name);
    return list;
}

} // namespace

TEST(Workspace, AClosedListComesBackWithItsHistoryAndOnlyTheLastCloses)
{
    testenv::NoticeRecorder notices;
    Workspace space;
    ListHead* list = Named("Eins");
    space.AddList(list);
    space.History(list)->AddCard("neu\x02");
    space.CloseListKept(list);
    EXPECT_FALSE(space.IsLoaded(list));
    EXPECT_EQ(space.History(list), nullptr);
    EXPECT_NE(space.ClosedStamp(), 0u);

    // A list of the same name loaded meanwhile keeps it out.
    ListHead* other = Named("Eins");
    space.AddList(other);
    // The refusal must not drop the kept list: the same call succeeds once the other "Eins" is
    // closed.
    EXPECT_EQ(space.ReopenClosed(), nullptr);
    space.CloseList(other);
    ASSERT_EQ(space.ReopenClosed(), list);
    EXPECT_TRUE(space.IsLoaded(list));
    EXPECT_STREQ(space.History(list)->UndoName(), "Add as New");
    EXPECT_EQ(list->anzahl, 2u);
    ASSERT_EQ(space.CloseReopened(), list);
    EXPECT_FALSE(space.IsLoaded(list));

    // Two closings more than are kept, so the oldest must fall out. The names differ, as a clash
    // with a loaded list would make ReopenClosed() answer null.
    for (size_t i = 0; i < Workspace::kClosedKept + 2; i++) {
        ListHead* more = Named(("L" + std::to_string(i)).c_str());
        space.AddList(more);
        space.CloseListKept(more);
    }
    size_t back = 0;
    while (ListHead* again = space.ReopenClosed()) {
        back++;
        // CloseList, not CloseListKept: keeping the list again would hand it back on the next
        // turn, and the loop would not end.
        space.CloseList(again);
    }
    EXPECT_EQ(back, Workspace::kClosedKept);
}
