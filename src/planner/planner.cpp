/*
 * Picks the next step to play from a game record, the present wall and the close-ups that are
 * open, and can tell why a game can no longer be finished. For a choice, next keeps the steps that
 * available lets through, prices each with the way route finds, and looks ahead over the other
 * walls when there is nothing to do on this one. For a loss, unmetNeed starts at an ending step
 * and why follows its needs backwards. puzzleServed goes the other way, from a step to those that
 * use its results. All of them read the record without changing it, and share the map and step
 * list built once by the constructor.
 */
#include "planner/planner.h"

#include <algorithm>
#include <deque>
#include <map>

namespace kh::planner {
namespace {

constexpr const char* kArrows[] = {"Right_btn", "Left_btn", "Down_btn"};
// Stands for "no way". It exceeds any real tour, and the sum of two such values still fits in an
// int.
constexpr int kFar = 1 << 20;

// The wall whose arrows are shown: a wall without an entry of its own keeps
// those of the wall before (the hearth nook keeps the fireplace's).
struct Node {
    std::string wall, arrowsOf;
    // Both fields count: the same wall reached with different arrows showing is a different place,
    // because the ways on from it differ.
    bool operator<(const Node& o) const { return std::tie(wall, arrowsOf) < std::tie(o.wall, o.arrowsOf); }
};

}  // namespace

// readSteps uses map_, so map_ must be declared before steps_ in the class, as members are built
// in that order.
Planner::Planner(const ContentLibrary& content) : map_(content), steps_(readSteps(content, map_)) {
    for (const WallRow& w : map_.walls().walls())
        if (w.startWall) front_ = arrowsFrom(w.label);
}

// The list serves as result and as queue: walls found are appended and visited later by the same
// loop, which therefore goes by index, since push_back may move the elements. The starting wall is
// included, and passages are not followed.
std::vector<std::string> Planner::arrowsFrom(const std::string& wall) const {
    std::vector<std::string> seen{wall};
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (const WallRow& w : map_.walls().walls())
            if (w.label == seen[i])
                for (const auto* to : {&w.right, &w.left, &w.down})
                    if (*to && std::find(seen.begin(), seen.end(), **to) == seen.end()) seen.push_back(**to);
    return seen;
}

// True when the record still lists every hotspot on the way. Lists are numbered from 1, so list 3
// is MArr[2]; a number out of range counts as out of play. A spot without openings is in play in
// any record.
bool Planner::inPlay(const Spot& spot, const GameRecord& rec) const {
    for (const Opening& o : spot.openings) {
        if (o.list < 1 || static_cast<std::size_t>(o.list) > rec.MArr.size()) return false;
        if (!rec.MArr[static_cast<std::size_t>(o.list - 1)].containsFrom1(o.hotspot)) return false;
    }
    return true;
}

// Gives the close-ups that must be open to act on the spot, outermost first, or nothing if it
// can't be reached. An empty list is a success: the spot stands openly on its wall.
std::optional<std::vector<Opening>> Planner::wayIn(const Spot& spot, const GameRecord& rec,
                                                   const std::vector<Opening>& open) const {
    // Compares only the first `upTo` entries, so further close-ups opened on top do not matter.
    // This keeps a spot reachable when its hotspot has left the record while the player is still
    // inside.
    auto sameAsOpen = [&](std::size_t upTo) {
        if (open.size() < upTo) return false;
        for (std::size_t i = 0; i < upTo; ++i)
            if (open[i].view != spot.openings[i].view || open[i].hotspot != spot.openings[i].hotspot) return false;
        return true;
    };
    if (inPlay(spot, rec) || sameAsOpen(spot.openings.size())) return spot.openings;
    // A clip that is itself a close-up can also be used from the view it lies on, so the way is
    // tried again without its last opening: for hotspots 2 then 4, opening 2 is enough.
    if (spot.closeUpOf && !spot.openings.empty()) {
        Spot onView = spot;
        onView.openings.pop_back();
        if (inPlay(onView, rec) || sameAsOpen(onView.openings.size())) return onView.openings;
    }
    return std::nullopt;
}

// A step qualifies when it is not done, all its needs are met and its place can be reached. For a
// step on an inspection page, holding the item is all that reaching it takes. Distance is left to
// next, so an available step may still stand on a wall without a route.
bool Planner::available(const Step& s, const GameRecord& rec, const std::vector<Opening>& open) const {
    if (s.done && s.done(rec)) return false;
    for (const Need& n : s.needs)
        if (!n.met(rec)) return false;
    if (s.spot->pageItem) return holds(rec, s.spot->pageItem);
    return wayIn(*s.spot, rec, open).has_value();
}

// Breadth-first search in which each move counts one, so the first arrival is a shortest way. An
// empty list means already there, and nullopt means that no way exists with this record.
std::optional<std::vector<Move>> Planner::route(const GameRecord& rec, const std::string& from, const std::string& to) const {
    if (from == to) return std::vector<Move>{};
    auto rowOf = [&](const std::string& label) -> const WallRow* {
        for (const WallRow& w : map_.walls().walls())
            if (w.label == label) return &w;
        return nullptr;
    };
    // Serves both as the set of places seen and as the links back along the way; the start points
    // to itself.
    std::map<Node, std::pair<Node, Move>> cameFrom;
    const Node start{from, rowOf(from) ? from : from};
    std::deque<Node> queue{start};
    cameFrom[start] = {start, {}};
    while (!queue.empty()) {
        const Node n = queue.front();
        queue.pop_front();
        std::vector<Move> moves;
        if (const WallRow* arrows = rowOf(n.arrowsOf)) {
            const std::optional<std::string>* targets[] = {&arrows->right, &arrows->left, &arrows->down};
            for (int i = 0; i < 3; ++i)
                if (*targets[i]) moves.push_back({kArrows[i], true, **targets[i]});
        }
        // A passage can be used only when its lock is done in HitArr and its place is out of play;
        // with either condition missing it gives no move.
        for (const Passage& p : steps_.passages)
            if (p.from == n.wall && rec.HitArr.isDone(static_cast<std::size_t>(p.lockItem)) &&
                !inPlay(*p.spot, rec))
                moves.push_back({p.target, false, p.to});
        for (const Move& m : moves) {
            // A wall without a row carries the arrows of the wall before it along, so the search
            // can leave it again.
            const Node next{m.to, rowOf(m.to) ? m.to : n.arrowsOf};
            if (cameFrom.count(next)) continue;
            cameFrom[next] = {n, m};
            if (next.wall == to) {
                std::vector<Move> path;
                // Follows the links back to the start, putting each move in front so that the path
                // reads forwards. Both fields are compared, because the way may pass the starting
                // wall with other arrows showing.
                for (Node at = next; !(at.wall == start.wall && at.arrowsOf == start.arrowsOf);) {
                    const auto& [prev, move] = cameFrom.at(at);
                    path.insert(path.begin(), move);
                    at = prev;
                }
                return path;
            }
            queue.push_back(next);
        }
    }
    return std::nullopt;
}

// Returns nothing when no step is available or none of their walls can be reached.
std::optional<Choice> Planner::next(const GameRecord& rec, const std::string& wall, const std::vector<Opening>& open) const {
    std::optional<Choice> best;
    std::vector<Choice> elsewhere;
    // One search per wall is enough, as all routes start from the same place; a failed search is
    // kept too.
    std::map<std::string, std::optional<std::vector<Move>>> routes;
    // An item placed where other items still to be found go as well waits
    // for them: the place is then opened once, not once for each. Only when
    // nothing else can be done is it placed early.
    std::vector<const Step*> ready, waiting;
    for (const Step& s : steps_.steps)
        if (available(s, rec, open)) (waitsForOthers(s, rec) ? waiting : ready).push_back(&s);
    for (const std::vector<const Step*>* candidates : {&ready, &waiting})
    for (const Step* sp : *candidates) {
        // Waiting steps get a turn only if no ready step could be reached. The test is repeated
        // before each one, so the first reachable waiting step is taken and ends the search.
        if (best && candidates == &waiting) break;
        const Step& s = *sp;
        // The cost counts taps, starting with the step's own acts. A page step keeps an empty
        // route and so counts as being here.
        Choice c{&s, {}, {}, static_cast<int>(s.acts.size())};
        if (!s.spot->pageItem) {
            // Can be dereferenced because available has already found a way in with the same
            // record and the same open close-ups.
            c.openings = *wayIn(*s.spot, rec, open);
            if (!routes.count(s.spot->wall)) routes[s.spot->wall] = route(rec, wall, s.spot->wall);
            const auto& r = routes[s.spot->wall];
            if (!r) continue;
            c.route = *r;
            // Close-ups shared with what is open stay open; the rest are closed and opened.
            std::size_t shared = 0;
            // Sharing is possible only when staying on this wall. With A and B open and A and C
            // wanted, one is shared, one is closed and one is opened, which adds 2.
            if (r->empty())
                while (shared < open.size() && shared < c.openings.size() && open[shared].view == c.openings[shared].view &&
                       open[shared].hotspot == c.openings[shared].hotspot)
                    ++shared;
            // The wall's back button closes them all in one tap.
            const int closing = shared == 0 ? (open.empty() ? 0 : 1) : static_cast<int>(open.size() - shared);
            // For example, 3 acts, 2 moves, one tap to close what is open and one close-up to open
            // cost 7.
            c.cost += static_cast<int>(r->size()) + closing + static_cast<int>(c.openings.size() - shared);
        }
        // Everything that can be done on this wall (or on a page) comes
        // before any other wall: leaving and coming back costs the way twice.
        const bool here = c.route.empty(), bestHere = best && best->route.empty();
        // Place goes before cost: a step here costing 9 beats one elsewhere costing 3. Between
        // equals the earlier step in the list stays, as the comparison is strict.
        if (!best || (here && !bestHere) || (here == bestHere && c.cost < best->cost)) best = c;
        if (!c.route.empty()) elsewhere.push_back(c);
    }
    if (!best || best->route.empty()) return best;
    // Nothing to do here: of the walls where something can be done, go to
    // the first of the shortest tour through them all, so that the way does
    // not swing back and forth as new steps come within reach.
    std::vector<std::string> walls;
    // Each wall is entered once, however many steps wait there; its index here is its bit in the
    // sets below.
    for (const Choice& c : elsewhere)
        if (std::find(walls.begin(), walls.end(), c.step->spot->wall) == walls.end()) walls.push_back(c.step->spot->wall);
    const std::size_t k = walls.size();
    // With a single wall there is no order to choose. The tables double with each wall, and 12
    // walls already make 4096 sets of 12 entries each; beyond that the cheapest step decides.
    if (k < 2 || k > 12) return best;
    // Each direction is searched separately, as the way back need not be as long as the way there,
    // or exist at all.
    std::vector<std::vector<int>> d(k, std::vector<int>(k, kFar));
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b)
            if (a != b)
                if (auto r = route(rec, walls[a], walls[b])) d[a][b] = static_cast<int>(r->size());
    std::vector<int> fromHere(k);
    // Every wall in this list came from a choice whose route was found, so the entry is present.
    for (std::size_t a = 0; a < k; ++a) fromHere[a] = static_cast<int>(routes[walls[a]]->size());
    // tour[set][last]: the shortest way from here through the set, ending at last.
    const std::size_t sets = std::size_t{1} << k;
    std::vector<std::vector<int>> tour(sets, std::vector<int>(k, kFar));
    // Remembers which wall a tour began with, since that is all the caller needs from it.
    std::vector<std::vector<int>> firstOf(sets, std::vector<int>(k, -1));
    for (std::size_t a = 0; a < k; ++a) tour[std::size_t{1} << a][a] = fromHere[a], firstOf[std::size_t{1} << a][a] = static_cast<int>(a);
    // Adding a wall always gives a larger number, so going upwards means that a set is final
    // before it is extended.
    for (std::size_t set = 1; set < sets; ++set)
        for (std::size_t last = 0; last < k; ++last) {
            if (!(set & (std::size_t{1} << last)) || tour[set][last] >= kFar) continue;
            for (std::size_t next = 0; next < k; ++next) {
                if (set & (std::size_t{1} << next)) continue;
                const std::size_t grown = set | (std::size_t{1} << next);
                const int cost = tour[set][last] + d[last][next];
                // The first wall is handed on unchanged as the tour grows. Say A is 1 away and B
                // 2, with 3 moves from A to B but 1 from B to A: starting with A takes 4 and
                // starting with B takes 3, so B wins although A is nearer.
                if (cost < tour[grown][next]) tour[grown][next] = cost, firstOf[grown][next] = firstOf[set][last];
            }
        }
    // Only the set holding every wall counts, with any of them as the last. If no tour joins them
    // all, `first` stays -1 and the cheapest step is used instead.
    int bestTour = kFar, first = -1;
    for (std::size_t last = 0; last < k; ++last)
        if (tour[sets - 1][last] < bestTour) bestTour = tour[sets - 1][last], first = firstOf[sets - 1][last];
    if (first < 0) return best;
    // The tour settles only the wall; among the steps on it the cheapest is taken.
    std::optional<Choice> there;
    for (const Choice& c : elsewhere)
        if (c.step->spot->wall == walls[static_cast<std::size_t>(first)] && (!there || c.cost < there->cost)) there = c;
    return there ? there : best;
}

