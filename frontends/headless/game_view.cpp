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

nlohmann::json recordToJson(MyVar& record) {
    nlohmann::json j = nlohmann::json::object();
    for (auto& f : record.fields()) {
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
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

StagePoint pressPoint(const Scene& scene, const Clip& target) {
    Rect b = target.stageBounds();
    if (b.empty()) throw ScriptError("target " + target.path() + " has no area to press");
    double left = std::max(b.x, 0.0), top = std::max(b.y, 0.0);
    double right = std::min(b.x + b.w, scene.width), bottom = std::min(b.y + b.h, scene.height);
    if (right <= left || bottom <= top) throw ScriptError("target " + target.path() + " is off the stage");
    return {(left + right) / 2, (top + bottom) / 2};
}

std::string shortQuote(const std::string& text) {
    constexpr std::size_t kShown = 40;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

std::int64_t scriptNumber(const std::string& text, const std::string& what, std::int64_t lo, std::int64_t hi) {
    std::string range = " (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
    std::int64_t v = 0;
    try {
        size_t used = 0;
        v = std::stoll(text, &used);
        if (used != text.size()) throw std::invalid_argument(text);
    } catch (const std::out_of_range&) {
        throw ScriptError(what + " \"" + shortQuote(text) + "\" is out of range" + range);
    } catch (const std::exception&) {
        throw ScriptError(what + " must be a whole number" + range + ", not \"" + shortQuote(text) + "\"");
    }
    if (v < lo || v > hi) throw ScriptError(what + " " + std::to_string(v) + " is out of range" + range);
    return v;
}

StagePoint tapPoint(const Scene& scene, double x, double y) {
    if (x < 0 || y < 0 || x >= scene.width || y >= scene.height)
        throw ScriptError("tap " + std::to_string(static_cast<long long>(x)) + " " +
                          std::to_string(static_cast<long long>(y)) + " is off the stage");
    return {x, y};
}

Clip* resolveTarget(const Scene& scene, const std::string& target) {
    if (target.empty() || !scene.started()) return nullptr;
    std::string first = target.substr(0, target.find('/'));
    std::string rest = target.size() > first.size() ? target.substr(first.size() + 1) : "";
    Clip* start = nullptr;
    if (first[0] == '@') {
        std::string cls = first.substr(1);
        scene.forEach([&](Clip& c) {
            if (!start && c.className() == cls && c.visibleOnStage()) start = &c;
        });
    } else {
        start = scene.root().child(first);
    }
    if (!start) return nullptr;
    return rest.empty() ? start : start->find(rest);
}

}  // namespace kh
