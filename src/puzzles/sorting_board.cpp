// The jewel board: the sockets for the stones and the tiles behind them.
#include "puzzles/sorting_board.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "shell/game.h"

namespace kh::puzzle {

// Runs the board in two phases, chosen by the clip's frame in entry(). On frame 2 a click spends
// selected stones on free sockets, and once the record shows every socket filled the clip goes to
// frame 3. There tileClicked() collects two neighbouring tiles, two tweens slide them across, and
// swapEnded() exchanges their pictures and tests the goal. first_, second_ and swapsEnded_ carry a
// swap from click to end, with input blocked meanwhile.
std::unique_ptr<ClipScript> makeSortingBoard(Game& game, const PuzzleRow& row) {
    return std::make_unique<SortingBoard>(game, row);
}

Clip* SortingBoard::tile(int t) const { return part(("m" + std::to_string(t)).c_str()); }

void SortingBoard::entry(Clip& self, int frame) {
    switch (frame) {
        case 1: closedLook(self); break;
        case 2: socketPhase(self); break;
        case 3: tilePhase(self); break;
        default:
            if (frame == row().solvedFrame) solvedFrameEntry(self);
            else self.stop();
    }
}

void SortingBoard::socketPhase(Clip& self) {
    closeUpEntry(self);  // its Down_btn serves both phases
    for (std::size_t i = 0; i < board_.tryOrder.size(); ++i)
        setId(("Hcount" + std::to_string(i + 1)).c_str(), board_.tryOrder[i]->item);
    // A board filled earlier goes straight on to the tiles, and the return keeps mc1 from being
    // armed for a phase that is over.
    if (board_.allSocketsFilled(rec())) {
        self.gotoAndStop(3);
        return;
    }
    // The stones shown follow from the record alone, so sockets filled before the board was left
    // are seen again.
    for (const SocketRow& s : board_.sockets)
        if (Clip* picture = part(s.picture.c_str())) picture->alpha = s.place.isDone(rec()) ? 1 : 0;
    armClick(part("mc1"), [this] { boardClicked(); });
}

void SortingBoard::boardClicked() {
    bool placedOne = false;
    for (const CountedKind* kind : board_.tryOrder) {
        if (!selected(kind->item)) continue;
        for (std::size_t k = 0; k < rec().array.size(); ++k)
            if (Clip* marker = game().strip.slotMarker(static_cast<int>(k))) marker->gotoAndStop(1);
        const auto& t = board_.sockets;
        // Takes the first free socket in table order: with two sockets for a kind and the first
        // one done, the second is filled. A click fills at most one socket per selected kind.
        auto free = std::find_if(t.begin(), t.end(),
                                 [&](const SocketRow& s) { return s.takes == kind && !s.place.isDone(rec()); });
        if (free == t.end()) continue;  // every socket of the kind is filled: nothing is spent
        // The record changes before the fade starts, so the test at the fade's end already counts
        // this socket as filled.
        free->place.clear(rec());
        rec().*(kind->counter) -= 1;
        game().strip.refreshCount(kind->item);
        game().strip.deselect(kind->item);
        placedOne = true;
        // reveal() blocks input for the fade and gives it back at its end.
        reveal(part(free->picture.c_str()), [this] {
            game().input.allow();
            if (board_.allSocketsFilled(rec()))
                if (Clip* c = clip()) c->gotoAndStop(3);
        });
    }
    // No gem selected, or none its board has room for.
    if (!placedOne) refuse(part("mc1"));
}

void SortingBoard::tilePhase(Clip& self) {
    closeUpEntry(self);
    first_ = second_ = 0;
    swapsEnded_ = 0;
    // One slot more than there are tiles lets a tile's number serve as its index: four tiles need
    // five slots.
    homeX_.assign(board_.tiles.size() + 1, 0);
    homeY_.assign(board_.tiles.size() + 1, 0);
    for (const TileRow& t : board_.tiles) {
        Clip* c = tile(t.number);
        if (!c) continue;
        c->gotoAndStop(t.start);
        c->vars["num"] = t.number;
        // The place a tile has on entry becomes its home, which both the tweens and swapEnded()
        // rely on.
        homeX_[static_cast<std::size_t>(t.number)] = c->x;
        homeY_[static_cast<std::size_t>(t.number)] = c->y;
        c->vars["selected"] = 0;
        c->glow = false;
        const int n = t.number;
        armClick(c, [this, n] { tileClicked(n); });
    }
}

void SortingBoard::select(int t) {
    if (Clip* c = tile(t)) {
        c->vars["selected"] = 1;
        c->glow = true;
    }
}

void SortingBoard::clearSelection() {
    for (const TileRow& t : board_.tiles)
        if (Clip* c = tile(t.number)) {
            c->vars["selected"] = 0;
            c->glow = false;
        }
    first_ = second_ = 0;
}

void SortingBoard::tileClicked(int t) {
    Clip* clicked = tile(t);
    if (!clicked) return;
    if (clicked->var("selected")) {
        clearSelection();
        return;
    }
    if (first_ == 0) {
        first_ = t;
        select(t);
        return;
    }
    if (second_ != 0) return;
    // A tile that is no neighbour drops the first selection and is not selected itself, so the
    // next click starts a new pair.
    if (!board_.areNeighbours(first_, t)) {
        clearSelection();
        return;
    }
    second_ = t;
    select(t);
    Clip* a = tile(first_);
    Clip* b = clicked;
    if (!a) return;
    // Both pictures are noted before anything moves: tiles on frames 3 and 5 end on 5 and 3.
    firstPicture_ = a->currentFrame();
    secondPicture_ = b->currentFrame();
    game().input.block();
    // The tweens may outlive the board, so the callback touches this only while the clip can still
    // be locked, and keeps its own pointer to the input gate.
    std::weak_ptr<Clip> owner = clip()->shared_from_this();
    InputGate* input = &game().input;
    auto ended = [this, owner, input] {
        // Should the board be gone meanwhile, input still comes back.
        if (owner.lock()) swapEnded();
        else input->allow();
    };
    const auto fa = static_cast<std::size_t>(first_), fb = static_cast<std::size_t>(second_);
    game().scheduler.tween(a->shared_from_this(), TweenTo{.x = homeX_[fb], .y = homeY_[fb]}, kSwapSeconds,
                           Ease::InOutQuad, ended);
    game().scheduler.tween(b->shared_from_this(), TweenTo{.x = homeX_[fa], .y = homeY_[fa]}, kSwapSeconds,
                           Ease::InOutQuad, ended);
}

void SortingBoard::swapEnded() {
    // Both tweens report here; the first is only counted and the second finishes the swap.
    if (++swapsEnded_ < 2) return;
    Clip* a = tile(first_);
    Clip* b = tile(second_);
    if (a && b) {
        // Each clip returns to its own home and only the pictures change places, so a tile's
        // number, neighbours and goal stay tied to its position.
        a->x = homeX_[static_cast<std::size_t>(first_)];
        a->y = homeY_[static_cast<std::size_t>(first_)];
        b->x = homeX_[static_cast<std::size_t>(second_)];
        b->y = homeY_[static_cast<std::size_t>(second_)];
        a->gotoAndStop(secondPicture_);
        b->gotoAndStop(firstPicture_);
    }
    clearSelection();
    swapsEnded_ = 0;
    game().input.allow();
    // The goal is tested only here, after a swap.
    if (accepts(board_.goalHolds(pictures()))) solve();
}

std::vector<int> SortingBoard::pictures() const {
    std::vector<int> p(board_.tiles.size() + 1, 0);
    for (const TileRow& t : board_.tiles)
        if (Clip* c = tile(t.number)) p[static_cast<std::size_t>(t.number)] = c->currentFrame();
    return p;
}

void SortingBoard::disarmInputs() {
    disarm(part("mc1"));
    for (const TileRow& t : board_.tiles) disarm(tile(t.number));
}

}  // namespace kh::puzzle