// True for a step that needs an item and gives none, while another unfinished step on the very
// same spot lacks an item that is not held. With two items to be placed in one spot and only the
// first in hand, the first waits; once both are held, neither does.
bool Planner::waitsForOthers(const Step& s, const GameRecord& rec) const {
    if (!s.gives.empty() || std::none_of(s.needs.begin(), s.needs.end(), [](const Need& n) { return n.item > 0; })) return false;
    for (const Step& other : steps_.steps) {
        if (&other == &s || other.spot != s.spot || (other.done && other.done(rec))) continue;
        for (const Need& n : other.needs)
            if (n.item > 0 && !holds(rec, n.item)) return true;
    }
    return false;
}

// Searches backwards through what the step depends on and returns the first loss found as a
// sentence, or an empty string if there is none. `seen` is shared by the whole search, so steps
// that depend on each other in a circle end it instead of repeating.
std::string Planner::why(const Step& s, const GameRecord& rec, std::vector<bool>& seen, int depth) const {
    // The index comes from the address, so `s` must be an element of steps_.steps and not a copy.
    const auto index = static_cast<std::size_t>(&s - steps_.steps.data());
    if (seen[index] || depth > 64) return "";
    seen[index] = true;
    // Passes no open close-ups, so the place is judged by the record alone, whatever the player
    // has open.
    if (!s.spot->pageItem && !wayIn(*s.spot, rec, {})) {
        // A hotspot out of play that a step still to come puts in play is no loss.
        for (const Opening& o : s.spot->openings) {
            if (o.list < 1 || static_cast<std::size_t>(o.list) > rec.MArr.size() ||
                rec.MArr[static_cast<std::size_t>(o.list - 1)].containsFrom1(o.hotspot))
                continue;
            const Step* opener = nullptr;
            for (const Step& g : steps_.steps)
                if (g.putsInPlay.list == o.list && g.putsInPlay.hotspot == o.hotspot && !(g.done && g.done(rec))) opener = &g;
            // No unfinished step puts the hotspot back, so the place is lost for good; otherwise
            // the question passes to the step that does.
            if (!opener) return "the place of the step \"" + s.what + "\" (" + s.spot->path + ") is out of play";
            if (std::string w = why(*opener, rec, seen, depth + 1); !w.empty()) return w;
        }
    }
    for (const Need& n : s.needs) {
        if (n.met(rec)) continue;
        if (n.item) {
            // Stays false when every step that gives the item is already done, which means that it
            // was given and is gone.
            bool anyGiver = false;
            for (const Step& g : steps_.steps) {
                bool gives = false;
                for (int i : g.gives) gives = gives || i == n.item;
                if (!gives || (g.done && g.done(rec))) continue;
                anyGiver = true;
                if (std::string w = why(g, rec, seen, depth + 1); !w.empty()) return w;
            }
            if (!anyGiver)
                return "item " + std::to_string(n.item) + " is needed to " + s.what + " (" + s.spot->path +
                       ") but it is gone and nothing gives it again";
            continue;
        }
        // A need may name its step directly by index; failing that, the step that sets the needed
        // flag is looked for.
        const Step* before = n.step >= 0 ? &steps_.steps[static_cast<std::size_t>(n.step)] : nullptr;
        if (!before && !n.flag.none())
            for (const Step& g : steps_.steps)
                if (g.doneFlag.list == n.flag.list && g.doneFlag.index == n.flag.index) before = &g;
        if (before) {
            if (std::string w = why(*before, rec, seen, depth + 1); !w.empty()) return w;
            continue;
        }
        // Reached when the need is no item and no step can be tied to it, so nothing is left to
        // follow.
        return n.says + " is needed to " + s.what + " and nothing in the house gives it";
    }
    // A page can be opened only while its item is held, so the item is traced like a need, though
    // the step does not list it as one.
    if (s.spot->pageItem && !holds(rec, s.spot->pageItem)) {
        bool anyGiver = false;
        for (const Step& g : steps_.steps) {
            for (int i : g.gives) {
                if (i != s.spot->pageItem || (g.done && g.done(rec))) continue;
                anyGiver = true;
                if (std::string w = why(g, rec, seen, depth + 1); !w.empty()) return w;
            }
        }
        if (!anyGiver)
            return "item " + std::to_string(s.spot->pageItem) + " is needed to " + s.what + " on its page but it is gone";
    }
    return "";
}

