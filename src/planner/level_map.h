#pragma once
// Where everything of the level stands, read from the content the game
// plays: every wall, the room view on it, and every member of a kind (a
// fixture, a puzzle, a passage...) with the path a script names it by and
// the close-ups a player opens, outermost first, to reach it. Items' own
// pages (the inspection panel) are places too.
#include <string>
#include <vector>

#include "platform/content.h"
#include "rooms/room_views.h"
#include "rooms/wall_graph.h"

namespace kh::planner {

// One close-up on the way: hotspot d<hotspot> of the view at `view`, whose
// hotspot list is MArr<list>.
struct Opening {
    std::string view;  // script path of the room view clip ("holder/dor")
    int list = 0;
    int hotspot = 0;
};

struct Spot {
    std::string path;        // script path of the member's clip
    const ClipClass* cls = nullptr;
    std::string wall;        // the wall it stands on; empty on a page
    std::vector<Opening> openings;  // to open, in order, to reach it
    int pageItem = 0;        // > 0: it stands on the inspection page of this item
    int closeUpOf = 0;       // > 0: the clip is itself close-up k of the last opening's view
};

class LevelMap {
public:
    explicit LevelMap(const ContentLibrary& content);

    const WallGraph& walls() const { return walls_; }
    const RoomViewCatalogue& views() const { return views_; }
    const std::vector<Spot>& spots() const { return spots_; }
    // The members of one kind, in the order the content places them.
    std::vector<const Spot*> ofKind(const std::string& behaviour) const;
    // The item whose inspection page is panel frame `page`; 0 if none.
    int itemOfPage(int page) const;
    // The holder path of a view path ("holder/dor" -> "holder").
    static std::string holderOf(const std::string& viewPath);

private:
    void walkView(const ContentLibrary& content, const ClipClass& view, const std::string& path, const std::string& wall,
                  std::vector<Opening> openings);
    void walkInside(const ContentLibrary& content, const ClipClass& cls, const std::string& path, const std::string& wall,
                    const std::vector<Opening>& openings, int depth);

    WallGraph walls_;
    RoomViewCatalogue views_;
    std::vector<Spot> spots_;
    std::vector<std::int64_t> pageItems_;  // InwArr of a new game: item of page i+1 at i
};

}  // namespace kh::planner
