#pragma once
// Room views: the hotspots d1..dN of a wall (or of a close-up) and their
// close-ups m1..mN. Every room view shares one behaviour; what differs
// between them is a row read from the rules of its content class
// (rooms/room_views.h).
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/clip.h"

namespace kh {

class Game;
class FlagList;

// A hotspot that leaves play by itself once everything it needs is done.
struct RetireRule {
    int hotspot;
    std::vector<int> objectsTaken;  // ObjArr[id] is 0
    std::vector<int> puzzlesDone;   // PuzzleArr[n] is "Done"
    std::vector<int> blackCleared;  // BlackArr[i] is 0
    std::vector<int> whiteCleared;  // WhiteArr[i] is 0
};

struct RoomViewRow {
    int number = 0;               // 1..N, also the hotspot list MArr<number>
    std::string className;        // the clip class of the view
    std::string source;           // the content file that gives it
    int hotspots = 0;             // d1..dN, m1..mN
    std::vector<int> inPlayAtStart;  // MArr<number> in a new game
    bool nested = false;          // stands inside a close-up of another view
    bool hidesDownArrow = false;  // hides the wall's Down arrow while a close-up is open
    bool clearsOnlyOnMatch = false;  // retiring clears the open close-up only when the hotspot was in play
    std::vector<RetireRule> rules;   // tested in order at every refresh
};

bool ruleHolds(const RetireRule& rule, const Game& game);

// The kinds the rooms' content classes name.
inline constexpr const char* kRoomViewKind = "room view";
inline constexpr const char* kHolderKind = "room view holder";  // a view ("dor") and its back button ("Down_btn")

// The script of a holder: its kind, so that a view finds the holder it stands in.
class RoomViewHolder : public ClipScript {
public:
    explicit RoomViewHolder(Game& game) : game_(game) {}
    void enterFrame(Clip& self, int frame) override;

private:
    void armBack(Clip& holder);  // hides and arms the back button
    void goBack(Clip& holder);   // back button clicked: the view closes

    Game& game_;
};

class RoomView : public ClipScript {
public:
    RoomView(Game& game, const RoomViewRow& row) : game_(game), row_(row) {}

    void enterFrame(Clip& self, int frame) override;

    // Refresh: retire rules, hotspots wired from the list, open close-up restored.
    void refresh();
    // The close-up the record says is open (TopCount, ShotCount when nested), if still in play.
    void reopenRecordedCloseUp();
    // Click on a hotspot in play.
    void hotspotTapped(Clip& hotspot);
    // What a tap on hotspot k does: opens its close-up if k is in play and no
    // close-up is open. For clips lying over a hotspot (a closed puzzle on the wall).
    void tapHotspot(std::int64_t k);
    // mclip to the front of the view, open.
    void showOpenCloseUp();
    // Back button: close, every close-up back to frame 1.
    void closeAndReset();
    // Close, leaving every close-up on the frame it shows.
    void closeKeepingFrames();
    // Hotspot k leaves play / enters play.
    void retireHotspot(std::int64_t k);
    void putInPlay(std::int64_t k);

    const RoomViewRow& row() const { return row_; }
    Clip* view() const { return self_.lock().get(); }
    Clip* mclip() const { return mclip_.lock().get(); }
    Clip* dclip() const { return dclip_.lock().get(); }
    Clip* hotspot(std::int64_t k) const;
    Clip* closeUp(std::int64_t k) const;
    FlagList& list() const;
    Clip* holder() const;       // the holder this view stands in (its parent, of the holder kind)
    Clip* outerHolder() const;  // nested views: the holder of the view around it

    // The room view of a clip, if that clip is one.
    static RoomView* of(Clip* clip);
    // The nearest room view above a clip (parent, grandparent, ...).
    static RoomView* above(Clip& clip);

private:
    void open(std::int64_t k, bool restoring);
    void close(bool closeUpsToFrameOne);
    void setArrow(const char* name, bool visible) const;
    std::int64_t& count() const;  // TopCount or ShotCount
    bool& lock() const;           // HitClip or ShotClip
    void report(const std::string& line);  // once per showing of the view

    Game& game_;
    const RoomViewRow& row_;
    std::weak_ptr<Clip> self_;
    std::weak_ptr<Clip> mclip_, dclip_;
    std::set<std::string> reported_;
};

}  // namespace kh
