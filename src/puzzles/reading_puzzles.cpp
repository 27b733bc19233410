// Reading one puzzle class's rules into its row: the facts every puzzle has,
// then those of its kind. Every fault names the file, the class and the field.
#include <algorithm>
#include <string>

#include "puzzles/catalogue.h"
#include "puzzles/reading_rules.h"
#include "shell/behaviours.h"

namespace kh::puzzle {

namespace {

using nlohmann::json;

Placement placementOf(const Rules& r) {
    const std::string w = r.word("placement", {"close-up of its room view", "inside a close-up, opens its own close-up",
                                               "inside a close-up"});
    if (w == "close-up of its room view") return Placement::CloseUpOfItsView;
    if (w == "inside a close-up") return Placement::InsideCloseUp;
    return Placement::OpensOwnCloseUp;
}

std::vector<SolveStep> stepsOf(const Rules& r) {
    std::vector<SolveStep> out;
    std::size_t i = 0;
    for (const json* j : r.objects("onSolving", false)) {
        const std::string where = "onSolving " + std::to_string(++i);
        if (j->contains("removeFrom")) {
            r.onlyKeys(*j, where, {"removeFrom", "list", "ifSolved"});
            SolveStep s{SolveStep::RemoveFromList, r.numberIn(*j, "removeFrom", where)};
            s.list = r.numberIn(*j, "list", where);  // MArr<list>, the list of room view <list>
            if (j->contains("ifSolved")) s.ifPuzzleSolved = r.numberIn(*j, "ifSolved", where);
            out.push_back(s);
        } else if (j->contains("retire")) {
            r.onlyKeys(*j, where, {"retire", "ifTaken"});
            SolveStep s{SolveStep::RetireOwn, r.numberIn(*j, "retire", where)};
            if (j->contains("ifTaken")) s.ifObjectTaken = r.numberIn(*j, "ifTaken", where);
            out.push_back(s);
        } else if (j->contains("spend")) {
            r.onlyKeys(*j, where, {"spend"});
            out.push_back({SolveStep::SpendItem, r.numberIn(*j, "spend", where)});
        } else {
            r.fail(where, "a step is {\"removeFrom\": k, \"list\": n}, {\"retire\": k} or {\"spend\": item}");
        }
    }
    return out;
}

std::vector<Reward> rewardsOf(const Rules& r) {
    std::vector<Reward> out;
    std::size_t i = 0;
    for (const json* j : r.objects("rewards", true)) {
        const std::string where = "rewards " + std::to_string(++i);
        Reward w;
        w.child = r.textIn(*j, "on", where);
        if (!r.placesChild(w.child)) r.fail(where, "the class places no child \"" + w.child + "\" to hand it out on");
        std::string unit;
        for (auto& [k, v] : j->items())
            if (k != "on") unit = k;
        if (j->size() != 2 || unit.empty())
            r.fail(where, "a reward is {\"object\": k, \"on\": child} or {\"whiteUnit\": place, \"on\": child}");
        if (unit == "object") {
            w.item = r.numberIn(*j, "object", where);
        } else {
            const CountedKind* kind = unit.size() > 4 && unit.compare(unit.size() - 4, 4, "Unit") == 0
                                          ? countedItemCalled(unit.substr(0, unit.size() - 4))
                                          : nullptr;
            if (!kind) r.fail(where, "\"" + unit + "\" is no reward (object, blackUnit, whiteUnit, silverUnit, screwUnit, cutUnit)");
            w.kind = Reward::Counted;
            w.item = kind->item;
            w.place = {kind->places, r.numberIn(*j, unit, where)};
            w.counter = kind->counter;
        }
        out.push_back(w);
    }
    if (out.empty()) r.fail("rewards", "a puzzle hands out at least one thing");
    return out;
}

// The children d1, d2, ... the class places, in order of number.
std::vector<const ChildDef*> numberedChildren(const ClipClass& cls, const std::string& prefix) {
    std::vector<const ChildDef*> out;
    for (int i = 1;; ++i) {
        auto it = std::find_if(cls.children.begin(), cls.children.end(),
                               [&](const ChildDef& d) { return d.name == prefix + std::to_string(i); });
        if (it == cls.children.end()) return out;
        out.push_back(&*it);
    }
}

void readDials(const ContentLibrary& content, const Rules& r, PuzzleRow& row) {
    DialFacts& f = row.dial;
    f.answer = r.numbers("answer");
    const auto dials = numberedChildren(r.cls(), "d");
    if (dials.size() != f.answer.size())
        r.fail("answer", std::to_string(f.answer.size()) + " positions for " + std::to_string(dials.size()) +
                             " dials (d1 .. d" + std::to_string(dials.size()) + "): one position per dial");
    for (std::size_t i = 0; i < dials.size(); ++i) {
        const ClipClass* dial = content.find(dials[i]->className);
        if (!dial) r.fail("answer", "d" + std::to_string(i + 1) + " has no class in the content");
        if (f.answer[i] > dial->frames)
            r.fail("answer", "position " + std::to_string(f.answer[i]) + " for d" + std::to_string(i + 1) + ", which has " +
                                 std::to_string(dial->frames) + " (class " + dial->name + ")");
    }
    row.inputs = static_cast<int>(f.answer.size());
    if (const json* opening = r.object("opening")) {
        r.onlyKeys(*opening, "opening", {"inputBackOn"});
        f.inputBackOn = r.numberIn(*opening, "inputBackOn", "opening");
        if (f.inputBackOn <= row.solvedFrame || f.inputBackOn > row.lastFrame)
            r.fail("opening", "inputBackOn must be a frame after the solved frame, up to the last");
    }
    if (const json* shut = r.object("shutAgain")) {
        r.onlyKeys(*shut, "shutAgain", {"lookIn"});
        f.lookIn = r.textIn(*shut, "lookIn", "shutAgain");
        if (!r.placesChild(f.lookIn)) r.fail("shutAgain", "the class places no child \"" + f.lookIn + "\"");
    }
}

void readPressLock(const Rules& r, PuzzleRow& row) {
    PressFacts& f = row.press;
    f.buttons = r.number("buttons");
    for (int i = 1; i <= f.buttons; ++i)
        if (!r.placesChild("m" + std::to_string(i)))
            r.fail("buttons", "the class places no button m" + std::to_string(i));
    for (int b : r.numbers("run")) {
        if (b > f.buttons) r.fail("run", "button " + std::to_string(b) + " is not one of m1 .. m" + std::to_string(f.buttons));
        f.run += "m" + std::to_string(b);
    }
    f.newAttemptOn = r.frame("newAttemptOn");
    f.springsBack = r.word("pressed", {"springs back", "stays down"}) == "springs back";
    f.opensByReward = r.yes("opensByReward");
    row.inputs = f.buttons;
}

void readBoard(const ContentLibrary& content, const Rules& r, PuzzleRow& row) {
    BoardFacts& f = row.board;
    std::size_t i = 0;
    for (const json* j : r.objects("sockets", true)) {
        const std::string where = "sockets " + std::to_string(++i);
        r.onlyKeys(*j, where, {"picture", "takes", "place"});
        SocketRow s;
        s.picture = r.textIn(*j, "picture", where);
        if (!r.placesChild(s.picture)) r.fail(where, "the class places no picture \"" + s.picture + "\"");
        s.takes = countedItemCalled(r.textIn(*j, "takes", where));
        if (!s.takes) r.fail(where, "\"takes\" must be a counted item: black, white, silver, screw or cut");
        s.place = {s.takes->places, r.numberIn(*j, "place", where)};
        f.sockets.push_back(s);
    }
    row.inputs = static_cast<int>(f.sockets.size());
    i = 0;
    for (const json* j : r.objects("tiles", true)) {
        const std::string where = "tiles " + std::to_string(++i);
        r.onlyKeys(*j, where, {"tile", "swapsWith", "start", "goal"});
        TileRow t{r.numberIn(*j, "tile", where), {}, r.numberIn(*j, "start", where), 0};
        if (t.number != static_cast<int>(i)) r.fail(where, "the tiles are given in order 1, 2, ...: this is tile " + std::to_string(i));
        const ChildDef* tile = nullptr;
        for (const ChildDef& d : r.cls().children)
            if (d.name == "m" + std::to_string(t.number)) tile = &d;
        if (!tile) r.fail(where, "the class places no tile m" + std::to_string(t.number));
        const ClipClass* look = content.find(tile->className);
        if (j->contains("goal")) t.goal = r.numberIn(*j, "goal", where);
        if (look && (t.start > look->frames || t.goal > look->frames))
            r.fail(where, "a tile shows pictures 1 to " + std::to_string(look->frames));
        if (!j->contains("swapsWith") || !(*j)["swapsWith"].is_array()) r.fail(where, "needs \"swapsWith\", a list of tiles");
        for (const auto& n : (*j)["swapsWith"]) {
            if (!n.is_number_integer()) r.fail(where, "\"swapsWith\" lists tile numbers");
            t.neighbours.push_back(n.get<int>());
        }
        f.tiles.push_back(t);
    }
    for (const TileRow& t : f.tiles)
        for (int n : t.neighbours) {
            if (n < 1 || n > static_cast<int>(f.tiles.size()) || n == t.number)
                r.fail("tiles " + std::to_string(t.number), "swaps with tile " + std::to_string(n) + ", which is not another tile");
            const auto& back = f.tiles[static_cast<std::size_t>(n - 1)].neighbours;
            if (std::find(back.begin(), back.end(), t.number) == back.end())
                r.fail("tiles " + std::to_string(t.number),
                       "swaps with tile " + std::to_string(n) + ", which does not swap with it");
        }
}

// "tryOrder": ["black", "cut", ...]: the kinds a click on the board tests.
void readTryOrder(const Rules& r, PuzzleRow& row) {
    const json* order = r.raw("tryOrder");
    if (!order || !order->is_array() || order->empty())
        r.fail("tryOrder", "needs a list of the counted stones the board takes, in the order a click tries them");
    for (const auto& w : *order) {
        const CountedKind* k = w.is_string() ? countedItemCalled(w.get<std::string>()) : nullptr;
        if (!k) r.fail("tryOrder", w.dump() + " is not a counted item (black, white, silver, screw, cut)");
        const auto& s = row.board.sockets;
        if (std::none_of(s.begin(), s.end(), [k](const SocketRow& x) { return x.takes == k; }))
            r.fail("tryOrder", std::string(k->word) + " has no socket");
        row.board.tryOrder.push_back(k);
    }
}

}  // namespace

PuzzleRow readPuzzleRow(const ContentLibrary& content, const ClipClass& cls) {
    PuzzleRow row;
    if (!puzzleKind(cls.behaviour, row.kind)) ruleError(cls, "not a puzzle kind");
    Rules r(cls);
    row.className = cls.name;
    row.source = cls.source;
    row.number = r.number("puzzle");
    row.name = r.text("name");
    row.place = placementOf(r);
    row.needs = r.flags("needs");
    row.onSolving = stepsOf(r);
    row.rewards = rewardsOf(r);
    row.ownHotspotOnTaking = r.number("retireWhenTaken", 1, 0);
    row.solvedFrame = r.frame("solvedFrame");
    row.lastFrame = r.frame("lastFrame");
    row.deadWithoutNeeds = r.yes("deadWithoutNeeds");
    if (row.deadWithoutNeeds && row.needs.empty()) r.fail("deadWithoutNeeds", "a lock without needs always works");
    if (!r.placesChild("rc") && row.place != Placement::InsideCloseUp)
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
