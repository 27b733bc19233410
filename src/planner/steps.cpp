/*
 * Turns the placed spots of a level into an ordered list of steps, each with the acts that perform
 * it, the needs that must hold first, and a test against a game record. A Reader goes through the
 * map's spots once, picks a method by behaviour kind and appends to one shared list, where later
 * steps refer to earlier ones by index. Passages go into a list of their own. For a sorting board
 * the acts come from a search over tile swaps, run once per distinct board and remembered, with a
 * greedy method to fall back on.
 */
#include "planner/steps.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <optional>
#include <map>
#include <mutex>
#include <queue>
#include <set>
#include <tuple>
#include <unordered_map>

#include "fixtures/kinds.h"
#include "fixtures/multi_step.h"
#include "fixtures/openables.h"
#include "fixtures/page_fixtures.h"
#include "fixtures/pickups.h"
#include "fixtures/screws.h"
#include "fixtures/use_spots.h"
#include "puzzles/catalogue.h"
#include "puzzles/companions.h"

namespace kh::planner {

using fixture::Flag;

// A negative index from the record's array means the item is not held.
bool holds(const GameRecord& rec, int item) { return rec.indexInArray(item) >= 0; }

namespace {

// Declared ahead because the memo below calls it; the definition stands in the second unnamed
// namespace further down, which is the same namespace within one source file.
std::vector<std::pair<int, int>> boardSwaps(const puzzle::BoardFacts& b);

// The board's search takes a good part of a second and its answer depends
// only on the board's tiles: every planner of the process (one per state a
// test plans from) asks it once.
const std::vector<std::pair<int, int>>& rememberedBoardSwaps(const puzzle::BoardFacts& b) {
    // The lock is held through the search too, so a second thread asking for the same board waits
    // for the answer instead of computing it again.
    static std::mutex guard;
    // Entries are never erased and a std::map does not move its nodes, so the returned reference
    // stays good for the rest of the process. If the search throws, nothing is stored and the next
    // caller tries again.
    static std::map<std::vector<int>, std::vector<std::pair<int, int>>> known;
    std::vector<int> key;
    for (const puzzle::TileRow& t : b.tiles) {
        // The neighbour count goes in before the neighbours themselves, so lists of different
        // lengths cannot run together into the same key for two different boards. Anything else
        // the search comes to depend on must be added here.
        key.insert(key.end(), {t.number, t.start, t.goal, static_cast<int>(t.neighbours.size())});
        key.insert(key.end(), t.neighbours.begin(), t.neighbours.end());
    }
    std::lock_guard<std::mutex> lock(guard);
    auto found = known.find(key);
    if (found == known.end()) found = known.emplace(key, boardSwaps(b)).first;
    return found->second;
}

constexpr const char* kFrontDoorKind = "front door opening";

// The flag is captured by value, so the test can outlive the content row it was read from.
std::function<bool(const GameRecord&)> isDone(Flag f) {
    return [f](const GameRecord& r) { return f.isDone(r); };
}

// The step is done once this flag of the record is, and the flag names it.
void doneWhen(Step& st, Flag f) {
    st.done = isDone(f);
    st.doneFlag = f;
}

// The slots of a Need after its test and text are an item number (0 for none), a step index (-1
// for none) and a flag. Each of these three helpers fills just the one slot that fits, which lets
// a reader of the need follow it back to its source.
Need holding(int item) {
    return {[item](const GameRecord& r) { return holds(r, item); }, "item " + std::to_string(item), item, -1, {}};
}

Need doneFirst(Flag f, std::string says) { return {isDone(f), std::move(says), 0, -1, f}; }

// Copies the earlier step's test as it is at this moment, so that step must have its `done` set
// before anything is made to wait for it. The index is kept beside the copy because a puzzle step
// has no flag to be found by.
Need stepDone(const Step& before, int index) {
    auto done = before.done;
    return {done, before.what, 0, index, {}};
}

// The list a flag points into decides the wording; the last line serves the lists not named here.
// The text goes into needs and also into the `what` of steps that open something.
std::string flagName(const Flag& f) {
    if (f.list == &GameRecord::openArr) return "clue " + std::to_string(f.index) + " seen";
    if (f.list == &GameRecord::HitArr) return "item " + std::to_string(f.index) + " used";
    if (f.list == &GameRecord::ObjArr) return "object " + std::to_string(f.index) + " taken";
    if (f.list == &GameRecord::JoinArr) return "switch " + std::to_string(f.index) + " armed";
    return "step " + std::to_string(f.index) + " done";
}

// Builds the list for one level. The methods share `out_`, and the order in which they append
// matters: an index taken with last() names the step just added.
class Reader {
public:
    Reader(const ContentLibrary& content, const LevelMap& map) : content_(content), map_(map) {}