// Examines only the first unfinished step that ends the game. An empty answer means that no loss
// was found on its way, or that no such step is left.
std::string Planner::unmetNeed(const GameRecord& rec) const {
    std::vector<bool> seen(steps_.steps.size(), false);
    for (const Step& s : steps_.steps) {
        if (!s.ends || (s.done && s.done(rec))) continue;
        return why(s, rec, seen, 0);
    }
    return "";
}

// Returns the step's own puzzle, or else that of the nearest step that makes use of what this one
// brings about; 0 if the search meets none. No record is consulted, so the answer is the same at
// every stage of a game.
int Planner::puzzleServed(const Step& s) const {
    if (s.puzzle) return s.puzzle;
    // Breadth first over "who needs what this step gives or shows".
    std::vector<bool> seen(steps_.steps.size(), false);
    std::deque<const Step*> queue{&s};
    while (!queue.empty()) {
        const Step* at = queue.front();
        queue.pop_front();
        const auto index = static_cast<std::size_t>(at - steps_.steps.data());
        // Steps are marked when taken out, not when put in, so one may be queued several times and
        // is dropped here.
        if (seen[index]) continue;
        seen[index] = true;
        if (at->puzzle) return at->puzzle;
        // A passage's lock opens the walls behind it: their steps use it.
        for (const Passage& pass : steps_.passages)
            if (at->doneFlag.list == &GameRecord::HitArr && at->doneFlag.index == pass.lockItem) {
                const auto behind = arrowsFrom(pass.to);
                // Walls that the arrows also reach from the start are left out, since their steps
                // do not depend on this lock.
                for (const Step& user : steps_.steps)
                    if (std::find(behind.begin(), behind.end(), user.spot->wall) != behind.end() &&
                        std::find(front_.begin(), front_.end(), user.spot->wall) == front_.end())
                        queue.push_back(&user);
            }
        for (const Step& user : steps_.steps) {
            // What stands in a close-up the step puts in play uses it.
            if (at->putsInPlay.list)
                for (const Opening& o : user.spot->openings)
                    if (o.list == at->putsInPlay.list && o.hotspot == at->putsInPlay.hotspot) queue.push_back(&user);
            // Holding the item is what opens its inspection page, so the steps on that page count
            // as users of it.
            for (int g : at->gives)
                if (user.spot->pageItem == g) queue.push_back(&user);
            // Using an item up counts as well, even where the step does not name it among its
            // needs.
            for (int spent : user.spends)
                for (int g : at->gives)
                    if (spent == g) queue.push_back(&user);
            // A need ties two steps together in three ways: by the step's index, by an item given,
            // or by the flag that the step sets.
            for (const Need& n : user.needs) {
                bool uses = n.step == static_cast<int>(index);
                for (int g : at->gives) uses = uses || n.item == g;
                if (!at->doneFlag.none() && n.flag.list == at->doneFlag.list && n.flag.index == at->doneFlag.index) uses = true;
                if (uses) queue.push_back(&user);
            }
        }
    }
    return 0;
}

}  // namespace kh::planner
