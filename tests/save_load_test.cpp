// Saving the game to the "hallkey4445" store and continuing it: every key,
// lists at their length, counters, clock; broken saves are not offered.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "inventory_fixture.h"

namespace kh::test {
namespace {

using Saved = std::map<std::string, StoreValue>;

// The keys of a save, each under its field's name.
const std::set<std::string> kSaveKeys = {
    "lastFrame", "timeCnt",  "gameStatus", "timerunss",   "score",      "TopCount",   "ShotCount", "HitClip",
    "ShotClip",  "ZoomClicked", "ZoomCount", "total",     "INVCount",   "array",      "InwArr",    "ObjArr",
    "HitArr",    "openArr",  "PuzzleArr",  "MArr1",       "MArr2",      "MArr3",      "MArr4",     "MArr5",
    "MArr6",     "MArr7",    "MArr8",      "MArr9",       "MArr10",     "MArr11",     "MArr12",    "BlackArr",
    "WhiteArr",  "SilverArr", "ScrewArr",  "CutArr",      "BlackCount", "WhiteCount", "SilverCount",
    "ScrewCount", "CutCount", "KNArr",     "JoinArr",
};

// A game played for a while: items taken (one counted), flags set all over
// the record, a list extended past its first length.
class PlayedGame : public InventoryTest {
protected:
    // Gives the record values that differ from a new game's, so that a key lost on the way shows
    // up in the comparison after a restart. It does not save; the tests call deactivate() for
    // that.
    void play() {
        take(3);
        take(5);
        h.game->strip.removeItem(21);
        h.game->strip.layOut();
        // Set before item 21 is taken again; after the continue its icon must show this count as
        // the text "1".
        h.rec().BlackCount = 1;
        take(21);
        take(7);
        GameRecord& r = h.rec();
        // Index 28 lies past the list's end, so this write grows openArr to 29 entries, the length
        // the continue test looks for.
        r.openArr.set(28, std::int64_t{0});
        r.ObjArr.set(7, std::int64_t{0});
        r.HitArr.set(26, std::int64_t{0});  // no spot takes item 26 (a used front-door key would end the game on the continue)
        // A string among numbers: list entries have to keep their own type through the save.
        r.PuzzleArr.set(4, std::string("Done"));
        r.MArrN(3).removeFrom1(1);
        r.MArrN(12).removeFrom1(2);
        r.BlackArr.set(1, std::int64_t{0});
        r.WhiteArr.set(2, std::int64_t{0});
        r.SilverArr.set(3, std::int64_t{0});
        r.ScrewArr.set(4, std::int64_t{0});
        r.CutArr.set(1, std::int64_t{0});
        // The five counts run from 1 for BlackCount to 5 for CutCount, all different, so two keys
        // swapped in saving or loading would be noticed.
        r.WhiteCount = 2;
        r.SilverCount = 3;
        r.ScrewCount = 4;
        r.CutCount = 5;
        r.KNArr.set(2, std::int64_t{0});
        r.JoinArr.set(3, std::int64_t{0});
        r.TopCount = 2;
        r.HitClip = true;
        r.ShotCount = 1;
        r.ShotClip = true;
        r.ZoomClicked = true;  // a close-up panel open at the save
        h.wait(3000);
        h.game->gameClock.finished = true;
    }
};

// A second start of the app whose store holds what the first one committed.
class Restart {
public:
    // The stores are filled before start(), because the save is examined while the app starts. The
    // wait then brings up the play page with loadbtn on it.
    explicit Restart(const Saved& device, const std::map<std::string, Saved>& others = {}) {
        fill("hallkey4445", device);
        for (auto& [name, entries] : others) fill(name, entries);
        h.start();
        h.wait(7000);
    }
    // Frame 2 of the button is the state in which a continue is offered; this is not the frame of
    // the top clip.
    bool continueOffered() { return h.at("loadbtn").currentFrame() == 2; }
    GameHarness h;

private:
    // Without the commit the entries would stay pending and not reach device(), the part that
    // stands for what survives a restart.
    void fill(const std::string& name, const Saved& entries) {
        KeyValueStore& store = h.stores.open(name);
        for (auto& [k, v] : entries) store.set(k, v);
        store.commit();
    }
};

// Compares the values pointed to, not the pointers, which always differ between two records. Both
// arguments must be the same field of their records: std::get throws if b points to another type.
bool sameValue(const GameRecord::FieldPtr& a, const GameRecord::FieldPtr& b) {
    return std::visit(
        [&](auto* pa) {
            using T = std::remove_pointer_t<decltype(pa)>;
            return *pa == *std::get<T*>(b);
        },
        a);
}

TEST_F(PlayedGame, ContinueBringsBackEveryKeyListLengthsCountersAndTheClock) {
    play();
    h.game->deactivate();
    const Saved& device = h.saveStore().device();
    std::set<std::string> keys;
    for (auto& [k, v] : device) keys.insert(k);
    // Comparing whole sets catches both a key that is missing and one that should not be saved, so
    // a new saved field has to be added to kSaveKeys too.
    EXPECT_EQ(keys, kSaveKeys);
    ASSERT_EQ(std::get<ScalarList>(device.at("openArr")).size(), 29u);

    Restart next(device);
    ASSERT_TRUE(next.continueOffered());
    next.h.click("loadbtn");
    next.h.wait(100);
    Game& a = *h.game;
    Game& b = *next.h.game;
    EXPECT_EQ(next.h.top().currentFrame(), 4);
    EXPECT_TRUE(b.screens.playStarted);
    EXPECT_EQ(b.gameClock.seconds, a.gameClock.seconds);
    EXPECT_EQ(b.gameClock.score, a.gameClock.score);
    EXPECT_EQ(b.gameClock.countdown, a.gameClock.countdown);
    EXPECT_TRUE(b.gameClock.finished);

    // Both lists hold pointers into their own record in the same order, so entry i is the same
    // field on either side.
    auto fa = h.rec().fields(), fb = next.h.rec().fields();
    ASSERT_EQ(fa.size(), fb.size());
    for (std::size_t i = 0; i < fa.size(); ++i) {
        // ZoomClicked is saved as true but comes back false by design, so it is left out here and
        // checked on its own below.
        if (!fa[i].saved || std::string(fa[i].name) == "ZoomClicked") continue;
        EXPECT_TRUE(sameValue(fa[i].ptr, fb[i].ptr)) << fa[i].name;
    }
    // The newest item comes first: taken as 3, 5, 21, 7, they are listed as 7, 21, 5, 3.
    EXPECT_EQ(next.h.rec().array, (std::vector<std::int64_t>{7, 21, 5, 3}));
    EXPECT_EQ(next.h.rec().openArr.size(), 29u);
    EXPECT_FALSE(next.h.rec().ZoomClicked) << "the close-up panels come back closed, and so does their flag";

    // The strip and the count label as they were.
    Strip& c = next.h.game->strip;
    for (std::size_t k = 0; k < next.h.rec().array.size(); ++k) {
        Clip* i = c.icon(next.h.rec().array[k]);
        // Entry k of array belongs at slot marker k, so icon 7 sits at marker 0 and icon 3 at
        // marker 3.
        EXPECT_EQ(i->x, c.slotMarker(static_cast<int>(k))->x);
        EXPECT_EQ(i->y, c.slotMarker(static_cast<int>(k))->y);
    }
    EXPECT_EQ(c.icon(21)->need("gtxt").text, "1");
    // Item 9 was never taken, so its icon must still be parked off the stage.
    EXPECT_EQ(c.icon(9)->x, -500);
}

TEST_F(PlayedGame, NothingIsSavedBeforeTheFirstWallAndLastFrameWaitsForTheNextSave) {
    GameHarness fresh;
    fresh.start();
    fresh.wait(7000);
    fresh.game->deactivate();  // on the play page
    EXPECT_TRUE(fresh.saveStore().empty());
    EXPECT_EQ(fresh.saveStore().commits(), 0);

    // This game is on its first wall but has not been saved yet.
    EXPECT_TRUE(h.saveStore().device().empty());
    // get() already sees the pending value while device() is still empty: lastFrame was set on
    // reaching the wall but not committed.
    ASSERT_TRUE(h.saveStore().get("lastFrame"));
    EXPECT_EQ(std::get<std::int64_t>(*h.saveStore().get("lastFrame")), 4);
    Restart next(h.saveStore().device());
    EXPECT_FALSE(next.continueOffered());
}

TEST_F(PlayedGame, BrokenSaveIsReportedAndNotOffered) {
    play();
    h.game->deactivate();
    // A copy, so that each case below starts from the intact save and spoils exactly one key.
    const Saved good = h.saveStore().device();
    // openArr as the game grows it (written past its first length), at the
    // longest a save may hold and one entry longer.
    ScalarList longest = FlagList::counting(26).items();
    // 1000 entries are still accepted; the one added to tooLong makes 1001, which is refused.
    longest.resize(1000, Scalar{std::int64_t{0}});
    ScalarList tooLong = longest;
    tooLong.emplace_back(std::int64_t{0});
    struct Case {
        std::string key;
        StoreValue value;
        bool broken;
    };
    // The first four cases put a value of the wrong type under a key. The array cases mark the
    // ends of the id range: 1 and 52 pass, 0 and 53 do not. The frame 4294967300 is 2^32 + 4,
    // which would turn into the valid wall 4 if it were cut to 32 bits before the range check.
    const Case cases[] = {
        {"ObjArr", std::int64_t{5}, true},
        {"lastFrame", std::string("4"), true},
        {"HitClip", std::int64_t{1}, true},
        {"ZoomCount", ScalarList{}, true},
        {"openArr", tooLong, true},
        {"openArr", longest, false},
        {"array", ScalarList{std::int64_t{7}, std::int64_t{0}}, true},
        {"array", ScalarList{std::int64_t{53}}, true},
        {"array", ScalarList{std::string("7")}, true},
        {"array", ScalarList{std::int64_t{52}, std::int64_t{1}}, false},
        {"total", std::int64_t{1000000000}, true},
        // Only the walls 4 to 12 are ever recorded; any other frame would
        // continue on a screen that never starts the game.
        {"lastFrame", std::int64_t{1}, true},
        {"lastFrame", std::int64_t{3}, true},
        {"lastFrame", std::int64_t{13}, true},
        {"lastFrame", std::int64_t{14}, true},
        {"lastFrame", std::int64_t{15}, true},
        {"lastFrame", std::int64_t{4294967300}, true},
        {"lastFrame", std::int64_t{12}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key + " = " + describe(c.value));
        Saved bad = good;
        bad[c.key] = c.value;
        ::testing::internal::CaptureStderr();
        // The report is written while the app starts, so the capture has to surround the
        // constructor.
        Restart next(bad);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(next.continueOffered(), !c.broken);
        EXPECT_EQ(next.h.game->saveSlot.broken(), c.broken);
        if (c.broken) {
            EXPECT_NE(err.find("hallkey4445"), std::string::npos) << err;
            EXPECT_NE(err.find("'" + c.key + "'"), std::string::npos) << err;
            // One newline means one report line, even though the save is both refused and kept
            // aside.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            // A continue anyway changes nothing of the record.
            GameRecord before = next.h.rec();
            // Calls load() directly, past the button that is not offered, to show that a refused
            // save is not applied in part.
            next.h.game->saveSlot.load();
            EXPECT_EQ(next.h.rec().array, before.array);
            EXPECT_EQ(next.h.rec().ObjArr, before.ObjArr);
        } else {
            EXPECT_EQ(err, "");
        }
        // A new game clears the broken save, which is kept in a store of its own.
        next.h.click("play_btn");
        EXPECT_FALSE(next.h.game->saveSlot.broken());
        // This holds for the intact saves too: starting a new game discards them, and only broken
        // ones leave a copy.
        EXPECT_TRUE(next.h.saveStore().device().empty());
        MemoryStore* kept = next.h.stores.find("hallkey4445broken");
        if (c.broken) {
            ASSERT_NE(kept, nullptr);
            // The copy is the entire save, with the bad value and all the good keys around it.
            EXPECT_EQ(kept->device(), bad);
            EXPECT_NE(err.find("kept as store hallkey4445broken;"), std::string::npos) << err;
        } else {
            EXPECT_EQ(kept, nullptr);
        }
    }
}

TEST_F(PlayedGame, BrokenSaveIsKeptOnceAndAnotherBrokenSaveBesideIt) {
    play();
    h.game->deactivate();
    Saved bad = h.saveStore().device(), worse = bad;
    bad["array"] = ScalarList{std::int64_t{99}};
    worse["ObjArr"] = std::string("none");
    ::testing::internal::CaptureStderr();
    {
        // The kept store already equals this broken save, so it is recognised by its content and
        // no second copy is made.
        Restart again(bad, {{"hallkey4445broken", bad}});
        EXPECT_EQ(again.h.stores.find("hallkey4445broken2"), nullptr) << "the same save is not kept twice";
    }
    {
        // Here the kept store holds a different save. It must not be overwritten, so the new one
        // goes under the next free name, with 2 at the end.
        Restart other(worse, {{"hallkey4445broken", bad}});
        MemoryStore* kept = other.h.stores.find("hallkey4445broken2");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->device(), worse);
        EXPECT_EQ(other.h.stores.find("hallkey4445broken")->device(), bad);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    // The semicolon matters in the search: without it, the name ending in broken2 would match here
    // as well.
    EXPECT_NE(err.find("kept as store hallkey4445broken;"), std::string::npos) << err;
    EXPECT_NE(err.find("kept as store hallkey4445broken2;"), std::string::npos) << err;
}

TEST_F(PlayedGame, SavedTwiceWithoutChangesHoldsTheSameValues) {
    play();
    h.game->deactivate();
    Saved first = h.saveStore().device();
    h.game->activate();
    h.game->deactivate();
    EXPECT_EQ(h.saveStore().device(), first);
    // Going to the background commits each time, even when no value has changed since the last
    // save.
    EXPECT_EQ(h.saveStore().commits(), 2);
}

TEST(SaveOnQuit, ExitDialogSavesWhenItOpensAndAgainWhenQuittingIsConfirmed) {
    GameHarness h("android");
    h.toMain();
    h.wait(2000);
    h.game->key(HardwareKey::Back);
    h.wait(800);
    ASSERT_EQ(h.at("ext_level").y, 0) << "the exit dialog is open";
    EXPECT_EQ(h.saveStore().commits(), 1);
    Saved first = h.saveStore().device();
    EXPECT_EQ(first.size(), kSaveKeys.size());

    // Only a second save can pick up this change, so finding it in the store proves that
    // confirming writes the record again instead of relying on the first save.
    h.rec().openArr.set(3, std::int64_t{0});  // changed while the dialog is open
    h.click("ext_level/exYes");
    ASSERT_TRUE(h.host.quitRequested);
    EXPECT_EQ(h.saveStore().commits(), 2);
    Saved second = h.saveStore().device();
    EXPECT_TRUE(std::get<ScalarList>(second.at("openArr"))[3] == Scalar{std::int64_t{0}});
    // The one key changed on purpose is taken out of both copies; the rest, clock values included,
    // must match.
    second.erase("openArr");
    first.erase("openArr");
    EXPECT_EQ(second, first) << "nothing else changed in between";
}

}  // namespace
}  // namespace kh::test