    // Good for one call: the result is moved out of the reader.
    LevelSteps read() {
        for (const Spot& s : map_.spots()) add(s);
        return std::move(out_);
    }

private:
    // The reference is for filling in the step at once. No method here uses it after adding
    // another step; they go back through out_.steps.back() or an index.
    Step& step(const Spot& s, std::string what) {
        out_.steps.push_back({});
        Step& st = out_.steps.back();
        st.spot = &s;
        st.what = std::move(what);
        return st;
    }
    // The step before, of the same spot, must be done first.
    void after(Step& st, std::size_t before) {
        st.needs.push_back(stepDone(out_.steps[before], static_cast<int>(before)));
    }
    std::size_t last() const { return out_.steps.size() - 1; }
    std::string at(const Spot& s, const std::string& part) const { return s.path + "/" + part; }

    // A spot whose kind is not listed is tried last as a puzzle, by its class name and not its
    // behaviour; if that finds nothing either, the spot adds no steps.
    void add(const Spot& s) {
        const std::string& kind = s.cls->behaviour;
        if (kind == fixture::kPickupKind) pickup(s);
        else if (kind == fixture::kUseSpotKind) useSpot(s);
        else if (kind == fixture::kPassageKind) passage(s);
        else if (kind == fixture::kClueViewKind) clueView(s);
        else if (kind == fixture::kStepFixtureKind) stepFixture(s);
        else if (kind == fixture::kCollectionSpotKind) collection(s);
        else if (kind == fixture::kPlateScrewKind) plateScrew(s);
        else if (kind == fixture::kScrewBoxKind) screwBox(s);
        else if (kind == fixture::kPartsPairKind) partsPair(s);
        else if (kind == fixture::kPageFixtureKind) pageFixture(s);
        else if (kind == puzzle::kArmingPanelKind) armingPanel(s);
        else if (kind == puzzle::kDrawerKind) drawer(s);
        else if (const puzzle::PuzzleRow* p = puzzle::puzzles(content_).ofClass(s.cls->name)) puzzleSteps(s, *p);
    }

    // One press that yields an item. The flag, not the holding of the item, marks it done, so the
    // step stays done after the item has been used up. Callers add any order themselves with
    // after().
    void take(const Spot& s, const std::string& part, int item, Flag taken, std::string what = "") {
        Step& st = step(s, what.empty() ? "take object " + std::to_string(item) : what);
        st.acts.push_back({Act::Press, at(s, part)});
        doneWhen(st, taken);
        st.gives.push_back(item);
    }

    void pickup(const Spot& s) {
        const auto row = fixture::readRow(content_, *s.cls, fixture::readPickup);
        using K = fixture::PickupKind;
        switch (row.kind) {
            case K::Covered: {
                take(s, "pt2", row.object, fixture::obj(row.object));
                // take() has already put in the press, so the uncovering is inserted in front of
                // it: first mc1, then pt2.
                out_.steps.back().acts.insert(out_.steps.back().acts.begin(), {Act::Uncover, at(s, "mc1"), 0, at(s, "pt2")});
                break;
            }
            case K::Single: take(s, row.part, row.object, fixture::obj(row.object)); break;
            case K::CloseUp:
                take(s, row.part, row.object, fixture::obj(row.object));
                // Its inner view opens by mc1; what stands in it is reached through it.
                if (row.innerObject) innerViews_.push_back(s.path);
                break;
            case K::Layered: {
                // The object on pt2 lies over the one on pt1, so the second take waits for the
                // first. A Pair, below, has the same two parts but no such need, and either may go
                // first.
                take(s, "pt2", row.object, fixture::obj(row.object));
                const std::size_t top = last();
                take(s, "pt1", row.other, fixture::obj(row.other));
                after(out_.steps.back(), top);
                break;
            }
            case K::Pair:
                take(s, "pt2", row.object, fixture::obj(row.object));
                take(s, "pt1", row.other, fixture::obj(row.other));
                break;
        }
    }

