/*
 * Keeps a tree of clips in step with their timelines and answers lookups, hit tests and geometry
 * over it. Frame changes meet in showFrame: it drops and builds the children the new frame calls
 * for, runs the clip's entry action, then runs the entries of the children just built. Children
 * are owned through shared pointers while the parent link is a plain pointer, so it is cleared
 * when either side goes. Code that alters the child list must call childrenChanged(), or the name
 * index and the serial go out of date.
 */
#include "platform/clip.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/scene.h"

namespace kh {
namespace {
// A chain of entry actions that keeps sending clips to other frames stops
// here instead of overflowing the stack.
int entryDepth = 0;
constexpr int kMaxEntryDepth = 2000;
// Below this many children a scan of them is quicker than an index.
constexpr std::size_t kChildrenWorthAnIndex = 12;
}  // namespace

// An empty rectangle adds nothing, not even its position, so a default one at 0,0 does not stretch
// the result to the origin. {10,10,5,5} with {20,0,5,5} gives {10,0,15,15}.
Rect Rect::united(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    double x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    double x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The new clip stands on frame 1 with no children and its entry still to run. Autoplay sets only
// the flag here; the scene hears of it when notePlaying() is called, which build() does after
// linking the parent.
Clip::Clip(Scene& scene, const ClipClass& cls, std::string name)
    : scene_(scene), cls_(&cls), name_(std::move(name)) {
    script_ = scene_.makeScript(cls.name);
    playing_ = cls.autoplay && cls.frames > 1;
}

Clip::~Clip() {
    // Someone else may still hold a child, which would otherwise point at a destroyed parent.
    for (auto& c : children_) c->parent_ = nullptr;
}

// Zero levels or fewer give the clip itself; going past the top gives null.
Clip* Clip::ancestor(int levels) {
    Clip* c = this;
    while (c && levels-- > 0) c = c->parent_;
    return c;
}

Clip& Clip::root() {
    Clip* c = this;
    while (c->parent_) c = c->parent_;
    return *c;
}

bool Clip::onStage() const {
    const Clip* c = this;
    while (c->parent_) c = c->parent_;
    // A detached subtree climbs to its own top, which is not the scene's root.
    return scene_.started() && c == &scene_.root();
}

// Both ways give the first child of a repeated name: the scan stops at it, and emplace() keeps the
// entry already there.
Clip* Clip::child(std::string_view name) const {
    if (children_.size() < kChildrenWorthAnIndex) {
        for (auto& c : children_)
            if (c->name_ == name) return c.get();
        return nullptr;
    }
    if (childByNameStale_) {
        childByName_.clear();
        // The keys are views of the children's own names and the values plain pointers, so the
        // index may be used only until the list next changes.
        for (auto& c : children_) childByName_.emplace(c->name_, c.get());
        childByNameStale_ = false;
    }
    auto it = childByName_.find(name);
    return it == childByName_.end() ? nullptr : it->second;
}

Clip& Clip::need(std::string_view name) const {
    if (Clip* c = child(name)) return *c;
    throw std::out_of_range(path() + " has no child \"" + std::string(name) + "\"");
}

// "a/b" looks up a here, then b in a. An empty path gives this clip, and a missing part ends the
// walk with null.
Clip* Clip::find(std::string_view p) const {
    const Clip* c = this;
    while (!p.empty() && c) {
        size_t slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        c = c->child(part);
        p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    }
    return const_cast<Clip*>(c);
}

std::string Clip::path() const {
    if (!parent_) return name_;
    std::string p;
    // The topmost name is left out, so the result can be given to find() on the root; only a clip
    // without a parent answers with its own name.
    for (const Clip* c = this; c && c->parent_; c = c->parent_) p = c->name_ + (p.empty() ? "" : "/" + p);
    return p;
}

int Clip::childIndex(const Clip& c) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == &c) return static_cast<int>(i);
    return -1;
}

