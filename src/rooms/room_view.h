#pragma once
// Room views: the hotspots d1..dN of a wall (or of a close-up) and their
// close-ups m1..mN. All twelve views share one behaviour; what differs
// between them is a row of the table in room_views.cpp.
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
    int number;             // 1..12, also the hotspot list MArr<number>
    const char* className;  // the clip class of the view
    int hotspots;           // N
    bool nested;            // stands inside a close-up of another view
    bool handlesDown;       // hides the wall's Down arrow while a close-up is open
    bool clearsOnlyOnMatch; // retiring clears the open close-up only when the hotspot was in play
    std::vector<RetireRule> rules;  // tested in order at every refresh
};

const std::vector<RoomViewRow>& roomViewTable();
const RoomViewRow* roomViewRow(const std::string& className);
bool ruleHolds(const RetireRule& rule, const Game& game);

// The clip class of every holder: a view ("dor") and its back button
// ("Down_btn").
inline constexpr const char* kHolderClass = "Symbol102_539";

class RoomView : public ClipScript {
public:
    RoomView(Game& game, const RoomViewRow& row) : game_(game), row_(row) {}

    void enterFrame(Clip& self, int frame) override;

    // Refresh: retire rules, hotspots wired from the list, open close-up restored.
    void MoveFun1();
    void TopcountFun();
    void ShotCountFun();
    // Click on a hotspot in play.
    void m_fun1(Clip& hotspot);
    // What a tap on hotspot k does: opens its close-up if k is in play and no
    // close-up is open. For clips lying over a hotspot (a closed puzzle on the wall).
    void tapHotspot(std::int64_t k);
    // mclip to the front of the view, open.
    void setFun();
    // Back button: close, every close-up back to frame 1.
    void endFun();
    // Close, leaving every close-up on the frame it shows.
    void endFun1();
    // Hotspot k leaves play / enters play.
    void arrSpliceFun(std::int64_t k);
    void addObjFun(std::int64_t k);

    const RoomViewRow& row() const { return row_; }
    Clip* view() const { return self_.lock().get(); }
    Clip* mclip() const { return mclip_.lock().get(); }
    Clip* dclip() const { return dclip_.lock().get(); }
    Clip* hotspot(std::int64_t k) const;
    Clip* closeUp(std::int64_t k) const;
    FlagList& list() const;
    Clip* holder() const;       // the holder this view stands in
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
