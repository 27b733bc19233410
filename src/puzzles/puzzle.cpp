/*
 * Runs a puzzle's clip from the closed look through the close-up and solving to the rewards; the
 * row says what differs between puzzles, and the game record holds what lasts. A click on rc leads
 * to openCloseUp, and solve later records the success at once but moves the clip only when a
 * delayed callback runs. Input stays blocked in between, so a callback passed to solve in place of
 * showSolved has to call input.allow() itself.
 */
#include "puzzles/puzzle.h"

#include <algorithm>
#include <string>

#include "rooms/room_view.h"
#include "shell/game.h"

namespace kh::puzzle {

bool Puzzle::solved(const GameRecord& rec, int p) { return rec.PuzzleArr.saysDone(static_cast<std::size_t>(p)); }
bool Puzzle::solved() const { return solved(rec(), row_.number); }

// With no needs listed, all_of is true, so such a puzzle accepts a matching input at any time.
bool Puzzle::needsHold() const {
    return std::all_of(row_.needs.begin(), row_.needs.end(), [this](const Flag& f) { return f.isDone(rec()); });
}

void Puzzle::showHolderBack(bool shown) const {
    if (Clip* back = holderBack()) back->visible = shown;
}

namespace {
// A puzzle that is a close-up of its view: its number k (the clip is named
// m<k>), and whether its room view has that close-up open now.
std::int64_t closeUpNumber(const Clip& self) {
    const std::string& n = self.name();
    // Only m followed by one to three digits passes, so stoll cannot throw or overflow: m12 gives
    // 12, while rc, m1234 and a bare m give 0, which stands for no close-up.
    if (n.size() < 2 || n.size() > 4 || n[0] != 'm' || n.find_first_not_of("0123456789", 1) != std::string::npos)
        return 0;
    return std::stoll(n.substr(1));
}
bool openOnItsView(const Game& game, const RoomView* view, std::int64_t k) {
    // Without the test for 0, a clip with no close-up number would count as open whenever the
    // record's count is 0.
    if (!view || k == 0) return false;
    return (view->row().nested ? game.record.ShotCount : game.record.TopCount) == k;
}
}  // namespace

bool Puzzle::closedLook(Clip& self) {
    self.stop();
    if (solved()) {
        self.gotoAndStop(row_.lastFrame);
        return true;
    }
    Clip* rc = part("rc");
    if (!rc) return false;
    // On the wall, the hotspot beneath takes the taps.
    rc->visible = !isCloseUpOfItsView() || openOnItsView(game(), ownView(), closeUpNumber(self));
    armClick(rc, [this] { rcClicked(); });
    return false;
}

void Puzzle::rcClicked() {
    Clip* self = clip();
    if (!self) return;
    if (isCloseUpOfItsView()) {
        // The close-up was closed while the closed look showed: the look lies
        // over its hotspot on the wall, so the tap is the hotspot's and the
        // room view opens the close-up.
        RoomView* view = ownView();
        const std::int64_t k = closeUpNumber(*self);
        if (!openOnItsView(game(), view, k)) {
            if (view) view->tapHotspot(k);
            return;
        }
    }
    openCloseUp();
}

void Puzzle::openCloseUp() {
    showHolderBack(false);
    if (Clip* c = clip()) c->gotoAndStop(2);
}

void Puzzle::closeUpEntry(Clip& self) {
    self.stop();
    armClick(part("Down_btn"), [this] { leaveCloseUp(); });
}

void Puzzle::leaveCloseUp() {
    showHolderBack(true);
    if (Clip* c = clip()) c->gotoAndStop(1);
}

void Puzzle::rattleFace(const char* prefix, int count) const {
    for (int i = 1; i <= count; ++i) rattle(part((prefix + std::to_string(i)).c_str()));
}

void Puzzle::applySolveSteps() {
    bool spent = false;
    for (const SolveStep& s : row_.onSolving) {
        // A condition of 0 means none. solve has already written "Done" for this puzzle, so a
        // condition naming this same puzzle holds here.
        if (s.ifPuzzleSolved && !solved(rec(), s.ifPuzzleSolved)) continue;
        if (s.ifObjectTaken && !fixture::obj(s.ifObjectTaken).isDone(rec())) continue;
        switch (s.kind) {
            case SolveStep::RemoveFromList: rec().removeHotspot(s.number, s.list); break;
            case SolveStep::RetireOwn: tell(fixture::retire(s.number)); break;
            case SolveStep::SpendItem:
                game().strip.removeItem(s.number);
                spent = true;
                break;
        }
    }
    // The strip is laid out once, after the last removal, however many items were spent.
    if (spent) game().strip.layOut();
}

void Puzzle::solve(std::function<void()> afterDelay) {
    // The record changes before the delay starts, so the puzzle stays solved even if its clip goes
    // away meanwhile.
    rec().PuzzleArr.set(static_cast<std::size_t>(row_.number), Scalar{std::string("Done")});
    game().input.block();
    applySolveSteps();
    disarmInputs();
    if (!afterDelay) afterDelay = [this] { showSolved(); };
    // Should the clip be gone before the delay ends, input still comes back.
    InputGate* input = &game().input;
    // The fallback holds the input gate rather than this, because it runs when the clip is gone
    // and must not depend on the puzzle still being there.
    later(successDelayMs(row_.kind), std::move(afterDelay), [input] { input->allow(); });
}

void Puzzle::showSolved() {
    if (isCloseUpOfItsView())
        if (RoomView* view = ownView()) view->closeKeepingFrames();
    game().input.allow();
    if (Clip* c = clip()) c->gotoAndStop(row_.solvedFrame);
}

void Puzzle::solvedFrameEntry(Clip& self) {
    self.stop();
    if (row_.place == Placement::OpensOwnCloseUp) showHolderBack(true);
    if (row_.place == Placement::CloseUpOfItsView) showHolderBack(false);
    offerRewards();
}

const char* rewardField(const PuzzleRow& row, std::size_t i) {
    // With two rewards the child name decides and the kind is ignored; with one, the kind decides.
    if (row.rewards.size() > 1) return row.rewards[i].child == "pt1" ? "Bcount1" : "Bcount2";
    return row.rewards[i].kind == Reward::Counted ? "Bcount1" : "Bcount2";
}

void Puzzle::offerRewards() {
    for (std::size_t i = 0; i < row_.rewards.size(); ++i) {
        const Reward& r = row_.rewards[i];
        setId(rewardField(row_, i), r.item);
        offer(part(r.child.c_str()), r.taken(), [this, i] { takeReward(i); });
    }
}

bool Puzzle::allRewardsTaken() const {
    return std::all_of(row_.rewards.begin(), row_.rewards.end(),
                       [this](const Reward& r) { return r.taken().isDone(rec()); });
}

void Puzzle::takeReward(std::size_t i) {
    const Reward& r = row_.rewards.at(i);
    Clip* object = part(r.child.c_str());
    if (!object) return;
    if (r.kind == Reward::Plain) {
        if (!takePlain(*object, r.item)) return;  // no room: it stays offered
    } else {
        takeCounted(*object, r.item, r.place, r.counter);
    }
    // Checked after the taking, since allRewardsTaken reads the record's flags. With two rewards
    // the first one taken leaves the hotspot alone and the second retires it; 0 means there is no
    // hotspot to retire.
    if (row_.ownHotspotOnTaking && allRewardsTaken()) tell(fixture::retire(row_.ownHotspotOnTaking));
    afterTake(r);
}

void Puzzle::later(std::int64_t ms, std::function<void()> fn, std::function<void()> ifGone) const {
    Clip* c = clip();
    if (!c) return;
    std::weak_ptr<Clip> owner = c->shared_from_this();
    game().scheduler.after(ms, [owner, fn = std::move(fn), ifGone = std::move(ifGone)] {
        // keep holds the clip until fn returns, even if fn itself causes the clip to be removed.
        if (auto keep = owner.lock()) fn();
        else if (ifGone) ifGone();
    });
}

}  // namespace kh::puzzle
