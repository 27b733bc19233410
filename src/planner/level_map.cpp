/*
 * Walks the clip classes of the content from the top class down and records a spot for each clip
 * of interest, with its script path, its wall and the close-ups that lead to it. The constructor
 * starts one walk per wall label and holder, then adds the clips on the inspection panel. walkView
 * handles the direct children of a room view and walkInside goes deeper, handing back to walkView
 * when it meets another holder. Path, wall and openings are passed down the walk, so a finished
 * spot needs no link to its parents.
 */
#include "planner/level_map.h"

#include <regex>

#include "state/game_record.h"

namespace kh::planner {
namespace {

constexpr const char* kTopClass = "MainTimeline";
constexpr const char* kPanelChild = "panel";

const ChildOverride* overrideOf(const ChildDef& c, const std::string& child) {
    auto it = c.overrides.find(child);
    return it == c.overrides.end() ? nullptr : &it->second;
}

// "m3" -> 3 when the view has that close-up; 0 otherwise.
int closeUpNumber(const std::string& name, int hotspots) {
    static const std::regex kCloseUp("m([0-9]+)");
    std::smatch m;
    if (!std::regex_match(name, m, kCloseUp)) return 0;
    const int k = std::stoi(m[1]);
    // In a view with five hotspots "m0" and "m7" both give 0, and walkView then treats them like
    // any other child.
    return k >= 1 && k <= hotspots ? k : 0;
}

}  // namespace

LevelMap::LevelMap(const ContentLibrary& content) : walls_(content), views_(content) {
    const ClipClass& top = content.get(kTopClass);
    // A holder that exists on the frames of two labels is walked once for each, which gives
    // separate spots that differ in their wall.
    for (const auto& [label, frame] : top.labels) {
        for (const ChildDef& c : top.children) {
            if (!c.existsOn(frame)) continue;
            const ClipClass* holder = content.find(c.className);
            if (!holder || holder->behaviour != kHolderKind) continue;
            const ChildOverride* dor = overrideOf(c, "dor");
            if (!dor || !dor->className) continue;
            walkView(content, content.get(*dor->className), c.name + "/dor", label, {});
        }
    }
    // Entry 0 is left out, so entry i of InwArr lands at index i - 1; itemOfPage relies on this
    // shift.
    GameRecord fresh;
    for (std::size_t i = 1; i < fresh.InwArr.size(); ++i) pageItems_.push_back(fresh.InwArr.intAt(i));
    for (const ChildDef& c : top.children) {
        if (c.name != kPanelChild) continue;
        const ClipClass& panel = content.get(c.className);
        for (const ChildDef& f : panel.children) {
            const ClipClass* cls = content.find(f.className);
            if (!cls || cls->behaviour.empty()) continue;
            Spot s;
            s.path = std::string(kPanelChild) + "/" + f.name;
            s.cls = cls;
            // Stays 0 when the frame has no item, and the planner then does not treat the spot as
            // standing on a page.
            s.pageItem = itemOfPage(f.from);
            spots_.push_back(s);
        }
    }
}

// Does nothing for a class without a row in the catalogue, since the row supplies the hotspot
// count and the list number that an opening needs.
void LevelMap::walkView(const ContentLibrary& content, const ClipClass& view, const std::string& path,
                        const std::string& wall, std::vector<Opening> openings) {
    const RoomViewRow* row = views_.find(view.name);
    if (!row) return;
    for (const ChildDef& c : view.children) {
        const ClipClass* cls = content.find(c.className);
        if (!cls) continue;
        const std::string childPath = path + "/" + c.name;
        if (const int k = closeUpNumber(c.name, row->hotspots)) {
            // Works on a copy, so the children after this one do not inherit its opening.
            std::vector<Opening> inner = openings;
            inner.push_back({path, row->number, k});
            if (!cls->behaviour.empty()) {
                // Keeps k as well, which lets Planner::wayIn accept this clip from the view
                // itself, without its last opening.
                Spot s{childPath, cls, wall, inner, 0, k};
                spots_.push_back(s);
            }
            walkInside(content, *cls, childPath, wall, inner, 0);
        } else if (!cls->behaviour.empty() && c.name.rfind("d", 0) != 0) {
            // Children whose name begins with "d", as the hotspots d1, d2 do, never get here, and
            // neither they nor what is inside them is recorded.
            spots_.push_back(Spot{childPath, cls, wall, openings, 0, 0});
            walkInside(content, *cls, childPath, wall, openings, 0);
        }
    }
}

void LevelMap::walkInside(const ContentLibrary& content, const ClipClass& cls, const std::string& path,
                          const std::string& wall, const std::vector<Opening>& openings, int depth) {
    // Counts nesting since the last view or close-up: depths 0 to 4 are searched, and a holder on
    // the way starts again at 0 through walkView.
    if (depth > 4) return;
    for (const ChildDef& c : cls.children) {
        const ClipClass* child = content.find(c.className);
        if (!child) continue;
        const std::string childPath = path + "/" + c.name;
        if (child->behaviour == kHolderKind) {
            const ChildOverride* dor = overrideOf(c, "dor");
            if (dor && dor->className) walkView(content, content.get(*dor->className), childPath + "/dor", wall, openings);
            continue;
        }
        if (!child->behaviour.empty()) spots_.push_back(Spot{childPath, child, wall, openings, 0, 0});
        walkInside(content, *child, childPath, wall, openings, depth + 1);
    }
}

// The pointers lead into spots_, which only the constructor fills, so they stay good while this
// map lives.
std::vector<const Spot*> LevelMap::ofKind(const std::string& behaviour) const {
    std::vector<const Spot*> out;
    for (const Spot& s : spots_)
        if (s.cls->behaviour == behaviour) out.push_back(&s);
    return out;
}

int LevelMap::itemOfPage(int page) const {
    // Page 2 gives index 0, the item of InwArr entry 1; frame 1 gives -1 and so 0. This mirrors
    // inspectionPageOf in the strip, which returns the entry's index plus 1.
    const int i = page - 2;
    return i >= 0 && i < static_cast<int>(pageItems_.size()) ? static_cast<int>(pageItems_[static_cast<std::size_t>(i)]) : 0;
}

// Cuts at the last slash only, so "a/dor/m2/dor" gives "a/dor/m2"; a path without a slash comes
// back whole.
std::string LevelMap::holderOf(const std::string& viewPath) {
    const auto slash = viewPath.rfind('/');
    return slash == std::string::npos ? viewPath : viewPath.substr(0, slash);
}

}  // namespace kh::planner