    void useSpot(const Spot& s) {
        const auto row = fixture::readRow(content_, *s.cls, fixture::readUseSpot);
        // A spot that is its own close-up and puts that close-up in play is
        // used from the wall, before the close-up can be opened.
        const bool fromWall = s.closeUpOf && row.atUse.kind == fixture::HotspotCall::PutInPlay && row.atUse.hotspot == s.closeUpOf;
        // Only the use step gets the altered spot. The reward and the look further down keep `s`,
        // with its full openings, since they happen inside the close-up.
        const Spot* where = &s;
        if (fromWall) {
            // The copy loses its innermost opening, the close-up itself, and is no longer marked
            // as one. With openings A, B the use is planned with only A open, because B comes into
            // play through this very use. The copy lives in the result, as the step keeps a
            // pointer to it.
            out_.ownSpots.push_back(s);
            out_.ownSpots.back().openings.pop_back();
            out_.ownSpots.back().closeUpOf = 0;
            where = &out_.ownSpots.back();
        }
        Step& use = step(*where, "use item " + std::to_string(row.item));
        // The views known here are those of pickups read before this spot, so the map's order
        // counts. The added slash keeps a view "a/b" from claiming a spot "a/bc/d".
        for (const std::string& inner : innerViews_)
            if (s.path.rfind(inner + "/", 0) == 0) use.acts.push_back({Act::Uncover, inner + "/mc1", 0, at(s, "mc1")});
        use.acts.push_back({Act::Use, at(s, "mc1"), row.item});
        use.needs.push_back(holding(row.item));
        doneWhen(use, row.use);
        use.ends = inFrontDoor(s);
        // Tells the planner which hotspot this use brings into play, in the view and list of the
        // innermost opening. A spot standing straight on a wall has no opening to name, and leaves
        // it unset.
        if (row.atUse.kind == fixture::HotspotCall::PutInPlay && !s.openings.empty()) {
            const Opening& own = s.openings.back();
            use.putsInPlay = {own.view, own.list, row.atUse.hotspot};
        }
        // Taken before the reward is added, so that both the reward and the look wait for the use
        // and not for each other.
        const std::size_t used = last();
        if (row.reward.kind == fixture::Reward::Plain) {
            take(s, "pt2", row.reward.item, fixture::obj(row.reward.item));
            after(out_.steps.back(), used);
        } else if (row.reward.kind == fixture::Reward::Counted) {
            take(s, "pt2", row.reward.unit.item, row.reward.unit.place);
            after(out_.steps.back(), used);
        }
        // This step has no acts: being at the spot with its close-up open is all it asks for.
        if (row.viewOut.frame) {
            Step& look = step(s, "look at clue " + std::to_string(row.viewOut.records.index));
            doneWhen(look, row.viewOut.records);
            after(look, used);
        }
    }

    // Whether the spot stands in the close-up that plays the end of the game.
    bool inFrontDoor(const Spot& s) const {
        if (s.openings.empty()) return false;
        const Opening& o = s.openings.back();
        const std::string closeUp = o.view + "/m" + std::to_string(o.hotspot);
        for (const Spot& other : map_.spots())
            if (other.path == closeUp) return other.cls->behaviour == kFrontDoorKind;
        return false;
    }

    // Makes no step. It records a link between two walls with the item that locks it, for the
    // finding of routes.
    void passage(const Spot& s) {
        const auto row = fixture::readRow(content_, *s.cls, fixture::readPassage);
        out_.passages.push_back({&s, s.wall, row.wall, row.lockItem, at(s, "mc")});
    }

    void clueView(const Spot& s) {
        const auto row = fixture::readRow(content_, *s.cls, fixture::readClueView);
        using K = fixture::ClueKind;
        // Only a flap needs a click. For the other kinds the look has no acts, and reaching the
        // spot is enough.
        Step& look = step(s, "look at clue " + std::to_string(row.records.index));
        doneWhen(look, row.records);
        if (row.kind == K::Flap) look.acts.push_back({Act::Click, at(s, "mc1")});
        if (row.kind == K::Pages) {
            Step& turn = step(s, "turn to clue " + std::to_string(row.secondPage.index));
            turn.acts.push_back({Act::Click, at(s, "mc")});
            doneWhen(turn, row.secondPage);
        }
    }

    void stepFixture(const Spot& s) {
        const auto row = fixture::readRow(content_, *s.cls, fixture::readStepFixture);
        // Zero is a real step index, so `first` and not a zero here tells that there is no earlier
        // step yet.
        std::size_t before = 0;
        bool first = true;
        for (const fixture::Step& fs : row.steps) {
            if (fs.kind == fixture::StepKind::Object) {
                take(s, fs.area, fs.item, fs.flag);
            } else {
                Step& st = step(s, fs.kind == fixture::StepKind::Spot ? "use item " + std::to_string(fs.item)
                                                                      : "open " + flagName(fs.flag));
                if (fs.kind == fixture::StepKind::Spot) {
                    st.acts.push_back({Act::Use, at(s, fs.area), fs.item});
                    st.needs.push_back(holding(fs.item));
                } else {
                    st.acts.push_back({Act::Click, at(s, fs.area)});
                }
                doneWhen(st, fs.flag);
            }
            // Fetched again because either branch may have added the step. It gets up to two
            // needs: the flag the row names, and the step before it in the row. Of three steps the
            // second waits for the first and the third for the second.
            Step& st = out_.steps.back();
            if (!fs.waitsFor.none()) st.needs.push_back(doneFirst(fs.waitsFor, flagName(fs.waitsFor)));
            if (!first) after(st, before);
            before = last();
            first = false;
        }
    }

