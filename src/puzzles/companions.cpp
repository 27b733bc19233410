#include "puzzles/companions.h"

#include <string>

#include "puzzles/catalogue.h"
#include "shell/game.h"

namespace kh::puzzle {

namespace {
constexpr int kNumberBox = 13;
constexpr int kToolChest = 3;
constexpr int kIronChest = 6;
constexpr int kLeafTile = 5;
constexpr int kDrawerFront = 5;  // openArr: the drawer front's half of the code has been seen
constexpr int kDrawerOpened = 6;
constexpr int kDrawerHotspot = 3;

bool puzzleSolved(const MyVar& rec, int p) { return rec.PuzzleArr.done(static_cast<std::size_t>(p)); }
Flag marked(int j) { return {&MyVar::KNArr, j}; }
}  // namespace

// --- Arming panel ---

Clip* ArmingPanel::switchPart(int i) const { return part(("m" + std::to_string(i)).c_str()); }

void ArmingPanel::entry(Clip& self, int frame) {
    if (frame == 1) {
        self.stop();
        self.gotoAndStop(2);
        return;
    }
    if (frame != 2) return;
    self.stop();
    const bool rests = puzzleSolved(rec(), kNumberBox);
    for (int i = 1; i <= kParts; ++i) {
        Clip* m = switchPart(i);
        if (!m) continue;
        m->vars["num"] = i;
        if (rests) {
            m->gotoAndStop(1);
            disarm(m);
            continue;
        }
        m->gotoAndStop(marked(i).zero(rec()) ? 2 : 1);
        armClick(m, [this, i] { press(i); });
    }
}

void ArmingPanel::press(int n) {
    for (int j = 1; j <= kParts; ++j)
        if (j != n)
            if (Clip* other = switchPart(j)) other->gotoAndStop(marked(j).zero(rec()) ? 2 : 1);
    Clip* m = switchPart(n);
    if (!m) return;
    if (m->currentFrame() == 1) {
        marked(n).clear(rec());
        m->gotoAndStop(2);
    } else if (m->currentFrame() == 2) {
        m->gotoAndStop(3);
    }
    if (m->currentFrame() == 3) joined(n).clear(rec());
}

// --- The drawer beside the tool chest ---

void ChestDrawer::entry(Clip& self, int frame) {
    if (frame == 1) {
        self.stop();
        fixture::opened(kDrawerFront).clear(rec());
        if (fixture::opened(kDrawerOpened).zero(rec())) {
            self.gotoAndStop(kLastFrame);
            return;
        }
        armClick(part("mc1"), [this] {
            fixture::opened(kDrawerOpened).clear(rec());
            disarm(part("mc1"));
            if (Clip* c = clip()) c->gotoAndPlay(2);
        });
        return;
    }
    if (frame == 2) ads().DisabledFunc();
    if (frame == 7) ads().EnabledFunc();
    if (frame == kLastFrame) {
        self.stop();
        setId("Bcount2", kLeafTile);
        offer(part("pt2"), fixture::obj(kLeafTile), [this] { take(); });
    }
}

void ChestDrawer::take() {
    Clip* tile = part("pt2");
    if (!tile || !takePlain(*tile, kLeafTile)) return;
    if (puzzleSolved(rec(), kToolChest)) tell(fixture::InCloseUp, fixture::retire(kDrawerHotspot));
}

// --- The iron chest on the wall ---

void IronChestMirror::entry(Clip& self, int frame) {
    if (frame == 1) {
        self.stop();
        if (puzzleSolved(rec(), kIronChest)) self.gotoAndStop(kOpenFrame);
        return;
    }
    if (frame != kOpenFrame) return;
    self.stop();
    // Pictures of the chest's two objects, for as long as they lie in it.
    for (const Reward& r : puzzleRow(kIronChest).rewards)
        if (Clip* p = part(r.child)) p->visible = !r.taken().zero(rec());
}

void registerDialCompanions(Game& game) {
    game.scene.registerScript(ArmingPanel::kClass, [&game] { return std::make_unique<ArmingPanel>(game); });
    game.scene.registerScript(ChestDrawer::kClass, [&game] { return std::make_unique<ChestDrawer>(game); });
    game.scene.registerScript(IronChestMirror::kClass, [&game] { return std::make_unique<IronChestMirror>(game); });
}

}  // namespace kh::puzzle