void Clip::setChildIndex(Clip& c, int index) {
    int from = childIndex(c);
    if (from < 0) return;
    auto keep = children_[from];
    children_.erase(children_.begin() + from);
    // The index counts places after the removal: moving a to 2 in [a, b, c] leaves [b, c], then
    // gives [b, c, a].
    index = std::clamp(index, 0, static_cast<int>(children_.size()));
    children_.insert(children_.begin() + index, keep);
    childrenChanged();
}

// The size is one past the last place once the clip is taken out; setChildIndex clamps it.
void Clip::bringToFront(Clip& c) { setChildIndex(c, static_cast<int>(children_.size())); }

std::int64_t Clip::var(const std::string& key, std::int64_t fallback) const {
    auto it = vars.find(key);
    return it == vars.end() ? fallback : it->second;
}

void Clip::gotoAndStop(int frame) {
    playing_ = false;
    frame = std::clamp(frame, 1, cls_->frames);
    // Going to the frame already shown does not run its entry again, unless the first entry is
    // still waiting. Playing was switched off before this, so the clip stops either way.
    if (frame == frame_ && !needsEntry_) return;
    showFrame(frame);
}

void Clip::gotoAndStop(const std::string& label) {
    int f = cls_->frameOfLabel(label);
    if (f == 0) return;  // no such label: stays where it is
    gotoAndStop(f);
}

void Clip::play() {
    playing_ = cls_->frames > 1;
    notePlaying();
}

void Clip::notePlaying() {
    if (!playing_ || notedPlaying_) return;
    // If the scene answers false, the flag stays off and the next call tries again.
    notedPlaying_ = scene_.notePlaying(*this);
}

void Clip::gotoAndPlay(int frame) {
    frame = std::clamp(frame, 1, cls_->frames);
    // Set before showFrame, so an entry action that stops the clip has the last word.
    playing_ = cls_->frames > 1;
    notePlaying();
    if (frame == frame_ && !needsEntry_) return;
    showFrame(frame);
}

void Clip::gotoAndPlay(const std::string& label) {
    int f = cls_->frameOfLabel(label);
    if (f == 0) return;
    gotoAndPlay(f);
}

void Clip::advance() {
    if (!playing_ || cls_->frames <= 1) return;
    // The last frame wraps to the first, and each step runs the frame's entry just as a goto does.
    showFrame(frame_ >= cls_->frames ? 1 : frame_ + 1);
}

void Clip::showFrame(int frame) {
    if (++entryDepth > kMaxEntryDepth) {
        entryDepth = 0;
        throw std::runtime_error(path() + ": entry actions keep changing frames (" + className() + ")");
    }
    struct Depth {
        ~Depth() { --entryDepth; }
    } depthGuard;
    // The entry action may remove this clip from its parent and drop the last reference; this one
    // keeps it alive to the end. The clip must therefore be owned by a shared_ptr.
    auto keep = shared_from_this();
    // Cleared before the entry runs, so an entry action that goes to its own frame returns at once
    // instead of recursing.
    needsEntry_ = false;
    frame_ = frame;
    // Tells whether a nested showing took over. If this one is number 7 and the entry action goes
    // to another frame, that one becomes 8, and the outer call sees 7 differ and leaves the
    // children alone.
    std::uint64_t serial = ++frameSerial_;
    // Comes before the script so that the entry action finds the frame's children in place, though
    // their own entries have not run yet.
    reconcileChildren();
    if (script_) script_->enterFrame(*this, frame);
    if (serial != frameSerial_) return;  // the entry action moved on; that showing ran the children
    runPendingEntries();
}

void Clip::runPendingEntries() {
    // Only children built with this showing wait for their entry; most
    // showings build none.
    if (std::none_of(children_.begin(), children_.end(), [](auto& c) { return c->needsEntry_; })) return;
    // An entry may add, remove or reorder siblings, so the loop walks a copy that also keeps them
    // alive. The test below passes over those since removed or already shown.
    std::vector<std::shared_ptr<Clip>> snapshot = children_;
    for (auto& c : snapshot) {
        if (c->parent_ != this || !c->needsEntry_) continue;
        c->showFrame(c->frame_);
    }
}

