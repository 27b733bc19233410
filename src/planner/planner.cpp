#include "planner/planner.h"

#include <deque>
#include <map>

namespace kh::planner {
namespace {

constexpr const char* kArrows[] = {"Right_btn", "Left_btn", "Down_btn"};

// The wall whose arrows are shown: a wall without an entry of its own keeps
// those of the wall before (the hearth nook keeps the fireplace's).
struct Node {
    std::string wall, arrowsOf;
    bool operator<(const Node& o) const { return std::tie(wall, arrowsOf) < std::tie(o.wall, o.arrowsOf); }
};

}  // namespace

Planner::Planner(const ContentLibrary& content) : map_(content), steps_(readSteps(content, map_)) {}

bool Planner::inPlay(const Spot& spot, const GameRecord& rec) const {
    for (const Opening& o : spot.openings) {
        if (o.list < 1 || static_cast<std::size_t>(o.list) > rec.MArr.size()) return false;
        if (!rec.MArr[static_cast<std::size_t>(o.list - 1)].containsFrom1(o.hotspot)) return false;
    }
    return true;
}

std::optional<std::vector<Opening>> Planner::wayIn(const Spot& spot, const GameRecord& rec,
                                                   const std::vector<Opening>& open) const {
    auto sameAsOpen = [&](std::size_t upTo) {
        if (open.size() < upTo) return false;
        for (std::size_t i = 0; i < upTo; ++i)
            if (open[i].view != spot.openings[i].view || open[i].hotspot != spot.openings[i].hotspot) return false;
        return true;
    };
    if (inPlay(spot, rec) || sameAsOpen(spot.openings.size())) return spot.openings;
    if (spot.closeUpOf && !spot.openings.empty()) {
        Spot onView = spot;
        onView.openings.pop_back();
        if (inPlay(onView, rec) || sameAsOpen(onView.openings.size())) return onView.openings;
    }
    return std::nullopt;
}

bool Planner::available(const Step& s, const GameRecord& rec, const std::vector<Opening>& open) const {
    if (s.done && s.done(rec)) return false;
    for (const Need& n : s.needs)
        if (!n.met(rec)) return false;
    if (s.spot->pageItem) return holds(rec, s.spot->pageItem);
    return wayIn(*s.spot, rec, open).has_value();
}

std::optional<std::vector<Move>> Planner::route(const GameRecord& rec, const std::string& from, const std::string& to) const {
    if (from == to) return std::vector<Move>{};
    auto rowOf = [&](const std::string& label) -> const WallRow* {
        for (const WallRow& w : map_.walls().walls())
            if (w.label == label) return &w;
        return nullptr;
    };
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
        for (const Passage& p : steps_.passages)
            if (p.from == n.wall && rec.HitArr.isDone(static_cast<std::size_t>(p.lockItem)) &&
                !inPlay(*p.spot, rec))
                moves.push_back({p.target, false, p.to});
        for (const Move& m : moves) {
            const Node next{m.to, rowOf(m.to) ? m.to : n.arrowsOf};
            if (cameFrom.count(next)) continue;
            cameFrom[next] = {n, m};
            if (next.wall == to) {
                std::vector<Move> path;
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

std::optional<Choice> Planner::next(const GameRecord& rec, const std::string& wall, const std::vector<Opening>& open) const {
    std::optional<Choice> best;
    std::map<std::string, std::optional<std::vector<Move>>> routes;
    for (const Step& s : steps_.steps) {
        if (!available(s, rec, open)) continue;
        Choice c{&s, {}, {}, static_cast<int>(s.acts.size())};
        if (!s.spot->pageItem) {
            c.openings = *wayIn(*s.spot, rec, open);
            if (!routes.count(s.spot->wall)) routes[s.spot->wall] = route(rec, wall, s.spot->wall);
            const auto& r = routes[s.spot->wall];
            if (!r) continue;
            c.route = *r;
            // Close-ups shared with what is open stay open; the rest are closed and opened.
            std::size_t shared = 0;
            if (r->empty())
                while (shared < open.size() && shared < c.openings.size() && open[shared].view == c.openings[shared].view &&
                       open[shared].hotspot == c.openings[shared].hotspot)
                    ++shared;
            const int closing = static_cast<int>(open.size() - shared);
            c.cost += static_cast<int>(r->size()) + closing + static_cast<int>(c.openings.size() - shared);
        }
        if (!best || c.cost < best->cost) best = c;
    }
    return best;
}

std::string Planner::why(const Step& s, const GameRecord& rec, std::vector<bool>& seen, int depth) const {
    const auto index = static_cast<std::size_t>(&s - steps_.steps.data());
    if (seen[index] || depth > 64) return "";
    seen[index] = true;
    if (!s.spot->pageItem && !wayIn(*s.spot, rec, {}))
        return "the place of the step \"" + s.what + "\" (" + s.spot->path + ") is out of play";
    for (const Need& n : s.needs) {
        if (n.met(rec)) continue;
        if (n.item) {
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
        const Step* before = n.step >= 0 ? &steps_.steps[static_cast<std::size_t>(n.step)] : nullptr;
        if (!before && !n.flag.none())
            for (const Step& g : steps_.steps)
                if (g.doneFlag.list == n.flag.list && g.doneFlag.index == n.flag.index) before = &g;
        if (before) {
            if (std::string w = why(*before, rec, seen, depth + 1); !w.empty()) return w;
            continue;
        }
        return n.says + " is needed to " + s.what + " and nothing in the house gives it";
    }
    if (s.spot->pageItem && !holds(rec, s.spot->pageItem)) {
        for (const Step& g : steps_.steps) {
            for (int i : g.gives)
                if (i == s.spot->pageItem && !(g.done && g.done(rec)))
                    if (std::string w = why(g, rec, seen, depth + 1); !w.empty()) return w;
        }
        return "item " + std::to_string(s.spot->pageItem) + " is needed to " + s.what + " on its page but it is gone";
    }
    return "";
}

std::string Planner::unmetNeed(const GameRecord& rec) const {
    std::vector<bool> seen(steps_.steps.size(), false);
    for (const Step& s : steps_.steps) {
        if (!s.ends || (s.done && s.done(rec))) continue;
        if (std::string w = why(s, rec, seen, 0); !w.empty()) return w;
        return "the step \"" + s.what + "\" can be made but cannot be reached";
    }
    return "the front door is already open";
}

int Planner::puzzleServed(const Step& s) const {
    if (s.puzzle) return s.puzzle;
    // Breadth first over "who needs what this step gives or shows".
    std::vector<bool> seen(steps_.steps.size(), false);
    std::deque<const Step*> queue{&s};
    while (!queue.empty()) {
        const Step* at = queue.front();
        queue.pop_front();
        const auto index = static_cast<std::size_t>(at - steps_.steps.data());
        if (seen[index]) continue;
        seen[index] = true;
        if (at->puzzle) return at->puzzle;
        for (const Step& user : steps_.steps) {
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
