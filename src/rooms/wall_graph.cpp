/*
 * Builds the wall table from the content and finds walls by frame. The constructor goes through
 * the list once, resolves each label against the top clip and throws at the first fault, so a
 * finished graph holds only labels that exist there. Walls::enterWall then asks atFrame() for the
 * row of the frame shown.
 */
#include "rooms/wall_graph.h"

#include "shell/rule_reader.h"
#include "shell/game.h"

namespace kh {

WallGraph::WallGraph(const ContentLibrary& content) {
    const std::string where = content.rulesSource(kSection) + ": rules \"" + kSection + "\"";
    const nlohmann::json* section = content.rules(kSection);
    if (!section) throw ContentError(std::string("content: no rules \"") + kSection + "\" section: the game has no walls");
    if (!section->is_array()) throw ContentError(where + ": must be a list of walls");
    const ClipClass& top = topLevelClass(content);
    for (std::size_t i = 0; i < section->size(); ++i) {
        const nlohmann::json& entry = (*section)[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        // The type tests come first because the entry is still unchecked; without a usable name it
        // keeps its index, such as [2].
        if (entry.is_object() && entry.contains("wall") && entry["wall"].is_string())
            at = where + ": wall " + entry["wall"].get<std::string>();
        RuleReader f(at, entry);
        f.onlyThese({"wall", "right", "left", "down", "writesZoomCount", "recordsFrame", "runsSetup", "startWall"});
        auto frameOf = [&](const char* key, const std::string& label) {
            int frame = top.frameOfLabel(label);
            if (frame == 0) f.fail(key, "names \"" + label + "\", a frame label " + top.name + " lacks");
            return frame;
        };
        WallRow row;
        row.label = f.text("wall");
        row.frame = frameOf("wall", row.label);
        // walls_ holds only earlier entries here, so the row can't match itself; two labels on one
        // frame also count as twice.
        if (atFrame(row.frame)) f.fail("wall", "is given twice");
        row.right = f.maybeText("right");
        row.left = f.maybeText("left");
        row.down = f.maybeText("down");
        // Looked up only as a check: the row keeps the label, which Walls passes to gotoAndStop.
        if (row.right) frameOf("right", *row.right);
        if (row.left) frameOf("left", *row.left);
        if (row.down) frameOf("down", *row.down);
        row.writesZoomCount = f.yes("writesZoomCount", true);
        row.recordsFrame = f.yes("recordsFrame", true);
        row.runsSetup = f.yes("runsSetup", true);
        row.startWall = f.yes("startWall");
        walls_.push_back(std::move(row));
    }
}

const WallRow* WallGraph::atFrame(int frame) const {
    for (const auto& w : walls_)
        if (w.frame == frame) return &w;
    return nullptr;
}

}  // namespace kh