// Children that exist on both the old and the new frame stay the same objects and keep their
// state. Those with defIndex_ -1 were not placed by the timeline and are left alone.
void Clip::reconcileChildren() {
    const auto& defs = cls_->children;
    for (size_t i = 0; i < children_.size();) {
        Clip* c = children_[i].get();
        if (c->defIndex_ >= 0 && !defs[c->defIndex_].existsOn(frame_)) {
            auto gone = children_[i];
            children_.erase(children_.begin() + i);
            childrenChanged();
            gone->detach();
        } else {
            ++i;
        }
    }
    for (size_t d = 0; d < defs.size(); ++d) {
        if (!defs[d].existsOn(frame_)) continue;
        bool present = std::any_of(children_.begin(), children_.end(),
                                   [&](auto& c) { return c->defIndex_ == static_cast<int>(d); });
        if (present) continue;
        auto c = build(defs[d], static_cast<int>(d));
        // Goes in before the first child of a later definition: with 0 and 2 present, 1 lands
        // between them. If there is none, it goes last, in front of the others.
        auto pos = std::find_if(children_.begin(), children_.end(),
                                [&](auto& o) { return o->defIndex_ > static_cast<int>(d); });
        children_.insert(pos, c);
        childrenChanged();
    }
}

// Makes the child and everything below it for its first frame without running any entry;
// runPendingEntries does that later, parents before children.
std::shared_ptr<Clip> Clip::build(const ChildDef& original, int defIndex) {
    // The definition is copied only when this clip changes it for the child.
    std::optional<ChildDef> changed;
    if (auto it = overrides_.find(original.name); it != overrides_.end()) {
        changed = original;
        changed->apply(it->second);
    }
    const ChildDef& def = changed ? *changed : original;
    const ClipClass& cls = scene_.content().get(def.className);
    auto c = std::make_shared<Clip>(scene_, cls, def.name);
    c->parent_ = this;
    c->defIndex_ = defIndex;
    c->x = def.x;
    c->y = def.y;
    c->scale = def.scale;
    c->alpha = def.alpha;
    c->visible = def.visible;
    c->text = def.text;
    c->vars = def.vars;
    // Must be set before reconcileChildren(), which builds the grandchildren and applies these to
    // them by name.
    c->overrides_ = def.overrides;
    c->notePlaying();
    c->reconcileChildren();
    return c;
}

void Clip::detach() {
    parent_ = nullptr;
    playing_ = false;
}

Rect Clip::ownBounds(bool hitOnly) const {
    Rect r;
    for (auto& layer : cls_->art) {
        if (frame_ < layer.from || frame_ > layer.to) continue;
        for (auto& s : layer.shapes) {
            if (hitOnly && !s.hit) continue;
            Rect b{s.x, s.y, s.w, s.h};
            // A line keeps its other end in w and h, not a size. From (10,5) to (4,5) it gives
            // {4,5,7,1}; the added 1 keeps a level or upright line from counting as empty.
            if (s.kind == Shape::Kind::Line)
                b = {std::min(s.x, s.w), std::min(s.y, s.h), std::abs(s.w - s.x) + 1, std::abs(s.h - s.y) + 1};
            r = r.united(b);
        }
    }
    return r;
}

Rect Clip::subtreeBounds(bool hitOnly) const {
    Rect r = ownBounds(hitOnly);
    for (auto& c : children_) {
        if (!c->visible) continue;
        Rect b = c->subtreeBounds(hitOnly);
        if (b.empty()) continue;
        // Scales the child's box, then shifts it by the child's position: a box at x 5, 10 wide,
        // in a child at x 100 with scale 2 becomes x 110, 20 wide.
        r = r.united({c->x + b.x * c->scale, c->y + b.y * c->scale, b.w * c->scale, b.h * c->scale});
    }
    return r;
}