    // The items may be placed in any order, each needing only itself in hand. The reward, if the
    // row has one, waits for all of them: three items give three free steps and a fourth with
    // three needs.
    void collection(const Spot& s) {
        const auto row = fixture::readRow(content_, *s.cls, fixture::readCollectionSpot);
        std::vector<std::size_t> placed;
        for (int item : row.items) {
            Step& st = step(s, "place item " + std::to_string(item));
            st.acts.push_back({Act::Use, at(s, "mc1"), item});
            st.needs.push_back(holding(item));
            doneWhen(st, fixture::hit(item));
            placed.push_back(last());
        }
        if (row.reward) {
            take(s, "pt2", row.reward, fixture::obj(row.reward));
            for (std::size_t p : placed) after(out_.steps.back(), p);
        }
    }

    void plateScrew(const Spot& s) {
        const auto row = fixture::readRow(content_, *s.cls, fixture::readPlateScrew);
        Step& turn = step(s, "free a screw with item " + std::to_string(row.tool.item));
        turn.acts.push_back({Act::Use, at(s, "mc1"), row.tool.item});
        turn.needs.push_back(holding(row.tool.item));
        doneWhen(turn, row.use);
        // Remembered before the take adds a step, so that the freed screw waits for the tool's
        // use.
        const std::size_t turned = last();
        take(s, row.screw.part, row.screw.unit.item, row.screw.unit.place);
        after(out_.steps.back(), turned);
    }

    // Makes a single chain in which each step waits for the one before. With covers at frames 1, 2
    // and 4, the board at frame 2 and two holes, the order is open, open, put in, put in, tighten,
    // tighten, open, take: eight steps.
    void screwBox(const Spot& s) {
        const auto row = fixture::readRow(content_, *s.cls, fixture::readScrewBox);
        std::optional<std::size_t> before;
        // Must be called straight after a step is added, since it takes last() as the link for the
        // next one. The optional is empty for the first step, as index 0 is a valid one.
        auto chain = [&](Step& st) {
            if (before) after(st, *before);
            before = last();
        };
        auto open = [&](const fixture::BoxCover& c) {
            Step& st = step(s, "open " + flagName(c.opened));
            st.acts.push_back({Act::Click, at(s, c.area)});
            doneWhen(st, c.opened);
            chain(st);
        };
        auto useOnBoard = [&](const std::string& what, int item, Flag done) {
            Step& st = step(s, what + std::to_string(item));
            st.acts.push_back({Act::Use, at(s, row.boardArea), item});
            st.needs.push_back(holding(item));
            doneWhen(st, done);
            chain(st);
        };
        // The covers over the board first; the last one opens once the board is done.
        for (const fixture::BoxCover& c : row.covers)
            if (c.frame <= row.boardFrame) open(c);
        // Two passes over the holes: the first tightening waits, through the chain, until the last
        // hole has its screw. Each hole has one flag for being filled and another for being
        // tightened.
        for (const fixture::BoxHole& h : row.holes) useOnBoard("put in item ", row.screw.item, h.empty);
        for (const fixture::BoxHole& h : row.holes) useOnBoard("tighten with item ", row.tool.item, h.tightened);
        for (const fixture::BoxCover& c : row.covers)
            if (c.frame > row.boardFrame) open(c);
        take(s, row.reward.part, row.reward.unit.item, row.reward.unit.place);
        chain(out_.steps.back());
    }

    // The parts are independent takes, with no need between them.
    void partsPair(const Spot& s) {
        const auto row = fixture::readRow(content_, *s.cls, fixture::readPartsPair);
        for (const fixture::UnitOnPart& u : row.units) take(s, u.part, u.unit.item, u.unit.place);
    }

    // Openers and uses are chained in the order of the row, and what the fixture yields waits for
    // the last of them. A row with no steps leaves the yield free to take at once.
    void pageFixture(const Spot& s) {
        const auto row = fixture::readRow(content_, *s.cls, fixture::readPageFixture);
        std::optional<std::size_t> before;
        for (const fixture::PageStep& ps : row.steps) {
            Step& st = step(s, ps.kind == fixture::PageStep::Opener ? "open " + flagName(ps.done)
                                                                     : "use item " + std::to_string(ps.item));
            if (ps.kind == fixture::PageStep::Opener) st.acts.push_back({Act::Click, at(s, ps.area)});
            else {
                st.acts.push_back({Act::Use, at(s, ps.area), ps.item});
                st.needs.push_back(holding(ps.item));
            }
            doneWhen(st, ps.done);
            if (before) after(st, *before);
            before = last();
        }
        take(s, "pt2", row.yield.item, row.yield.taken);
        if (before) after(out_.steps.back(), *before);
    }

