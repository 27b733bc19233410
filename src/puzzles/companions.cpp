/*
 * Reads the rules of three kinds of clip that accompany puzzles and runs those clips. Each read
 * function turns a class's rules into a row, and defineCompanionKinds ties the rows to the
 * scripts, checking that the puzzle each row names exists in the catalogue. At play time the
 * scripts act on frame entry and on clicks. Their lasting state is in the game record's flags, so
 * a clip shown again rebuilds its look from there.
 */
#include "puzzles/companions.h"

#include <string>

#include "puzzles/kinds.h"
#include "shell/game.h"
#include "shell/rule_reader.h"

namespace kh::puzzle {

namespace {
bool puzzleSolved(const GameRecord& rec, int p) { return rec.PuzzleArr.saysDone(static_cast<std::size_t>(p)); }
Flag marked(int j) { return {&GameRecord::KNArr, j}; }
Flag joined(int j) { return {&GameRecord::JoinArr, j}; }

// The puzzle a companion names, from the game's catalogue.
const PuzzleRow& namedPuzzle(const PuzzleCatalogue& puzzles, const ClipClass& cls, const char* key, int p) {
    // The catalogue's range error knows nothing of the content, so it is turned into a rule error
    // that names the class and the field.
    try {
        return puzzles.number(p);
    } catch (const std::out_of_range& e) {
        ruleError(cls, "\"" + std::string(key) + "\": " + e.what());
    }
}
}  // namespace

ArmingPanelRow readArmingPanel(const ClipClass& cls) {
    RuleReader r(cls);
    ArmingPanelRow row{r.positive("switches"), r.positive("arms")};
    for (int i = 1; i <= row.switches; ++i) r.needPart("switches", "m" + std::to_string(i));
    r.finish();
    return row;
}

DrawerRow readDrawer(const ClipClass& cls) {
    RuleReader r(cls);
    DrawerRow row;
    row.clueSeen = r.flag("clueSeen");
    row.opened = r.flag("opened");
    const auto blocked = r.numbers("inputBlocked");
    // The size is tested first, so the elements are read only when both exist. Equal frames are
    // accepted.
    if (blocked.size() != 2 || blocked[0] < 1 || blocked[0] > blocked[1])
        r.fail("inputBlocked", "needs [from, to], two frames");
    row.blockFrom = blocked[0];
    row.blockTo = blocked[1];
    row.openFrame = r.frame("openFrame");
    // Testing the upper end is enough, because from is already known to be no greater than to.
    if (row.blockTo > cls.frames) r.fail("inputBlocked", "frame " + std::to_string(row.blockTo) + " is not one of the class's");
    const RuleReader reward = r.object("reward");
    row.item = reward.item("object");
    row.child = reward.part("on");
    row.retireWhenTaken = r.positive("retireWhenTaken");
    row.ifSolved = r.positive("ifSolved");
    r.finish();
    return row;
}

MirrorRow readMirror(const ClipClass& cls) {
    RuleReader r(cls);
    MirrorRow row{r.positive("mirrors"), r.frame("openFrame")};
    r.finish();
    return row;
}

// --- Arming panel ---

Clip* ArmingPanel::switchPart(int i) const { return part(("m" + std::to_string(i)).c_str()); }

// Frame 1 only leads on to frame 2, where the switches are set up afresh from the record on each
// entry.
void ArmingPanel::entry(Clip& self, int frame) {
    if (frame == 1) {
        self.stop();
        self.gotoAndStop(2);
        return;
    }
    if (frame != 2) return;
    self.stop();
    const bool rests = puzzleSolved(rec(), row_.arms);
    for (int i = 1; i <= row_.switches; ++i) {
        Clip* m = switchPart(i);
        if (!m) continue;
        m->vars["num"] = i;
        if (rests) {
            m->gotoAndStop(1);
            disarm(m);
            continue;
        }
        // Only the mark is looked up here, so a switch that was also joined shows as marked again,
        // while its joined flag keeps its value.
        m->gotoAndStop(marked(i).isDone(rec()) ? 2 : 1);
        armClick(m, [this, i] { press(i); });
    }
}

void ArmingPanel::press(int n) {
    // The other switches fall back to their recorded look: one standing on frame 3 returns to 2,
    // and its joined flag is not touched.
    for (int j = 1; j <= row_.switches; ++j)
        if (j != n)
            if (Clip* other = switchPart(j)) other->gotoAndStop(marked(j).isDone(rec()) ? 2 : 1);
    Clip* m = switchPart(n);
    if (!m) return;
    // One click moves one step, hence the else. For switch 3, the first click clears marked(3) and
    // shows frame 2; the second shows frame 3, and the test below then clears joined(3). Further
    // clicks leave it on 3.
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
        // This comes before the test for an opened drawer, so the clue counts as seen on either
        // path.
        row_.clueSeen.clear(rec());
        if (row_.opened.isDone(rec())) {
            self.gotoAndStop(row_.openFrame);
            return;
        }
        armClick(part("mc1"), [this] {
            // The flag is cleared at the click, not when the slide ends, so a drawer left halfway
            // stands open at the next showing. Disarming the knob keeps a second click from
            // starting the slide over.
            row_.opened.clear(rec());
            disarm(part("mc1"));
            if (Clip* c = clip()) c->gotoAndPlay(2);
        });
        return;
    }
    // With [2, 7] the slide blocks input on entering frame 2 and allows it again on frame 7. A
    // drawer opened earlier jumps from frame 1 to openFrame and so passes neither.
    if (frame == row_.blockFrom) game().input.block();
    if (frame == row_.blockTo) game().input.allow();
    if (frame == row_.openFrame) {
        self.stop();
        setId("Bcount2", row_.item);
        offer(part(row_.child.c_str()), fixture::obj(row_.item), [this] { take(); });
    }
}