// Found once per frame shown, when ownHit sees that the stored frame differs. The box only turns
// points away quickly; hitsAShape decides the rest.
void Clip::findHitBox() const {
    HitBox box;
    box.frame = frame_;
    for (auto& layer : cls_->art) {
        if (frame_ < layer.from || frame_ > layer.to) continue;
        for (auto& s : layer.shapes) {
            if (!s.hit || s.kind == Shape::Kind::Line) continue;
            double x0 = std::min(s.x, s.x + s.w), x1 = std::max(s.x, s.x + s.w);
            double y0 = std::min(s.y, s.y + s.h), y1 = std::max(s.y, s.y + s.h);
            // The first shape sets the box, since merging it with the zeros would pull in the
            // origin.
            if (!box.any) {
                box.any = true;
                box.x0 = x0, box.y0 = y0, box.x1 = x1, box.y1 = y1;
                continue;
            }
            box.x0 = std::min(box.x0, x0), box.y0 = std::min(box.y0, y0);
            box.x1 = std::max(box.x1, x1), box.y1 = std::max(box.y1, y1);
        }
    }
    // A hair wider than the shapes: the ellipse test's rounding must not find
    // a point the box has turned away.
    double pad = 1e-9 * (1 + std::max({std::abs(box.x0), std::abs(box.x1), std::abs(box.y0), std::abs(box.y1)}));
    box.x0 -= pad, box.y0 -= pad, box.x1 += pad, box.y1 += pad;
    hitBox_ = box;
}

bool Clip::hitsAShape(double lx, double ly) const {
    for (auto& layer : cls_->art) {
        if (frame_ < layer.from || frame_ > layer.to) continue;
        for (auto& s : layer.shapes) {
            if (!s.hit || s.kind == Shape::Kind::Line) continue;
            if (s.kind == Shape::Kind::Ellipse) {
                double rx = s.w / 2, ry = s.h / 2;
                if (rx <= 0 || ry <= 0) continue;
                // Measures from the centre in radii: with x 10, y 10, w 20, h 10, the point
                // (25,15) gives dx 0.5 and dy 0, and 0.25 <= 1 is a hit. The rim counts, while a
                // rectangle leaves out its right and bottom edges.
                double dx = (lx - s.x - rx) / rx, dy = (ly - s.y - ry) / ry;
                if (dx * dx + dy * dy <= 1) return true;
            } else if (Rect{s.x, s.y, s.w, s.h}.contains(lx, ly)) {
                return true;
            }
        }
    }
    return false;
}

void Clip::stageTransform(double& ox, double& oy, double& s) const {
    ox = 0, oy = 0, s = 1;
    // Walk from the clip up: origin = parent origin + parent scale * position.
    std::vector<const Clip*> chain;
    for (const Clip* c = this; c; c = c->parent_) chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The position is scaled by the ancestors alone, so the clip's own scale is multiplied in
        // afterwards. Under a parent at x 100 with scale 2, a clip at x 10 starts at 100 + 10 * 2
        // = 120.
        ox += (*it)->x * s;
        oy += (*it)->y * s;
        s *= (*it)->scale;
    }
}

Rect Clip::stageBounds() const {
    // Only shapes that take hits count here, so a clip with purely decorative art gives an empty
    // rectangle.
    Rect b = subtreeBounds(true);
    double ox, oy, s;
    stageTransform(ox, oy, s);
    return {ox + b.x * s, oy + b.y * s, b.w * s, b.h * s};
}

double Clip::stageAlpha() const {
    double a = 1;
    for (const Clip* c = this; c; c = c->parent_) a *= c->alpha;
    return a;
}

// Alpha plays no part: a fully transparent clip still counts as visible.
bool Clip::visibleOnStage() const {
    for (const Clip* c = this; c; c = c->parent_)
        if (!c->visible) return false;
    return onStage();
}

}  // namespace kh