    // Each switch is a step of its own with two clicks on the same part. The switches do not wait
    // for each other.
    void armingPanel(const Spot& s) {
        const auto row = puzzle::readArmingPanel(*s.cls);
        for (int i = 1; i <= row.switches; ++i) {
            Step& st = step(s, "arm switch " + std::to_string(i));
            st.acts.push_back({Act::Click, at(s, "m" + std::to_string(i))});
            st.acts.push_back({Act::Click, at(s, "m" + std::to_string(i))});
            doneWhen(st, Flag{&GameRecord::JoinArr, i});
            st.puzzle = 0;
        }
    }

    void drawer(const Spot& s) {
        const auto row = puzzle::readDrawer(*s.cls);
        Step& open = step(s, "open " + flagName(row.opened));
        open.acts.push_back({Act::Click, at(s, "mc1")});
        doneWhen(open, row.opened);
        const std::size_t opened = last();
        take(s, row.child, row.item, fixture::obj(row.item));
        after(out_.steps.back(), opened);
    }

    void puzzleSteps(const Spot& s, const puzzle::PuzzleRow& p) {
        // A lock that opens its own close-up is opened first, unless it is open.
        auto opener = [&](Step& on, const std::string& firstInput) {
            if (p.place == puzzle::Placement::OpensOwnCloseUp)
                on.acts.insert(on.acts.begin(), {Act::Uncover, at(s, "rc"), 0, at(s, firstInput)});
        };
        if (p.kind == puzzle::Kind::Sorting) {
            sorting(s, p, opener);
            return;
        }
        Step& st = step(s, "puzzle " + std::to_string(p.number) + ": " + p.name);
        st.puzzle = p.number;
        const int n = p.number;
        // A puzzle is done by its own entry in the record and not by a Flag, so doneFlag stays
        // unset. The number is copied into the test, which then needs nothing from the puzzle's
        // row.
        st.done = [n](const GameRecord& r) { return r.PuzzleArr.saysDone(static_cast<std::size_t>(n)); };
        for (const Flag& f : p.needs) st.needs.push_back(doneFirst(f, flagName(f)));
        // Of what happens on solving, only the spending of items is kept, so that a planner can
        // tell which items the solution uses up.
        for (const puzzle::SolveStep& k : p.onSolving)
            if (k.kind == puzzle::SolveStep::SpendItem) st.spends.push_back(k.number);
        opener(st, p.kind == puzzle::Kind::Sequence ? "m1" : "d1");
        switch (p.kind) {
            case puzzle::Kind::Dials:
            case puzzle::Kind::Cells:
                // Dials count from 1, so an answer of k takes k - 1 clicks. The answer 3, 1, 2
                // gives two clicks on d1, none on d2 and one on d3.
                for (std::size_t i = 0; i < p.dial.answer.size(); ++i)
                    for (int c = 1; c < p.dial.answer[i]; ++c) st.acts.push_back({Act::Click, at(s, "d" + std::to_string(i + 1))});
                break;
            case puzzle::Kind::Sequence:
                // Cuts the run at each 'm', so names may have more than one digit: "m1m2m10" gives
                // presses on m1, m2 and m10. The search starts at i + 1 to pass over the 'm' that
                // opens the current name, and the end of the string closes the last one.
                for (std::size_t i = 0; i + 1 < p.press.run.size();) {
                    std::size_t j = p.press.run.find('m', i + 1);
                    if (j == std::string::npos) j = p.press.run.size();
                    st.acts.push_back({Act::Press, at(s, p.press.run.substr(i, j - i))});
                    i = j;
                }
                break;
            case puzzle::Kind::Sorting: break;
        }
        rewards(s, p, last());
    }

    // Each reward waits for the solved puzzle but not for the other rewards.
    void rewards(const Spot& s, const puzzle::PuzzleRow& p, std::size_t solved) {
        for (const puzzle::Reward& r : p.rewards) {
            take(s, r.child, r.item, r.taken());
            after(out_.steps.back(), solved);
        }
    }

