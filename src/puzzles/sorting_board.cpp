// The jewel board on the console of the hall: the sockets for the stones and
// the twenty tiles behind them.
#include "puzzles/sorting_board.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "shell/game.h"

namespace kh::puzzle {

namespace {
Flag cut(int j) { return {&MyVar::CutArr, j}; }
Flag silver(int j) { return {&MyVar::SilverArr, j}; }
}  // namespace

const std::vector<SocketRow>& socketTable() {
    static const std::vector<SocketRow> table{
        {"d1", 21, fixture::black(3), &MyVar::BlackCount, &Ads::BtextFun},   // onyx
        {"d2", 21, fixture::black(4), &MyVar::BlackCount, &Ads::BtextFun},
        {"d3", 51, cut(3), &MyVar::CutCount, &Ads::CtextFun},                // cut crystal
        {"d4", 51, cut(4), &MyVar::CutCount, &Ads::CtextFun},
        {"d5", 22, white(3), &MyVar::WhiteCount, &Ads::WtextFun},            // moonstone
        {"d6", 22, white(4), &MyVar::WhiteCount, &Ads::WtextFun},
        {"d7", 39, silver(3), &MyVar::SilverCount, &Ads::StextFun},          // silver nugget
        {"d8", 39, silver(4), &MyVar::SilverCount, &Ads::StextFun},
    };
    return table;
}

bool allSocketsFilled(const MyVar& rec) {
    const auto& t = socketTable();
    return std::all_of(t.begin(), t.end(), [&rec](const SocketRow& s) { return s.place.zero(rec); });
}

const std::vector<TileRow>& tileTable() {
    // Rings 1-2-4-3, 6-7-9-8, 10-11-16-15 and 13-14-18-17; the link tiles
    // 5, 20, 12 and 19 join them in a cycle.
    static const std::vector<TileRow> table{
        {1, {2, 3}, 1, 3},         {2, {1, 4}, 2, 3},         {3, {1, 4}, 4, 3},
        {4, {2, 3, 5, 19}, 3, 3},  {5, {4, 6}, 5, 0},         {6, {5, 7, 8, 20}, 4, 2},
        {7, {6, 9}, 3, 2},         {8, {6, 9}, 2, 2},         {9, {7, 8}, 1, 2},
        {10, {11, 15}, 2, 4},      {11, {10, 12, 16, 19}, 4, 4}, {12, {11, 13}, 5, 0},
        {13, {12, 14, 17, 20}, 3, 1}, {14, {13, 18}, 2, 1},   {15, {10, 16}, 3, 4},
        {16, {11, 15}, 1, 4},      {17, {13, 18}, 1, 1},      {18, {14, 17}, 4, 1},
        {19, {4, 11}, 5, 0},       {20, {6, 13}, 5, 0},
    };
    return table;
}

const TileRow& tileRow(int number) {
    const auto& t = tileTable();
    if (number < 1 || number > static_cast<int>(t.size()))
        throw std::out_of_range("tile " + std::to_string(number) + " is not one of the tiles 1 to 20");
    return t[static_cast<std::size_t>(number - 1)];
}

bool areNeighbours(int a, int b) {
    const auto& n = tileRow(a).neighbours;
    return std::find(n.begin(), n.end(), b) != n.end();
}

bool goalHolds(const std::vector<int>& pictures) {
    for (const TileRow& t : tileTable()) {
        if (t.goal == 0) continue;
        const auto i = static_cast<std::size_t>(t.number);
        if (i >= pictures.size() || pictures[i] != t.goal) return false;
    }
    return true;
}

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
    static const char* const kFields[] = {"Hcount1", "Hcount2", "Hcount3", "Hcount4"};
    for (std::size_t i = 0; i < kKindOrder.size(); ++i) setId(kFields[i], kKindOrder[i]);
    if (allSocketsFilled(rec())) {
        self.gotoAndStop(3);
        return;
    }
    for (const SocketRow& s : socketTable())
        if (Clip* picture = part(s.picture)) picture->alpha = s.place.zero(rec()) ? 1 : 0;
    armClick(part("mc1"), [this] { boardClicked(); });
}

void SortingBoard::boardClicked() {
    bool placedOne = false;
    for (int kind : kKindOrder) {
        if (!selected(kind)) continue;
        for (std::size_t k = 0; k < rec().array.size(); ++k)
            if (Clip* marker = ads().slotMarker(static_cast<int>(k))) marker->gotoAndStop(1);
        const auto& t = socketTable();
        auto free = std::find_if(t.begin(), t.end(),
                                 [&](const SocketRow& s) { return s.item == kind && !s.place.zero(rec()); });
        if (free == t.end()) continue;  // both sockets of the kind are filled: nothing is spent
        free->place.clear(rec());
        rec().*(free->counter) -= 1;
        (ads().*(free->refresh))();
        if (Clip* icon = ads().icon(kind)) icon->gotoAndStop(1);
        placedOne = true;
        // reveal() blocks input for the fade and gives it back at its end.
        reveal(part(free->picture), [this] {
            ads().EnabledFunc();
            if (allSocketsFilled(rec()))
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
    for (const TileRow& t : tileTable()) {
        Clip* c = tile(t.number);
        if (!c) continue;
        c->gotoAndStop(t.start);
        c->vars["num"] = t.number;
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
    for (const TileRow& t : tileTable())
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
    if (!areNeighbours(first_, t)) {
        clearSelection();
        return;
    }
    second_ = t;
    select(t);
    Clip* a = tile(first_);
    Clip* b = clicked;
    if (!a) return;
    firstPicture_ = a->currentFrame();
    secondPicture_ = b->currentFrame();
    ads().DisabledFunc();
    std::weak_ptr<Clip> owner = clip()->shared_from_this();
    Ads* controller = &ads();
    auto ended = [this, owner, controller] {
        // Should the board be gone meanwhile, input still comes back.
        if (owner.lock()) swapEnded();
        else controller->EnabledFunc();
    };
    const auto fa = static_cast<std::size_t>(first_), fb = static_cast<std::size_t>(second_);
    game().scheduler.tween(a->shared_from_this(), TweenTo{.x = homeX_[fb], .y = homeY_[fb]}, kSwapSeconds,
                           Ease::InOutQuad, ended);
    game().scheduler.tween(b->shared_from_this(), TweenTo{.x = homeX_[fa], .y = homeY_[fa]}, kSwapSeconds,
                           Ease::InOutQuad, ended);
}

void SortingBoard::swapEnded() {
    if (++swapsEnded_ < 2) return;
    Clip* a = tile(first_);
    Clip* b = tile(second_);
    if (a && b) {
        a->x = homeX_[static_cast<std::size_t>(first_)];
        a->y = homeY_[static_cast<std::size_t>(first_)];
        b->x = homeX_[static_cast<std::size_t>(second_)];
        b->y = homeY_[static_cast<std::size_t>(second_)];
        a->gotoAndStop(secondPicture_);
        b->gotoAndStop(firstPicture_);
    }
    clearSelection();
    swapsEnded_ = 0;
    ads().EnabledFunc();
    // The goal is tested only here, after a swap.
    if (accepts(goalHolds(pictures()))) solve();
}

std::vector<int> SortingBoard::pictures() const {
    std::vector<int> p(tileTable().size() + 1, 0);
    for (const TileRow& t : tileTable())
        if (Clip* c = tile(t.number)) p[static_cast<std::size_t>(t.number)] = c->currentFrame();
    return p;
}

void SortingBoard::disarmInputs() {
    disarm(part("mc1"));
    for (const TileRow& t : tileTable()) disarm(tile(t.number));
}

}  // namespace kh::puzzle
