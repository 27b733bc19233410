// Reading one puzzle class's rules into its row: the facts every puzzle has,
// then those of its kind. Every fault names the file, the class and the field.
#include <algorithm>
#include <string>

#include "puzzles/catalogue.h"
#include "shell/behaviours.h"
#include "shell/rule_reader.h"

namespace kh::puzzle {

namespace {

bool placesPart(const ClipClass& cls, const std::string& name) {
    return std::any_of(cls.children.begin(), cls.children.end(), [&](const ChildDef& d) { return d.name == name; });
}

// word is given the three accepted texts; two are tested by name and the last return stands for
// "inside a close-up, opens its own close-up". A fourth placement would need its own test here, or
// it would end up in that return.
Placement placementOf(const RuleReader& r) {
    const std::string w = r.word("placement", {"close-up of its room view", "inside a close-up, opens its own close-up",
                                               "inside a close-up"});
    if (w == "close-up of its room view") return Placement::CloseUpOfItsView;
    if (w == "inside a close-up") return Placement::InsideCloseUp;
    return Placement::OpensOwnCloseUp;
}

// The field that is present decides the kind of step. The steps keep the order of the list, and
// applySolveSteps later carries them out in that order. For example, {"removeFrom": 4, "list": 2}
// becomes a RemoveFromList step with number 4, list 2 and no condition.
std::vector<SolveStep> stepsOf(const RuleReader& r) {
    std::vector<SolveStep> out;
    for (const RuleReader& j : r.objectsIfAny("onSolving")) {
        if (j.has("removeFrom")) {
            j.onlyThese({"removeFrom", "list", "ifSolved"});
            SolveStep s{SolveStep::RemoveFromList, j.positive("removeFrom")};
            s.list = j.positive("list");  // MArr<list>, the list of room view <list>
            // Left out, the condition is 0, which applySolveSteps takes as unconditional; ifTaken
            // below works the same way.
            s.ifPuzzleSolved = j.positive("ifSolved", 0);
            out.push_back(s);
        } else if (j.has("retire")) {
            j.onlyThese({"retire", "ifTaken"});
            SolveStep s{SolveStep::RetireOwn, j.positive("retire")};
            s.ifObjectTaken = j.positive("ifTaken", 0);
            out.push_back(s);
        } else if (j.has("spend")) {
            j.onlyThese({"spend"});
            out.push_back({SolveStep::SpendItem, j.positive("spend")});
        } else {
            j.fail("a step is {\"removeFrom\": k, \"list\": n}, {\"retire\": k} or {\"spend\": item}");
        }
    }
    return out;
}

// {"object": k, "on": child} or {"<counted>Unit": place, "on": child}: the
// name of the second field says what is handed out.
std::vector<Reward> rewardsOf(const RuleReader& r) {
    std::vector<Reward> out;
    for (const RuleReader& j : r.objects("rewards")) {
        Reward w;
        w.child = j.part("on");
        std::string unit;
        for (const std::string& k : j.keys())
            if (k != "on") unit = k;
        // "on" has been read above, so exactly two keys means "on" and one other, and unit is that
        // other. With more keys, unit would merely be the last one seen, which is why the count is
        // tested too.
        if (j.keys().size() != 2 || unit.empty())
            j.fail("a reward is {\"object\": k, \"on\": child} or {\"whiteUnit\": place, \"on\": child}");
        if (unit == "object") {
            w.item = j.item("object");
        } else {
            // The last four letters are cut off to get the kind: "whiteUnit" gives "white". The
            // length must exceed 4, so a bare "Unit" does not lead to a lookup of an empty name.
            const CountedKind* kind = unit.size() > 4 && unit.compare(unit.size() - 4, 4, "Unit") == 0
                                          ? countedItemCalled(unit.substr(0, unit.size() - 4))
                                          : nullptr;
            if (!kind)
                j.fail(unit, "\"" + unit + "\" is no reward (object, blackUnit, whiteUnit, silverUnit, screwUnit, cutUnit)");
            w.kind = Reward::Counted;
            // The item and the counter come from the kind; the rules give only the place, an index
            // into that kind's own list.
            w.item = kind->item;
            w.place = {kind->places, j.positive(unit)};
            w.counter = kind->counter;
        }
        out.push_back(w);
    }
    return out;
}

// The children d1, d2, ... the class places, in order of number.
std::vector<const ChildDef*> numberedChildren(const ClipClass& cls, const std::string& prefix) {
    std::vector<const ChildDef*> out;
    // Counting stops at the first missing number: with d1, d2 and d4 placed, the result is d1 and
    // d2. The pointers lead into cls.children, so they hold only while that list is left
    // unchanged.
    for (int i = 1;; ++i) {
        auto it = std::find_if(cls.children.begin(), cls.children.end(),
                               [&](const ChildDef& d) { return d.name == prefix + std::to_string(i); });
        if (it == cls.children.end()) return out;
        out.push_back(&*it);
    }
}

void readDials(const ContentLibrary& content, const RuleReader& r, PuzzleRow& row) {
    DialFacts& f = row.dial;
    if (!r.has("answer")) r.fail("answer", "missing");
    f.answer = r.numbers("answer");
    const auto dials = numberedChildren(r.cls(), "d");
    // The loop below uses one index for both lists, so their sizes must agree first. An answer of
    // [3, 5, 1] for a class with d1 and d2 is refused as 3 positions for 2 dials.
    if (dials.size() != f.answer.size())
        r.fail("answer", std::to_string(f.answer.size()) + " positions for " + std::to_string(dials.size()) +
                             " dials (d1 .. d" + std::to_string(dials.size()) + "): one position per dial");
    for (std::size_t i = 0; i < dials.size(); ++i) {
        const ClipClass* dial = content.find(dials[i]->className);
        if (!dial) r.fail("answer", "d" + std::to_string(i + 1) + " has no class in the content");
        // A dial has as many positions as its class has frames, counted from 1: with 6 frames, 1
        // to 6 are accepted, and 0 or 7 could never be matched.
        if (f.answer[i] < 1 || f.answer[i] > dial->frames)
            r.fail("answer", "position " + std::to_string(f.answer[i]) + " for d" + std::to_string(i + 1) + ", which has " +
                                 std::to_string(dial->frames) + " (class " + dial->name + ")");
    }
    row.inputs = static_cast<int>(f.answer.size());
    if (r.has("opening")) {
        const RuleReader opening = r.object("opening");
        f.inputBackOn = opening.positive("inputBackOn");
        // Needs solvedFrame and lastFrame in the row already, which readPuzzleRow sees to. With a
        // solved frame of 3 and a last frame of 20, the frames 4 to 20 are accepted.
        if (f.inputBackOn <= row.solvedFrame || f.inputBackOn > row.lastFrame)
            opening.fail("inputBackOn", "must be a frame after the solved frame, up to the last");
    }
    if (r.has("shutAgain")) f.lookIn = r.object("shutAgain").part("lookIn");
}

void readPressLock(const RuleReader& r, PuzzleRow& row) {
    PressFacts& f = row.press;
    f.buttons = r.positive("buttons");
    // Each button up to the given count must be placed by the class, so a count that is too high
    // shows up at reading and not in play.
    for (int i = 1; i <= f.buttons; ++i) r.needPart("buttons", "m" + std::to_string(i));
    if (!r.has("run")) r.fail("run", "missing");
    for (int b : r.numbers("run")) {
        if (b < 1 || b > f.buttons)
            r.fail("run", "button " + std::to_string(b) + " is not one of m1 .. m" + std::to_string(f.buttons));
        // The run is kept as joined names, the same form in which the lock collects its presses:
        // [4, 2, 3, 1] becomes "m4m2m3m1". The m before each number keeps runs apart, as buttons 1
        // and 2 give "m1m2" but button 12 gives "m12". A button may occur more than once.
        f.run += "m" + std::to_string(b);
    }
    if (f.run.empty()) r.fail("run", "must name at least one button");
    f.newAttemptOn = r.frame("newAttemptOn");
    f.springsBack = r.word("pressed", {"springs back", "stays down"}) == "springs back";
    f.opensByReward = r.yes("opensByReward");
    row.inputs = f.buttons;
}

// Works in two passes: the first reads the sockets and tiles, the second checks the swaps, which
// can only be done once the later tiles are known as well.
void readBoard(const ContentLibrary& content, const RuleReader& r, PuzzleRow& row) {
    BoardFacts& f = row.board;
    for (const RuleReader& j : r.objects("sockets")) {
        SocketRow s;
        s.picture = j.part("picture");
        s.takes = countedItemCalled(j.text("takes"));
        if (!s.takes) j.fail("takes", "must be a counted item: black, white, silver, screw or cut");
        s.place = {s.takes->places, j.positive("place")};
        f.sockets.push_back(s);
    }
    row.inputs = static_cast<int>(f.sockets.size());
    const std::vector<RuleReader> tiles = r.objects("tiles");
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const RuleReader& j = tiles[i];
        TileRow t{j.positive("tile"), {}, j.positive("start"), j.positive("goal", 0)};
        // The second pass finds a tile by its number minus 1, both in tiles and in f.tiles, so the
        // numbers must run 1, 2, 3 without gaps or repeats.
        if (t.number != static_cast<int>(i) + 1)
            j.fail("tile", "the tiles are given in order 1, 2, ...: this is tile " + std::to_string(i + 1));
        const ChildDef* tile = nullptr;
        for (const ChildDef& d : r.cls().children)
            if (d.name == "m" + std::to_string(t.number)) tile = &d;
        if (!tile) j.fail("tile", "the class places no tile m" + std::to_string(t.number));
        const ClipClass* look = content.find(tile->className);
        // A goal left out is 0 and passes this test. If the tile's class is not in the content,
        // the picture numbers go unchecked.
        if (look && (t.start > look->frames || t.goal > look->frames))
            j.fail("a tile shows pictures 1 to " + std::to_string(look->frames));
        if (!j.has("swapsWith")) j.fail("swapsWith", "missing: a list of tiles");
        t.neighbours = j.numbers("swapsWith");
        f.tiles.push_back(t);
    }
    for (const TileRow& t : f.tiles)
        for (int n : t.neighbours) {
            const RuleReader& j = tiles[static_cast<std::size_t>(t.number - 1)];
            // The range is tested before n - 1 is used as an index below.
            if (n < 1 || n > static_cast<int>(f.tiles.size()) || n == t.number)
                j.fail("swapsWith", "swaps with tile " + std::to_string(n) + ", which is not another tile");
            const auto& back = f.tiles[static_cast<std::size_t>(n - 1)].neighbours;
            // Swapping must be given from both sides: if tile 1 lists 2, tile 2 has to list 1.
            if (std::find(back.begin(), back.end(), t.number) == back.end())
                j.fail("swapsWith", "swaps with tile " + std::to_string(n) + ", which does not swap with it");
        }
}

// "tryOrder": ["black", "cut", ...]: the kinds a click on the board tests.
void readTryOrder(const RuleReader& r, PuzzleRow& row) {
    // Has to run after readBoard, which fills the sockets looked through here. Kinds are compared
    // by pointer, so both sides must come from countedItemCalled. Repeated words are kept as
    // given.
    for (const std::string& w : r.texts("tryOrder")) {
        const CountedKind* k = countedItemCalled(w);
        if (!k) r.fail("tryOrder", "\"" + w + "\" is not a counted item (black, white, silver, screw, cut)");
        const auto& s = row.board.sockets;
        if (std::none_of(s.begin(), s.end(), [k](const SocketRow& x) { return x.takes == k; }))
            r.fail("tryOrder", std::string(k->word) + " has no socket");
        row.board.tryOrder.push_back(k);
    }
}

}  // namespace

