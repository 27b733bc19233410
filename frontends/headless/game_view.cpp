// What scripts and dumps see of a running game: targets by path, the game
// record as JSON. Shared by the headless runner, the window and the browser build.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "headless/session.h"

namespace kh {

nlohmann::json toJson(const Scalar& s) {
    struct V {
        nlohmann::json operator()(std::monostate) const { return nullptr; }
        nlohmann::json operator()(bool b) const { return b; }
        nlohmann::json operator()(std::int64_t i) const { return i; }
        nlohmann::json operator()(const std::string& t) const { return t; }
    };
    return std::visit(V{}, s);
}

// Each field holds a typed pointer into the record, so the visit reads the live value. An empty
// only keeps every field; a name that matches none gives an empty object, not an error.
nlohmann::json recordToJson(GameRecord& record, std::string_view only) {
    nlohmann::json j = nlohmann::json::object();
    for (auto& f : record.fields()) {
        if (!only.empty() && f.name != only) continue;
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                // A FlagList becomes an array of its items in order. Other field types go through
                // the JSON library's own conversion, so a new type needs one or a branch here.
                if constexpr (std::is_same_v<T, FlagList>) {
                    auto a = nlohmann::json::array();
                    for (auto& s : p->items()) a.push_back(toJson(s));
                    j[f.name] = std::move(a);
                } else {
                    j[f.name] = *p;
                }
            },
            f.ptr);
    }
    return j;
}

// Recurses through the children. "text" is left out when empty, while "children" is present even
// for a leaf, as an empty array.
nlohmann::json treeJson(const Clip& c) {
    nlohmann::json j{{"name", c.name()}, {"class", c.className()}, {"frame", c.currentFrame()},
                     {"x", c.x},         {"y", c.y},               {"alpha", c.alpha},
                     {"visible", c.visible}};
    if (!c.text.empty()) j["text"] = c.text;
    auto kids = nlohmann::json::array();
    for (auto& k : c.children()) kids.push_back(treeJson(*k));
    j["children"] = std::move(kids);
    return j;
}

// Takes the centre of the part of the target that lies on the stage: bounds from x = -40 with
// width 100 are cut to 0..60 and pressed at 30. Whether another clip covers that point is not
// checked here; the plan player hit-tests it and treats the ScriptError as not reachable.
StagePoint pressPoint(const Scene& scene, const Clip& target) {
    Rect b = target.stageBounds();
    if (b.empty()) throw ScriptError("target " + target.path() + " has no area to press");
    double left = std::max(b.x, 0.0), top = std::max(b.y, 0.0);
    double right = std::min(b.x + b.w, scene.width), bottom = std::min(b.y + b.h, scene.height);
    if (right <= left || bottom <= top) throw ScriptError("target " + target.path() + " is off the stage");
    return {(left + right) / 2, (top + bottom) / 2};
}

// The right and bottom edges are outside: on a stage 800 wide, x = 800 throws.
StagePoint tapPoint(const Scene& scene, double x, double y) {
    if (x < 0 || y < 0 || x >= scene.width || y >= scene.height)
        throw ScriptError("tap " + std::to_string(static_cast<long long>(x)) + " " +
                          std::to_string(static_cast<long long>(y)) + " is off the stage");
    return {x, y};
}

// "@Cls/a" starts at a clip of class Cls, "holder/dor" at the root's child "holder"; the rest is
// looked up from there. Gives nullptr before the scene has started or when nothing matches.
Clip* resolveTarget(const Scene& scene, const std::string& target) {
    if (target.empty() || !scene.started()) return nullptr;
    std::string first = target.substr(0, target.find('/'));
    std::string rest = target.size() > first.size() ? target.substr(first.size() + 1) : "";
    Clip* start = nullptr;
    if (first[0] == '@') {
        std::string cls = first.substr(1);
        scene.forEach([&](Clip& c) {
            // The first visible match in visiting order wins. Named paths have no such test, so
            // they can resolve to hidden clips.
            if (!start && c.className() == cls && c.visibleOnStage()) start = &c;
        });
    } else {
        start = scene.root().child(first);
    }
    if (!start) return nullptr;
    return rest.empty() ? start : start->find(rest);
}

}  // namespace kh