void ChestDrawer::take() {
    Clip* reward = part(row_.child.c_str());
    // Nothing is retired unless the object was really taken. If the lock is still unsolved at this
    // moment, the shared hotspot stays in play.
    if (!reward || !takePlain(*reward, row_.item)) return;
    if (puzzleSolved(rec(), row_.ifSolved)) tell(fixture::retire(row_.retireWhenTaken));
}

// --- A puzzle drawn elsewhere ---

void PuzzleMirror::entry(Clip& self, int frame) {
    self.stop();
    if (frame == 1) {
        if (puzzleSolved(rec(), row_.mirrors)) self.gotoAndStop(row_.openFrame);
        return;
    }
    if (frame != row_.openFrame) return;
    // Pictures of the puzzle's rewards, for as long as they lie in it.
    for (const Reward& r : puzzle_.rewards)
        if (Clip* p = part(r.child.c_str())) p->visible = !r.taken().isDone(rec());
}

void defineCompanionKinds(Game& game, std::shared_ptr<GameCatalogue> catalogueOnce) {
    game.defineRowBehaviour<ArmingPanel>(kArmingPanelKind, [catalogueOnce](const ClipClass& cls) {
        ArmingPanelRow row = readArmingPanel(cls);
        // Called only for its check: a number outside the catalogue stops the binding with a rule
        // error. The row itself is returned unchanged.
        namedPuzzle(*catalogueOnce->get(), cls, "arms", row.arms);
        return row;
    });
    game.defineRowBehaviour<ChestDrawer>(kDrawerKind, [catalogueOnce](const ClipClass& cls) {
        DrawerRow row = readDrawer(cls);
        namedPuzzle(*catalogueOnce->get(), cls, "ifSolved", row.ifSolved);
        return row;
    });
    game.behaviours.define(kPuzzleMirrorKind, [catalogueOnce](Game& g, const ClipClass& cls) -> ScriptFactory {
        auto catalogue = catalogueOnce->get();
        auto row = std::make_shared<const MirrorRow>(readMirror(cls));
        const PuzzleRow* puzzle = &namedPuzzle(*catalogue, cls, "mirrors", row->mirrors);
        // PuzzleMirror keeps references to its row and puzzle. The factory therefore holds the row
        // and the whole catalogue, as the puzzle pointer points into the catalogue's rows.
        return [&g, row, catalogue, puzzle] { return std::make_unique<PuzzleMirror>(g, *row, *puzzle); };
    });
}

}  // namespace kh::puzzle