// Reads the common facts first and those of the kind after them, because readDials compares its
// opening frame with the solved and last frames. finish comes last, when the reader of the kind
// has taken its own fields.
PuzzleRow readPuzzleRow(const ContentLibrary& content, const ClipClass& cls) {
    PuzzleRow row;
    if (!puzzleKind(cls.behaviour, row.kind)) ruleError(cls, "not a puzzle kind");
    RuleReader r(content, cls);
    row.className = cls.name;
    row.source = cls.source;
    row.number = r.positive("puzzle");
    row.name = r.text("name");
    row.place = placementOf(r);
    if (r.has("needs")) row.needs = r.flags("needs");
    row.onSolving = stepsOf(r);
    row.rewards = rewardsOf(r);
    // 0 when left out, which takeReward reads as no hotspot to retire.
    row.ownHotspotOnTaking = r.positive("retireWhenTaken", 0);
    row.solvedFrame = r.frame("solvedFrame");
    row.lastFrame = r.frame("lastFrame");
    row.deadWithoutNeeds = r.yes("deadWithoutNeeds");
    // dead() asks for needs that do not hold; an empty list always holds, so the setting would
    // have no effect.
    if (row.deadWithoutNeeds && row.needs.empty()) r.fail("deadWithoutNeeds", "a lock without needs always works");
    // closedLook arms rc to open the puzzle. Only a puzzle placed plainly inside a close-up may do
    // without it.
    if (!placesPart(cls, "rc") && row.place != Placement::InsideCloseUp)
        r.fail("placement", "the closed look needs its click area rc");
    switch (row.kind) {
        case Kind::Dials:
        case Kind::Cells: readDials(content, r, row); break;
        case Kind::Sequence: readPressLock(r, row); break;
        case Kind::Sorting:
            readBoard(content, r, row);
            readTryOrder(r, row);
            break;
    }
    r.finish();
    return row;
}

}  // namespace kh::puzzle