    // The jewel board: a unit into each socket, each a step of its own, then
    // swaps that carry every picture to its goal.
    template <class Opener>
    void sorting(const Spot& s, const puzzle::PuzzleRow& p, Opener opener) {
        const puzzle::BoardFacts& b = p.board;
        std::vector<std::size_t> sockets;
        for (const puzzle::SocketRow& sock : b.sockets) {
            Step& st = step(s, "puzzle " + std::to_string(p.number) + ": set item " + std::to_string(sock.takes->item) + " in");
            st.acts.push_back({Act::Use, at(s, "mc1"), sock.takes->item});
            st.needs.push_back(holding(sock.takes->item));
            // The board fills its sockets in its own order: one unit more each time.
            doneWhen(st, sock.place);
            opener(st, "mc1");
            // The chain makes the steps follow the sockets' order, so the planner never offers a
            // later socket's step while an earlier one is not done.
            if (!sockets.empty()) after(st, sockets.back());
            sockets.push_back(last());
        }
        Step& st = step(s, "puzzle " + std::to_string(p.number) + ": " + p.name);
        st.puzzle = p.number;
        const int n = p.number;
        st.done = [n](const GameRecord& r) { return r.PuzzleArr.saysDone(static_cast<std::size_t>(n)); };
        // A swap is two clicks, one on each tile. The swaps lead from the tiles' start pictures,
        // so they hold only when played whole and in this order.
        for (const auto& swap : rememberedBoardSwaps(b)) {
            st.acts.push_back({Act::Click, at(s, "m" + std::to_string(swap.first))});
            st.acts.push_back({Act::Click, at(s, "m" + std::to_string(swap.second))});
        }
        opener(st, "m1");
        for (std::size_t k : sockets) after(st, k);
        // Set afterwards so that filling a socket counts as serving this puzzle too.
        for (std::size_t k : sockets) out_.steps[k].puzzle = p.number;
        rewards(s, p, last());
    }

private:
    const ContentLibrary& content_;
    const LevelMap& map_;
    LevelSteps out_;
    std::vector<std::string> innerViews_;  // paths of close-ups with an inner view
};

}  // namespace
}  // namespace kh::planner

