// One behaviour for every room view: wiring the hotspots from the view's list,
// opening and closing close-ups, retiring hotspots, and reopening the
// close-up a saved game was left with.
#include "rooms/room_view.h"

#include <algorithm>

#include "platform/error_line.h"
#include "shell/game.h"

namespace kh {

// Keeps a view's hotspots and close-ups in step with the game record. Frame 1 calls refresh(),
// which applies the retire rules, wires the hotspots in the view's list and reopens a recorded
// close-up. A tap goes through open(), which sets the count and the lock; close() clears both and
// refreshes again. self_ is set on every frame before anything else, because the other methods
// reach the clip through view().
void RoomView::enterFrame(Clip& self, int frame) {
    self_ = self.shared_from_this();
    if (frame != 1) return;
    self.stop();
    refresh();
}

Clip* RoomView::hotspot(std::int64_t k) const {
    Clip* v = view();
    return v ? v->child("d" + std::to_string(k)) : nullptr;
}

Clip* RoomView::closeUp(std::int64_t k) const {
    Clip* v = view();
    return v ? v->child("m" + std::to_string(k)) : nullptr;
}

FlagList& RoomView::list() const { return game_.record.MArrN(row_.number); }

// A nested view has its own count and lock, so its close-up can open while the view around it
// still has one open.
std::int64_t& RoomView::count() const { return row_.nested ? game_.record.ShotCount : game_.record.TopCount; }
bool& RoomView::lock() const { return row_.nested ? game_.record.ShotClip : game_.record.HitClip; }

namespace {
bool isHolder(const Clip* c) { return c && c->scriptAs<RoomViewHolder>(); }
}  // namespace

Clip* RoomView::holder() const {
    Clip* v = view();
    Clip* h = v ? v->parent() : nullptr;
    return isHolder(h) ? h : nullptr;
}

Clip* RoomView::outerHolder() const {
    Clip* h = holder();
    // The search starts above the view's own holder, so the result is the next holder further out.
    for (Clip* c = h ? h->parent() : nullptr; c; c = c->parent())
        if (isHolder(c)) return c;
    return nullptr;
}

RoomView* RoomView::of(Clip* clip) { return clip ? clip->scriptAs<RoomView>() : nullptr; }

RoomView* RoomView::above(Clip& clip) {
    for (Clip* c = clip.parent(); c; c = c->parent())
        if (RoomView* v = of(c)) return v;
    return nullptr;
}

void RoomView::setArrow(const char* name, bool visible) const {
    if (Clip* a = game_.scene.root().child(name)) a->visible = visible;
}

void RoomView::report(const std::string& line) {
    if (reported_.insert(line).second) errorLine(line);
}

void RoomView::refresh() {
    Clip* v = view();
    if (!v) return;
    // Rules run before the list is read: a hotspot retired here is already gone from the list when
    // the wiring below starts.
    for (auto& rule : row_.rules)
        if (ruleHolds(rule, game_)) retireHotspot(rule.hotspot);
    // Every hotspot out of play first (the content gives each its d and m:
    // checked when the game is built); the list then brings its own back.
    for (int k = 1; k <= row_.hotspots; ++k) {
        if (Clip* d = hotspot(k)) {
            d->vars["num"] = k;
            d->gotoAndStop(2);
        }
    }
    const FlagList& l = list();
    std::weak_ptr<Clip> weakView = self_;
    // Entry 0 is the placeholder, so hotspot numbers start at 1.
    for (std::size_t i = 1; i < l.size(); ++i) {
        std::int64_t k = l.intAt(i);
        Clip* d = hotspot(k);
        Clip* m = closeUp(k);
        if (!d || !m) {
            report(v->path() + " (" + row_.className + "): MArr" + std::to_string(row_.number) + " entry " +
                   std::to_string(i) + " = " + describe(l.at(i)) + " names no hotspot of this view; left out");
            continue;
        }
        d->gotoAndStop(1);
        d->mouseEnabled = true;
        d->vars["num"] = k;
        // Remembers the close-up's place in the stacking order, since showOpenCloseUp() brings it
        // to the front and close() must put it back.
        m->vars["ind"] = v->childIndex(*m);
        // The handler holds the view weakly and looks its script up at the click, so it does
        // nothing once the view is gone.
        d->onClick = [weakView](Clip& hit) {
            if (auto view = weakView.lock())
                if (RoomView* rv = of(view.get())) rv->hotspotTapped(hit);
        };
    }
    // Comes last because opening sets the hotspot to frame 2 and restacks the close-up, which the
    // loop above would otherwise undo or record wrongly.
    reopenRecordedCloseUp();
}

// Opening, by a click or by the restore of a continued game.
void RoomView::open(std::int64_t k, bool restoring) {
    Clip* d = hotspot(k);
    Clip* m = closeUp(k);
    if (!d || !m) return;
    d->gotoAndStop(2);
    mclip_ = m->shared_from_this();
    dclip_ = d->shared_from_this();
    // On a restore the count already holds k, as that is where k was read from.
    if (!restoring) count() = k;
    lock() = true;
    setArrow("Right_btn", false);
    setArrow("Left_btn", false);
    if (row_.hidesDownArrow) setArrow("Down_btn", false);
    if (row_.nested)
        if (Clip* outer = outerHolder())
            if (Clip* back = outer->child("Down_btn")) back->visible = false;
    if (Clip* h = holder())
        if (Clip* back = h->child("Down_btn")) back->visible = true;
    showOpenCloseUp();
}

void RoomView::reopenRecordedCloseUp() {
    std::int64_t k = count();
    // A count of 0 means nothing is open. The list is checked too, so a hotspot that has left play
    // is not reopened.
    if (k >= 1 && list().containsFrom1(k)) open(k, true);
}

void RoomView::hotspotTapped(Clip& d) {
    if (lock()) return;
    open(d.var("num"), false);
}

void RoomView::tapHotspot(std::int64_t k) {
    // Unlike hotspotTapped(), this is not reached through a wired hotspot, so it must check for
    // itself that k is in play.
    if (lock() || !list().containsFrom1(k) || !hotspot(k)) return;
    open(k, false);
}

void RoomView::showOpenCloseUp() {
    Clip* v = view();
    Clip* m = mclip();
    if (!v || !m) return;
    v->bringToFront(*m);
    m->gotoAndStop(2);
}

void RoomView::close(bool closeUpsToFrameOne) {
    Clip* v = view();
    if (!v) return;
    // Must be cleared before refresh() below, which would otherwise open the same close-up again.
    count() = 0;
    if (row_.nested) {
        if (Clip* outer = outerHolder())
            if (Clip* back = outer->child("Down_btn")) back->visible = true;
    } else {
        setArrow("Right_btn", true);
        setArrow("Left_btn", true);
    }
    if (Clip* h = holder())
        if (Clip* back = h->child("Down_btn")) back->visible = false;
    if (row_.hidesDownArrow) setArrow("Down_btn", true);
    if (closeUpsToFrameOne)
        for (int k = 1; k <= row_.hotspots; ++k)
            if (Clip* m = closeUp(k)) m->gotoAndStop(1);
    // Restacked only if the close-up still stands in this view, as the saved index counts among
    // this view's children.
    if (Clip* m = mclip(); m && m->parent() == v) v->setChildIndex(*m, static_cast<int>(m->var("ind")));
    lock() = false;
    refresh();
}

void RoomView::closeAndReset() { close(true); }
void RoomView::closeKeepingFrames() { close(false); }

void RoomView::retireHotspot(std::int64_t k) {
    FlagList& l = list();
    bool inPlay = l.containsFrom1(k);
    // With hotspot 8 already out of the list, clearsOnlyOnMatch leaves an open close-up's count
    // and lock alone; without the switch both are reset even so.
    if (!row_.clearsOnlyOnMatch || inPlay) {
        count() = 0;
        lock() = false;
    }
    if (!inPlay) return;
    if (Clip* d = hotspot(k)) {
        d->mouseEnabled = false;
        d->onClick = nullptr;
    }
    l.removeFrom1(k);
}

void RoomView::putInPlay(std::int64_t k) {
    FlagList& l = list();
    // Writes at the index just past the last entry; refresh() then wires the new hotspot.
    l.set(l.size(), Scalar{std::in_place_type<std::int64_t>, k});
    refresh();
}

bool ruleHolds(const RetireRule& rule, const Game& game) {
    const GameRecord& v = game.record;
    auto zeroIn = [](const FlagList& l, const std::vector<int>& idx) {
        return std::all_of(idx.begin(), idx.end(), [&](int i) { return l.isDone(static_cast<std::size_t>(i)); });
    };
    // An empty list of conditions counts as met, so a rule is held back only by the conditions it
    // names.
    return zeroIn(v.ObjArr, rule.objectsTaken) && zeroIn(v.BlackArr, rule.blackCleared) &&
           zeroIn(v.WhiteArr, rule.whiteCleared) &&
           std::all_of(rule.puzzlesDone.begin(), rule.puzzlesDone.end(),
                       [&](int p) { return v.PuzzleArr.saysDone(static_cast<std::size_t>(p)); });
}

}  // namespace kh
