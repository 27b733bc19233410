// The kinds of the rooms' content classes: room views, their holders, the
// panel openers and the closer. Every room view is read here once, when the
// game is built: the record's hotspot lists start from them, and each view
// class gets its row. The wall graph is checked here too, unless the build
// checked it.
#include <memory>

#include "rooms/panels.h"
#include "rooms/room_views.h"
#include "shell/rule_reader.h"
#include "rooms/wall_graph.h"
#include "shell/game.h"

namespace kh {
namespace {

void takesNoRules(const ClipClass& cls) {
    if (cls.rules) throw ContentError(RuleReader::placeOf(cls) + ": takes no \"rules\"");
}

void needsChildren(const ClipClass& cls, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        bool found = false;
        for (const auto& c : cls.children) found = found || c.name == n;
        if (!found) throw ContentError(RuleReader::placeOf(cls) + ": no child \"" + n + "\"");
    }
}

}  // namespace

void registerRoomScripts(Game& game) {
    const ContentLibrary& content = game.scene.content();
    // Checked at start (by the build, for compiled content); read again at each wall entry.
    if (!content.checkedAtBuild()) (void)WallGraph(content);
    auto views = std::make_shared<const RoomViewCatalogue>(content);
    game.record.useHotspotLists(views->startingLists());

    game.behaviours.define(kRoomViewKind, [views](Game& g, const ClipClass& cls) -> ScriptFactory {
        const RoomViewRow* row = views->find(cls.name);  // every class of the kind is in the catalogue
        return [&g, row, views] { return std::make_unique<RoomView>(g, *row); };
    });
    game.behaviours.define(kHolderKind, [](Game& g, const ClipClass& cls) -> ScriptFactory {
        takesNoRules(cls);
        needsChildren(cls, {"dor", "Down_btn"});
        return [&g] { return std::make_unique<RoomViewHolder>(g); };
    });
    game.behaviours.define(kPanelOpenerKind, [](Game& g, const ClipClass& cls) -> ScriptFactory {
        int page = readOpenerPage(g.scene.content(), g.topClass(), cls);
        return [&g, page] {
            return std::make_unique<FrameScript>(
                [&g, page](Clip& c, int frame) { g.panels.openerFrame(c, frame, page); });
        };
    });
    game.behaviours.define(kPanelCloserKind, [](Game& g, const ClipClass& cls) -> ScriptFactory {
        takesNoRules(cls);
        checkTapTarget(cls);
        return [&g] {
            return std::make_unique<FrameScript>([&g](Clip& c, int frame) { g.panels.closerFrame(c, frame); });
        };
    });
}

}  // namespace kh