namespace kh::planner {
namespace {

// Settles one tile at a time, walking the wanted picture to it along a shortest free path. On a
// row of tiles 1-2-3 with pictures 1, 1, 2 and goals 2, 1, 1, tile 1 comes first: picture 2 is
// found on tile 3 and walks by the swaps (2,3) and (1,2), which leaves 2, 1, 1, already sorted.
std::vector<std::pair<int, int>> greedySwaps(const puzzle::BoardFacts& b) {
    const std::size_t n = b.tiles.size();
    // Indexed by tile number with slot 0 unused, so the numbers must run from 1 to n.
    std::vector<int> pictures(n + 1, 0);
    for (const puzzle::TileRow& t : b.tiles) pictures[static_cast<std::size_t>(t.number)] = t.start;
    std::vector<bool> fixed(n + 1, false);
    std::vector<std::pair<int, int>> swaps;
    // The tiles farthest from the board's middle first: what is left loose
    // then always hangs together, so every picture can still travel.
    auto distances = [&](int from) {
        std::vector<int> d(n + 1, -1);
        std::deque<int> q{from};
        d[static_cast<std::size_t>(from)] = 0;
        while (!q.empty()) {
            const int u = q.front();
            q.pop_front();
            for (int v : b.tile(u).neighbours)
                if (d[static_cast<std::size_t>(v)] < 0) d[static_cast<std::size_t>(v)] = d[static_cast<std::size_t>(u)] + 1, q.push_back(v);
        }
        return d;
    };
    // The middle is the tile whose farthest tile is nearest. On a tie the first one listed stays,
    // as only a smaller distance replaces it.
    int middle = b.tiles.front().number, widest = INT_MAX;
    for (const puzzle::TileRow& t : b.tiles) {
        const auto d = distances(t.number);
        const int far = *std::max_element(d.begin(), d.end());
        if (far < widest) widest = far, middle = t.number;
    }
    const auto fromMiddle = distances(middle);
    // A tile the goal does not test still takes part: it is given one of the
    // pictures left over, so that no picture is stranded on it.
    std::vector<puzzle::TileRow> tiles = b.tiles;
    // Starts with every picture on the board and loses one for each goal that is tested. With
    // starts 1, 1, 2, 3 and tested goals 2 and 1, the pictures 1 and 3 are left and go, smallest
    // first, to the two untested tiles. Each tested goal must be among the start pictures.
    std::multiset<int> leftOver;
    for (const puzzle::TileRow& t : tiles) leftOver.insert(t.start);
    for (const puzzle::TileRow& t : tiles)
        if (t.goal) leftOver.erase(leftOver.find(t.goal));
    for (puzzle::TileRow& t : tiles)
        if (!t.goal && !leftOver.empty()) t.goal = *leftOver.begin(), leftOver.erase(leftOver.begin());
    std::vector<const puzzle::TileRow*> order;
    for (const puzzle::TileRow& t : tiles) order.push_back(&t);
    // A stable sort keeps the content's order among tiles equally far out, so the same board gives
    // the same swaps.
    std::stable_sort(order.begin(), order.end(), [&](const puzzle::TileRow* a, const puzzle::TileRow* c) {
        return fromMiddle[static_cast<std::size_t>(a->number)] > fromMiddle[static_cast<std::size_t>(c->number)];
    });
    for (const puzzle::TileRow* t : order) {
        const auto at = static_cast<std::size_t>(t->number);
        if (pictures[at] != t->goal) {
            // The nearest loose tile with the picture, through loose tiles.
            std::vector<int> from(n + 1, -1);
            std::deque<int> queue{t->number};
            from[at] = t->number;
            int found = 0;
            while (!queue.empty() && !found) {
                const int u = queue.front();
                queue.pop_front();
                for (int v : b.tile(u).neighbours) {
                    const auto vi = static_cast<std::size_t>(v);
                    if (from[vi] != -1 || fixed[vi]) continue;
                    from[vi] = u;
                    if (pictures[vi] == t->goal) { found = v; break; }
                    queue.push_back(v);
                }
            }
            if (!found) throw ContentError("the jewel board: no way found to bring picture " + std::to_string(t->goal) +
                                           " to tile " + std::to_string(t->number));
            // Follows the search's links back from where the picture was found, swapping it one
            // tile nearer each time. The pictures it passes each move one tile the other way, and
            // all of these tiles are still loose.
            for (int v = found; v != t->number;) {
                const int u = from[static_cast<std::size_t>(v)];
                std::swap(pictures[static_cast<std::size_t>(u)], pictures[static_cast<std::size_t>(v)]);
                swaps.emplace_back(u, v);
                v = u;
            }
        }
        // Later searches do not enter a settled tile, so its picture is not moved again.
        fixed[at] = true;
    }
    // Asks the board's own test, not the goals filled in above, before the swaps are handed out.
    if (!b.goalHolds(pictures)) throw ContentError("the jewel board: the swaps found do not sort it");
    return swaps;
}

// Few swaps, found by a best-first search over the pictures' places: each
// swap moves two pictures one tile, so half the pictures' shortest total way
// to their goals (matched kind by kind) is a bound that never overestimates;
// the search leans on it (weighted) to stay small. A search that grows too
// large gives way to the greedy swaps above.
std::vector<std::pair<int, int>> boardSwaps(const puzzle::BoardFacts& b) {
    const std::size_t n = b.tiles.size();
    // A state packs three bits per tile into 64 bits, so 21 tiles (63 bits) is the most it can
    // hold.
    if (n == 0 || n > 21) return greedySwaps(b);
    // Tiles the goal does not test take the pictures left over.
    std::vector<int> goal(n), start(n);
    std::multiset<int> leftOver;
    for (std::size_t i = 0; i < n; ++i) start[i] = b.tiles[i].start, leftOver.insert(b.tiles[i].start);
    for (std::size_t i = 0; i < n; ++i)
        if (b.tiles[i].goal) goal[i] = b.tiles[i].goal, leftOver.erase(leftOver.find(goal[i]));
    for (std::size_t i = 0; i < n; ++i)
        if (!b.tiles[i].goal) goal[i] = *leftOver.begin(), leftOver.erase(leftOver.begin());
    // The search works with positions in b.tiles, while neighbours and the returned swaps use tile
    // numbers; this map leads from number to position.
    std::map<int, std::size_t> indexOf;
    for (std::size_t i = 0; i < n; ++i) indexOf[b.tiles[i].number] = i;
    // 99 marks a tile not reached yet. With at most 21 tiles no shortest way is longer than 20, so
    // it cannot be mistaken for a distance.
    std::vector<std::vector<int>> dist(n, std::vector<int>(n, 99));
    for (std::size_t s = 0; s < n; ++s) {
        std::deque<std::size_t> q{s};
        dist[s][s] = 0;
        while (!q.empty()) {
            const std::size_t u = q.front();
            q.pop_front();
            for (int v : b.tiles[u].neighbours) {
                const std::size_t vi = indexOf.at(v);
                if (dist[s][vi] == 99) dist[s][vi] = dist[s][u] + 1, q.push_back(vi);
            }
        }
    }
    using State = std::uint64_t;
    // Position i takes bits 3i to 3i + 2, so pictures must lie between 0 and 7. Pictures 5 and 2
    // on two tiles pack to 5 + 2 * 8 = 21, and reading position 1 back gives 21 >> 3 = 2.
    auto pack = [&](const std::vector<int>& p) {
        State s = 0;
        for (std::size_t i = 0; i < n; ++i) s |= static_cast<State>(p[i]) << (3 * i);
        return s;
    };
    auto at = [](State s, std::size_t i) { return static_cast<int>((s >> (3 * i)) & 7); };
    std::map<int, std::vector<std::size_t>> goalsOf;
    for (std::size_t i = 0; i < n; ++i) goalsOf[goal[i]].push_back(i);
    // For the row 1-2-3 with pictures 1, 1, 2 and goals 2, 1, 1, the two 1s need 2 tiles together
    // and the 2 needs 2, so the total is 4 and the bound 2 swaps. An odd total rounds up, as half
    // a swap cannot be made.
    auto bound = [&](State s) {
        int total = 0;
        for (auto& [kind, targets] : goalsOf) {
            std::vector<std::size_t> from;
            for (std::size_t i = 0; i < n; ++i)
                if (at(s, i) == kind) from.push_back(i);
            // Trying all pairings costs 720 orders for six pictures of a kind and 5040 for seven.
            // Beyond six the whole bound becomes 0, which gives the search no guidance but still
            // never overestimates.
            if (from.size() != targets.size() || from.size() > 6) return 0;
            std::vector<std::size_t> perm(targets.size());
            // Must start in ascending order, or next_permutation would stop before all pairings
            // had been tried.
            for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = i;
            int best = INT_MAX;
            do {
                int d = 0;
                for (std::size_t i = 0; i < perm.size(); ++i) d += dist[from[i]][targets[perm[i]]];
                best = std::min(best, d);
            } while (std::next_permutation(perm.begin(), perm.end()));
            total += best;
        }
        return (total + 1) / 2;
    };
    const State first = pack(start), target = pack(goal);
    // How a state was best reached: the state before it, the number of swaps so far, and the two
    // positions swapped last.
    struct Seen {
        State parent;
        int g;
        std::uint8_t a, c;
    };
    std::unordered_map<State, Seen> seen;
    using Entry = std::tuple<int, int, State>;  // f, g, state
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    seen[first] = {first, 0, 0, 0};
    // Weighted towards the bound by 5/4, the search finds a way at most a
    // quarter longer than the shortest, and quickly: the unweighted search
    // (the shortest, proven) runs past the state budget on the hall's board.
    // kWeight is in quarters.
    constexpr int kWeight = 5;
    // Costs are in quarters: 4 for each swap made and 5 for each still expected. In the example of
    // the bound the start has 5 * 2 = 10, and after the swap of tiles 2 and 3 it is 4 * 1 + 5 * 1
    // = 9.
    open.emplace(kWeight * bound(first), 0, first);
    constexpr std::size_t kMostStates = 400000;
    // The budget counts distinct states, not entries taken from the queue.
    while (!open.empty() && seen.size() < kMostStates) {
        auto [f, g, s] = open.top();
        open.pop();
        // The queue cannot change an entry in place, so a state reached by a shorter way is queued
        // again, and its older entry, with a larger g, is dropped here.
        if (seen.at(s).g != g) continue;
        // Tested when the state is taken out, not when it is first seen: a shorter way to the goal
        // may still be waiting in the queue at that moment.
        if (s == target) {
            std::vector<std::pair<int, int>> swaps;
            for (State at2 = s; at2 != first;) {
                const Seen& e = seen.at(at2);
                swaps.emplace_back(b.tiles[e.a].number, b.tiles[e.c].number);
                at2 = e.parent;
            }
            // The walk through the parents gives the last swap first.
            std::reverse(swaps.begin(), swaps.end());
            return swaps;
        }
        for (std::size_t u = 0; u < n; ++u)
            for (int vn : b.tiles[u].neighbours) {
                const std::size_t v = indexOf.at(vn);
                // Each neighbouring pair is tried once, from its lower position, which relies on
                // neighbours naming each other. Swapping equal pictures would give the same state
                // again.
                if (v < u || at(s, u) == at(s, v)) continue;
                // Both three-bit fields are cleared before the pictures are written in crosswise,
                // since an OR alone would mix old and new bits.
                State next = s & ~((State{7} << (3 * u)) | (State{7} << (3 * v)));
                next |= static_cast<State>(at(s, v)) << (3 * u) | static_cast<State>(at(s, u)) << (3 * v);
                auto it = seen.find(next);
                // A state already reached in as few swaps is left alone; a shorter way overwrites
                // its entry and queues it again, even if it had been expanded before.
                if (it != seen.end() && it->second.g <= g + 1) continue;
                seen[next] = {s, g + 1, static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(v)};
                open.emplace(4 * (g + 1) + kWeight * bound(next), g + 1, next);
            }
    }
    // Reached when the budget is spent or the queue runs dry without the goal. The greedy method
    // throws a ContentError if it cannot sort the board either.
    return greedySwaps(b);
}

}  // namespace

// The steps hold pointers to the map's spots, so the map must stay alive and in place for as long
// as they are used.
LevelSteps readSteps(const ContentLibrary& content, const LevelMap& map) { return Reader(content, map).read(); }

}  // namespace kh::planner
