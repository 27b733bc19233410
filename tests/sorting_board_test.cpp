// The jewel board: its sockets take two units of each stone and stay filled
// over a continue; its tiles swap with their neighbours only and start afresh
// on every showing; sorted, it opens and hands out the front-door key once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "press_sort_fixture.h"
#include "puzzle_rows.h"
#include "puzzles/sorting_board.h"

namespace kh::test {
namespace {

// The board's facts, as the content gives them.
const puzzle::BoardFacts& board16() { return puzzleRow(16).board; }
const std::vector<puzzle::TileRow>& tileTable() { return board16().tiles; }
// Looks a tile up by its number, counted from 1; a number beyond the table throws
// std::out_of_range, as the first test below checks with 21.
const puzzle::TileRow& tileRow(int t) { return board16().tile(t); }
const std::vector<puzzle::SocketRow>& socketTable() { return board16().sockets; }

// --- the tables ---

TEST(SortingBoardTables, NeighboursAreSymmetricAndJoinEveryTile) {
    ASSERT_EQ(tileTable().size(), 20u);
    for (const auto& t : tileTable()) {
        // Compares addresses, not contents: looking up a row's number must lead back to that very
        // row.
        EXPECT_EQ(&tileRow(t.number), &t);
        // The arguments are given in reverse, neighbour first, so a link listed on one side only
        // would fail.
        for (int n : t.neighbours) EXPECT_TRUE(board16().areNeighbours(n, t.number)) << t.number << " and " << n;
        EXPECT_FALSE(board16().areNeighbours(t.number, t.number));
    }
    // A breadth-first walk from tile 1. `insert` reports true the first time a tile is met, so
    // each is queued once and the loop ends; reaching all 20 means no group of tiles is cut off.
    std::set<int> reached{1};
    std::queue<int> next;
    next.push(1);
    while (!next.empty()) {
        for (int n : tileRow(next.front()).neighbours)
            if (reached.insert(n).second) next.push(n);
        next.pop();
    }
    EXPECT_EQ(reached.size(), 20u) << "every picture can travel to every tile";
    EXPECT_THROW(tileRow(21), std::out_of_range);
}

TEST(SortingBoardTables, EachPictureLiesOnFourTilesAndThePlainOnesEndOnTheLinkTiles) {
    std::map<int, int> starts, goals;
    std::set<int> untested;
    for (const auto& t : tileTable()) {
        ++starts[t.start];
        // A goal of 0 marks a tile the solution does not test. With 20 tiles and four goals of
        // four tiles each, 16 are tested and 4 remain.
        if (t.goal) ++goals[t.goal];
        else untested.insert(t.number);
    }
    EXPECT_EQ(starts, (std::map<int, int>{{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}));
    EXPECT_EQ(goals, (std::map<int, int>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(untested, (std::set<int>{5, 12, 19, 20}));
}

TEST(SortingBoardTables, TheGoalIsTheFourRingsEachOfOnePicture) {
    // The pictures are indexed by tile number, so the vectors have 21 entries and entry 0 is
    // unused.
    std::vector<int> start(21, 0), sorted(21, 0);
    for (const auto& t : tileTable()) {
        start[static_cast<std::size_t>(t.number)] = t.start;
        // Picture 5 has no goal tile, so its four copies fill the untested tiles and the
        // arrangement uses the same pictures as the start.
        sorted[static_cast<std::size_t>(t.number)] = t.goal ? t.goal : 5;
    }
    EXPECT_FALSE(board16().goalHolds(start));
    EXPECT_TRUE(board16().goalHolds(sorted));
    std::vector<int> linksOtherwise = sorted;
    linksOtherwise[5] = 1;
    EXPECT_TRUE(board16().goalHolds(linksOtherwise)) << "the link tiles are not tested";
    std::vector<int> oneOff = sorted;
    // Tile 4 is tested and tile 5 is not, so this swap puts a single tested tile wrong, which must
    // be enough to fail.
    std::swap(oneOff[4], oneOff[5]);
    EXPECT_FALSE(board16().goalHolds(oneOff));
    // Far too few entries for 20 tiles: the answer must be false, not an error.
    EXPECT_FALSE(board16().goalHolds({0, 3, 3}));
}

TEST(SortingBoardTables, TwoSocketsPerStoneInTheOrderTheBoardTestsThem) {
    const auto& s = socketTable();
    ASSERT_EQ(s.size(), 8u);
    const auto& order = board16().tryOrder;
    std::vector<int> items;
    for (const auto* k : order) items.push_back(k->item);
    EXPECT_EQ(items, (std::vector<int>{21, 51, 22, 39})) << "onyx, cut crystal, moonstone, silver";
    ASSERT_EQ(order.size(), 4u);
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Sockets come in pairs, in the order of the stones. For k = 1, cut crystal, the rows are
        // s[2] and s[3], with the pictures d3 and d4, kept in entries 3 and 4 of the same list.
        const auto& third = s[2 * k];
        const auto& fourth = s[2 * k + 1];
        EXPECT_EQ(third.takes, order[k]);
        EXPECT_EQ(fourth.takes, order[k]);
        EXPECT_EQ(third.place.list, fourth.place.list);
        EXPECT_EQ(third.place.index, 3);
        EXPECT_EQ(fourth.place.index, 4);
        EXPECT_EQ(std::string(third.picture), "d" + std::to_string(2 * k + 1));
        EXPECT_EQ(std::string(fourth.picture), "d" + std::to_string(2 * k + 2));
    }
}

// --- the board in the hall ---

const std::string kBoard = "holder/dor/m5/puzzle_16";

// Plays the board through the harness by clicks and waits, then checks both the clips on screen
// and the saved record. The board's frame tells its stage: 1 before its close-up is entered, 2 the
// sockets, 3 the tiles, 5 open. A test's setup alters the record before play, which decides the
// stage the close-up starts at.
class JewelBoard : public ::testing::Test {
protected:
    // The hall with the console open and the board's own close-up shown.
    void open(const std::function<void(GameRecord&)>& setup) {
        playOn(h, "main", setup);
        h.click("holder/dor/d5");
        h.click(kBoard + "/rc");
    }
    // Two units of each stone carried.
    static void carryAll(GameRecord& v) {
        // The strip's icons and the unit counts are separate parts of the record, so both are set:
        // one icon per stone, two units behind it.
        v.array = {21, 51, 22, 39};
        v.BlackCount = v.CutCount = v.WhiteCount = v.SilverCount = 2;
    }
    // An entry cleared to zero reads as done, which for a socket means filled.
    static void socketsFilled(GameRecord& v) {
        for (const auto& s : socketTable()) s.place.clear(v);
    }
    Clip& board() { return h.at(kBoard); }
    Clip& tile(int t) { return h.at(kBoard + "/m" + std::to_string(t)); }
    void select(std::int64_t id) { h.press("pannals/content/md" + std::to_string(id)); }
    void setStone() { h.click(kBoard + "/mc1"); }
    // The wait of 220 ms outlasts the swap; input is blocked during it, so clicks for a following
    // swap would otherwise be lost.
    void swap(int a, int b) {
        h.click(kBoard + "/m" + std::to_string(a));
        h.click(kBoard + "/m" + std::to_string(b));
        h.wait(220);
    }
    // A selection has two signs, the variable and the glow. This asks for both, while anySelected
    // counts a tile that has either, so a half-cleared selection fails the tests that expect 0.
    bool selected(int t) { return tile(t).var("selected") != 0 && tile(t).glow; }
    int anySelected() {
        int n = 0;
        for (int t = 1; t <= 20; ++t) n += tile(t).var("selected") != 0 || tile(t).glow;
        return n;
    }
    void expectStartPictures() {
        // A tile's frame number is the number of the picture it shows.
        for (const auto& t : tileTable()) EXPECT_EQ(tile(t.number).currentFrame(), t.start) << "tile " << t.number;
    }

    GameHarness h;
};

TEST_F(JewelBoard, TheBoardOpensToItsSocketsWithTheHoldersBackButtonHidden) {
    open(carryAll);
    EXPECT_EQ(board().currentFrame(), 2);
    EXPECT_FALSE(h.at("holder/Down_btn").visible);
    EXPECT_TRUE(h.at(kBoard + "/Down_btn").visible);
    for (const auto& s : socketTable()) EXPECT_EQ(h.at(kBoard + "/" + s.picture).alpha, 0) << s.picture;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(board().var("Hcount" + std::to_string(k + 1)), board16().tryOrder[static_cast<std::size_t>(k)]->item);
    h.click(kBoard + "/Down_btn");
    EXPECT_EQ(board().currentFrame(), 1);
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
}

TEST_F(JewelBoard, TwoOnyxUnitsFillTheTwoOnyxSocketsOneClickEachAndTheIconLeavesWithTheLast) {
    open(carryAll);
    select(21);
    setStone();
    // The record changes at the click, ahead of the fade: socket entry 3 is done and a unit is
    // gone before the picture is visible.
    EXPECT_TRUE(h.rec().BlackArr.isDone(3));
    EXPECT_FALSE(h.rec().BlackArr.isDone(4));
    EXPECT_EQ(h.rec().BlackCount, 1);
    EXPECT_FALSE(h.game->strip.isSelected(21)) << "deselected, one unit left";
    EXPECT_EQ(h.at("pannals/content/md21/gtxt").text, "1");
    EXPECT_FALSE(h.game->input.allowed()) << "the stone fades into its socket";
    // Partway through the fade the picture must be between clear and solid; at 350 ms in total it
    // is solid and input is back.
    h.wait(150);
    EXPECT_GT(h.at(kBoard + "/d1").alpha, 0);
    EXPECT_LT(h.at(kBoard + "/d1").alpha, 1);
    h.wait(200);
    EXPECT_EQ(h.at(kBoard + "/d1").alpha, 1);
    EXPECT_TRUE(h.game->input.allowed());

    // The first unit left the icon deselected, so the stone must be selected again for the second.
    select(21);
    setStone();
    h.wait(350);
    EXPECT_TRUE(h.rec().BlackArr.isDone(4));
    EXPECT_EQ(h.rec().BlackCount, 0);
    EXPECT_EQ(h.at(kBoard + "/d2").alpha, 1);
    EXPECT_EQ(h.rec().indexInArray(21), -1) << "the onyx icon left the strip";
    // An icon that has left the strip is parked at x = -500, off to the side.
    EXPECT_EQ(h.at("pannals/content/md21").x, -500);
    EXPECT_EQ(board().currentFrame(), 2) << "six sockets still empty";
}

TEST_F(JewelBoard, AStoneWhoseSocketsAreFullOnlyClearsTheSlotMarkers) {
    open([](GameRecord& v) {
        v.array = {21};
        // A unit too many, which the filled sockets cannot take, so the test can tell a refused
        // stone from one that was spent.
        v.BlackCount = 1;
        setZero(v.BlackArr, 3);
        setZero(v.BlackArr, 4);
    });
    select(21);
    ASSERT_EQ(h.at("pannals/content/nn0").currentFrame(), 2);
    setStone();
    EXPECT_EQ(h.at("pannals/content/nn0").currentFrame(), 1);
    EXPECT_TRUE(h.game->strip.isSelected(21)) << "the icon stays selected";
    EXPECT_EQ(h.rec().BlackCount, 1) << "nothing is spent";
    EXPECT_TRUE(h.game->input.allowed());
}

TEST_F(JewelBoard, NoStoneOrAnotherItemSelectedChangesNothing) {
    open([](GameRecord& v) {
        carryAll(v);
        // Item 5 is not among the four stones, so clicking with it must behave like clicking with
        // nothing: all 8 units stay and the icon keeps its selection.
        v.array.push_back(5);
    });
    setStone();
    select(5);
    setStone();
    for (const auto& s : socketTable()) EXPECT_FALSE(s.place.isDone(h.rec())) << s.picture;
    EXPECT_EQ(h.rec().BlackCount + h.rec().CutCount + h.rec().WhiteCount + h.rec().SilverCount, 8);
    EXPECT_TRUE(h.game->strip.isSelected(5));
    EXPECT_TRUE(h.game->input.allowed());
}

TEST_F(JewelBoard, EachStoneGoesToItsOwnSockets) {
    open(carryAll);
    // The table lists two sockets per stone in a row, so each stone is selected and set twice,
    // entry 3 first and then entry 4.
    for (const auto& s : socketTable()) {
        select(s.takes->item);
        setStone();
        h.wait(350);
        EXPECT_TRUE(s.place.isDone(h.rec())) << s.picture;
        // The eighth stone takes the board to frame 3, away from the sockets, so the picture is
        // checked for the first seven only.
        if (board().currentFrame() == 2) {
            EXPECT_EQ(h.at(kBoard + "/" + s.picture).alpha, 1) << s.picture;
        }
    }
    EXPECT_EQ(board().currentFrame(), 3) << "the eighth one moves on to the tiles";
    EXPECT_TRUE(board16().allSocketsFilled(h.rec()));
    EXPECT_TRUE(h.rec().array.empty()) << "every unit was spent";
}

TEST_F(JewelBoard, TheEighthStoneOpensTheTilesAtTheEndOfItsFade) {
    open([](GameRecord& v) {
        socketsFilled(v);
        // Writing 1 back reopens the last silver socket, d8, leaving one socket for the one silver
        // unit carried.
        v.SilverArr.set(4, std::int64_t{1});
        v.array = {39};
        v.SilverCount = 1;
    });
    select(39);
    setStone();
    // The checks at 290 and 310 ms bracket the end of the fade: the board must neither change
    // early nor keep input blocked afterwards.
    h.wait(290);
    EXPECT_EQ(board().currentFrame(), 2);
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(20);
    EXPECT_EQ(board().currentFrame(), 3);
    EXPECT_TRUE(h.game->input.allowed());
    expectStartPictures();
    EXPECT_TRUE(h.at(kBoard + "/Down_btn").visible) << "the same back button serves the tiles";
}

TEST_F(JewelBoard, WithEverySocketFilledTheBoardOpensStraightToItsTiles) {
    open(socketsFilled);
    EXPECT_EQ(board().currentFrame(), 3);
    expectStartPictures();
    EXPECT_EQ(anySelected(), 0);
}

TEST_F(JewelBoard, FilledSocketsStayFilledAfterAContinue) {
    open(carryAll);
    select(22);
    setStone();
    h.wait(350);
    select(51);
    setStone();
    h.wait(350);
    // Hands back a second game continued from the save, so the checks below read what was stored
    // and not what `h` still holds in memory.
    auto next = saveAndContinue(h);
    ASSERT_EQ(next->top().currentLabel(), "main");
    EXPECT_EQ(next->rec().WhiteCount, 1);
    EXPECT_EQ(next->rec().CutCount, 1);
    // The console is opened only if the continued hall does not already show the board.
    if (!next->top().find(kBoard)) next->click("holder/dor/d5");
    next->click(kBoard + "/rc");
    ASSERT_EQ(next->at(kBoard).currentFrame(), 2);
    for (const auto& s : socketTable()) {
        // One moonstone and one cut crystal were set. They are third and second in the order, so
        // their first sockets are d5 and d3; the other six must be clear.
        const bool filled = std::string(s.picture) == "d5" || std::string(s.picture) == "d3";
        EXPECT_EQ(next->at(kBoard + "/" + s.picture).alpha, filled ? 1 : 0) << s.picture;
    }
}

TEST_F(JewelBoard, ATileAndOneThatIsNotItsNeighbourSwapNothingAndLeaveNoSelection) {
    open(socketsFilled);
    h.click(kBoard + "/m1");
    EXPECT_TRUE(selected(1));
    h.click(kBoard + "/m4");
    EXPECT_EQ(anySelected(), 0);
    EXPECT_TRUE(h.game->input.allowed());
    // Longer than a whole swap takes, so a swap wrongly begun would have finished and shown in the
    // pictures.
    h.wait(300);
    expectStartPictures();
}

TEST_F(JewelBoard, ClickingTheSelectedTileAgainClearsTheSelection) {
    open(socketsFilled);
    h.click(kBoard + "/m6");
    EXPECT_TRUE(selected(6));
    h.click(kBoard + "/m6");
    EXPECT_EQ(anySelected(), 0);
    h.click(kBoard + "/m7");
    EXPECT_TRUE(selected(7)) << "a new first selection";
}

TEST_F(JewelBoard, NeighboursSwapTheirPicturesAfterTheirTwoTweensWithInputBlockedMeanwhile) {
    open(socketsFilled);
    // The resting places are noted before the clicks because the tiles move during the swap and
    // must come back to exactly these.
    const double x4 = tile(4).x, y4 = tile(4).y, x19 = tile(19).x, y19 = tile(19).y;
    h.click(kBoard + "/m4");
    h.click(kBoard + "/m19");
    EXPECT_TRUE(selected(4));
    EXPECT_TRUE(selected(19));
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(100);
    EXPECT_NE(tile(4).y, y4) << "the tiles move towards each other";
    EXPECT_EQ(tile(4).currentFrame(), 3) << "the pictures change only at the end";
    h.wait(120);
    EXPECT_EQ(tile(4).currentFrame(), 5);
    EXPECT_EQ(tile(19).currentFrame(), 3);
    // Only the pictures have traded places; each clip returns to its own spot, so a tile's number
    // keeps naming the same position and the neighbour table stays true.
    EXPECT_EQ(tile(4).x, x4);
    EXPECT_EQ(tile(4).y, y4);
    EXPECT_EQ(tile(19).x, x19);
    EXPECT_EQ(tile(19).y, y19);
    EXPECT_EQ(anySelected(), 0);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_FALSE(h.rec().PuzzleArr.saysDone(16));
}

TEST_F(JewelBoard, LeavingTheTilesAndComingBackShowsTheStartPicturesWithTheSocketsStillFilled) {
    open(socketsFilled);
    swap(3, 4);
    // The first swap takes picture 3 from tile 4 to tile 3, this one from tile 3 to tile 1. Tiles
    // 1 and 4 are not neighbours, so it needs both.
    swap(1, 3);
    EXPECT_EQ(tile(1).currentFrame(), 3) << "the moonstone travelled from tile 4 to tile 1";
    h.click(kBoard + "/Down_btn");
    EXPECT_EQ(board().currentFrame(), 1);
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    h.click(kBoard + "/rc");
    EXPECT_EQ(board().currentFrame(), 3) << "the sockets are still filled";
    expectStartPictures();
}

// The swaps of a solution, in order.
const std::vector<std::pair<int, int>> kSolution = {
    {3, 4},   {1, 3},   {8, 9},   {11, 16}, {15, 16}, {17, 18}, {11, 12}, {12, 13}, {13, 17},
    {10, 11}, {11, 12}, {12, 13}, {11, 19}, {4, 19},  {2, 4},   {11, 12}, {11, 16}, {11, 19},
    {10, 11}, {5, 6},   {4, 5},   {4, 19},  {3, 4},   {11, 19}, {6, 7},   {5, 6},   {4, 5},
    {6, 8},   {6, 20},  {5, 6},   {13, 20}, {6, 20},  {6, 7},   {13, 14}, {13, 20}, {6, 20},
};

TEST_F(JewelBoard, SortedTheBoardOpensAndHandsOutTheFrontDoorKeyOnce) {
    open(socketsFilled);
    // Plays all swaps but the last. Their order matters, since each one moves pictures that
    // earlier ones have placed.
    for (std::size_t i = 0; i + 1 < kSolution.size(); ++i) swap(kSolution[i].first, kSolution[i].second);
    EXPECT_FALSE(h.rec().PuzzleArr.saysDone(16));
    // The last pair is clicked by hand because swap() waits 220 ms, and the state is wanted at 210
    // ms, when the puzzle is done but the board is still opening.
    h.click(kBoard + "/m" + std::to_string(kSolution.back().first));
    h.click(kBoard + "/m" + std::to_string(kSolution.back().second));
    h.wait(210);
    EXPECT_TRUE(h.rec().PuzzleArr.saysDone(16)) << "sorted at the end of the last swap";
    for (int link : {5, 12, 19, 20}) EXPECT_EQ(tile(link).currentFrame(), 5) << "link tile " << link;
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(300);
    ASSERT_EQ(board().currentFrame(), 5);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    // The open board names the item it hands out, 52, the one that reaches the strip below.
    EXPECT_EQ(board().var("Bcount2"), 52);
    h.press(kBoard + "/pt1");
    h.wait(500);
    EXPECT_TRUE(h.rec().ObjArr.isDone(52));
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{52}));
    // Taking the key also removes entry 5 from the hall's list, and this is why the continued game
    // gives d5 no click handler.
    EXPECT_FALSE(h.rec().MArrN(1).containsFrom1(5)) << "the console leaves play";
    EXPECT_FALSE(h.at(kBoard + "/pt1").visible);
    // A second press on the hidden key must not add another 52.
    h.press(kBoard + "/pt1");
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{52})) << "taken once";

    auto next = saveAndContinue(h);
    EXPECT_FALSE(next->at("holder/dor/d5").onClick) << "the console is not offered again";
}

TEST_F(JewelBoard, ASolvedBoardShowsItselfOpenAtOnceAndItsKeyOnlyWhileNotTaken) {
    for (bool taken : {false, true}) {
        // Each pass needs a game of its own, since the record is set up before play begins; the
        // fixture's `h` is left unused.
        GameHarness g;
        playOn(g, "main", [&](GameRecord& v) {
            markSolved(v, 16);
            // A zero in ObjArr marks the object as taken, here before the board is first shown.
            if (taken) setZero(v.ObjArr, 52);
        });
        // Opening the console is enough: a solved board is at frame 5 without the click on rc that
        // the other tests make.
        g.click("holder/dor/d5");
        Clip& b = g.at(kBoard);
        EXPECT_EQ(b.currentFrame(), 5) << taken;
        EXPECT_EQ(g.at(kBoard + "/pt1").visible, !taken);
        EXPECT_TRUE(g.game->input.allowed());
    }
}

}  // namespace
}  // namespace kh::test
