/*
 * Checks the record that a game saves and continues from: how its flag lists read and grow, what
 * they hold at the start, what a reset restores and which fields are saved. In a flag list the
 * integer 0 means done, and hotspots are looked up from entry 1 on, past a placeholder. The
 * starting hotspot lists come from the content, so tests that need them begin with
 * newGameRecord(), while a bare GameRecord has none.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "rooms/room_views.h"
#include "state/game_record.h"

namespace kh {
namespace {

// The record as the game builds it: hotspot lists from the content's room views.
GameRecord newGameRecord() {
    GameRecord v;
    v.useHotspotLists(RoomViewCatalogue(test::realContent()).startingLists());
    return v;
}

TEST(FlagLists, AbsentEntriesReadAsNotYetAndWritingPastTheEndExtends) {
    GameRecord v;
    ASSERT_EQ(v.openArr.size(), 27u);
    EXPECT_FALSE(v.openArr.isDone(27));
    EXPECT_FALSE(v.openArr.isDone(28));
    // The list has entries 0 to 26. Writing entry 28 makes its size 29 and leaves 27 absent, which
    // must not read as done.
    v.openArr.set(28, std::int64_t{0});
    EXPECT_EQ(v.openArr.size(), 29u);
    EXPECT_TRUE(v.openArr.isDone(28));
    EXPECT_TRUE(isAbsent(v.openArr.at(27)));
    EXPECT_FALSE(v.openArr.isDone(27)) << "the entry skipped over is absent, not done";
    EXPECT_FALSE(v.HitArr.isDone(500));
    EXPECT_FALSE(v.PuzzleArr.saysDone(40));
    EXPECT_FALSE(v.PuzzleArr.saysDone(3)) << "\"3\" is not \"Done\"";
}

TEST(FlagLists, DefaultsAreAsTheGameStarts) {
    GameRecord v = newGameRecord();
    // Entry 0 is a placeholder, so a size of 121 means usable entries 1 to 120.
    EXPECT_EQ(v.ObjArr.size(), 121u);
    EXPECT_EQ(v.HitArr.size(), 121u);
    EXPECT_TRUE(isText(v.ObjArr.at(0), ""));
    EXPECT_EQ(v.ObjArr.intAt(120), 1);
    EXPECT_EQ(v.openArr.intAt(26), 26);
    EXPECT_TRUE(isText(v.PuzzleArr.at(17), "17"));
    EXPECT_EQ(v.BlackArr.size(), 17u);
    EXPECT_EQ(v.SilverArr.size(), 13u);
    EXPECT_EQ(v.KNArr.size(), 13u);
    EXPECT_EQ(v.JoinArr.intAt(5), 5);
    EXPECT_EQ(v.InwArr.intAt(1), 10);
    EXPECT_EQ(v.InwArr.intAt(10), 48);
    EXPECT_EQ(v.MArrN(1), FlagList::ofInts({1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(v.MArrN(7), FlagList::ofInts({2, 3, 4, 5, 6}));
    EXPECT_EQ(v.MArrN(12), FlagList::ofInts({1, 2, 3}));
    EXPECT_EQ(v.MArr.size(), 12u);
    EXPECT_EQ(v.total, 52);
    EXPECT_EQ(v.INVCount, 100);
}

TEST(FlagLists, HotspotRemovalClosesTheGapAndNeverTouchesThePlaceholder) {
    FlagList l = FlagList::ofInts({1, 2, 4});
    EXPECT_TRUE(l.removeFrom1(2));
    EXPECT_EQ(l, FlagList::ofInts({1, 4}));
    EXPECT_FALSE(l.removeFrom1(9));
    EXPECT_EQ(l, FlagList::ofInts({1, 4}));
    // Both entries are 0, yet only the one at index 1 may go, so one entry is left.
    FlagList zeroFirst(ScalarList{std::int64_t{0}, std::int64_t{0}});
    EXPECT_TRUE(zeroFirst.removeFrom1(0));
    EXPECT_EQ(zeroFirst.size(), 1u);
}

TEST(Record, ResetGivesDefaultsWithFreshLists) {
    GameRecord v;
    v.ObjArr.set(5, std::int64_t{0});
    v.array = {7, 5, 3};
    v.lastFrame = 8;
    v.monopen = true;
    // A copy taken before the reset. If reset() cleared the lists in place over shared storage,
    // this copy would lose entry 5 or gain entry 6.
    FlagList before = v.ObjArr;
    v.reset();
    EXPECT_FALSE(v.ObjArr.isDone(5));
    EXPECT_TRUE(v.array.empty());
    EXPECT_EQ(v.lastFrame, 0);
    EXPECT_FALSE(v.monopen);
    v.ObjArr.set(6, std::int64_t{0});
    EXPECT_FALSE(before.isDone(6)) << "a list held from before the reset is not shared";
    EXPECT_TRUE(before.isDone(5));
}

TEST(Record, ResetBringsBackTheHotspotListsTheGameGave) {
    GameRecord v = newGameRecord();
    // Copied before the removals, so the comparison is with the full lists.
    const std::vector<FlagList> atStart = v.MArr;
    v.MArrN(8).removeFrom1(8);
    v.MArrN(1).removeFrom1(1);
    v.reset();
    EXPECT_EQ(v.MArr, atStart);
    GameRecord bare;
    EXPECT_TRUE(bare.MArr.empty()) << "a record made without content has no room views";
}

TEST(Record, FieldTableNamesEverySavedField) {
    GameRecord v = newGameRecord();
    std::vector<std::string> saved;
    for (auto& f : v.fields())
        if (f.saved) saved.push_back(f.name);
    // A field added to or dropped from the save changes this count.
    EXPECT_EQ(saved.size(), 39u);  // the controller adds timeCnt, gameStatus, timerunss, score
    for (const char* name : {"lastFrame", "array", "MArr1", "MArr12", "CutCount", "JoinArr", "ZoomCount"})
        EXPECT_NE(std::find(saved.begin(), saved.end(), name), saved.end()) << name;
    for (auto& f : v.fields())
        if (std::string(f.name) == "monVal") {
            EXPECT_FALSE(f.saved);
        }
}

}  // namespace
}  // namespace kh
