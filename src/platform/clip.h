#pragma once
// A clip of the scene tree: one instance of a clip class, showing one frame at
// a time, with the children its class places on that frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/content.h"

namespace kh {

class Scene;
class Clip;

// Behaviour of a clip class: entry actions of its frames and whatever state
// one showing of the clip keeps (for instance the close-up opened last).
class ClipScript {
public:
    virtual ~ClipScript() = default;
    // Runs each time the clip shows a frame (after it was built, after a goto,
    // after the frame was reached by playing).
    virtual void enterFrame(Clip& self, int frame) {}
};

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    Rect united(const Rect& o) const;
};

using Handler = std::function<void(Clip&)>;

class Clip : public std::enable_shared_from_this<Clip> {
public:
    Clip(Scene& scene, const ClipClass& cls, std::string name);
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    const std::string& name() const { return name_; }
    const ClipClass& clipClass() const { return *cls_; }
    const std::string& className() const { return cls_->name; }
    Scene& scene() const { return scene_; }

    // Parent chain and children.
    Clip* parent() const { return parent_; }
    Clip* ancestor(int levels);  // 1 = parent, 2 = grandparent, ...
    Clip& root();
    bool onStage() const;  // attached to the scene's root
    const std::vector<std::shared_ptr<Clip>>& children() const { return children_; }
    // Changes whenever a child is added, removed or reordered: a pointer to a
    // child kept aside is good while it stays the same.
    std::uint64_t childrenSerial() const { return childrenSerial_; }
    Clip* child(std::string_view name) const;
    Clip& need(std::string_view name) const;  // throws std::out_of_range naming the clip
    // A '/'-separated path of child names below this clip.
    Clip* find(std::string_view path) const;
    std::string path() const;  // names from the root, '/'-separated

    // Drawing order within the parent: index 0 is drawn first.
    int childIndex(const Clip& c) const;
    void setChildIndex(Clip& c, int index);
    void bringToFront(Clip& c);

    // Timeline.
    int currentFrame() const { return frame_; }
    int totalFrames() const { return cls_->frames; }
    std::string currentLabel() const { return cls_->labelOfFrame(frame_); }
    bool playing() const { return playing_; }
    void stop() { playing_ = false; }
    void play();
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    // Advances a playing clip by one frame (the scene's tick calls it).
    void advance();

    // Look.
    double x = 0, y = 0, scale = 1, alpha = 1;
    bool visible = true;
    bool glow = false;
    std::string text;

    // Pointer switches: the clip itself, and everything inside it.
    bool mouseEnabled = true;
    bool mouseChildren = true;
    // Hit-tested even while an ancestor has switched its children off (the
    // exit dialog stays usable while the game blocks input).
    bool ignoresInputBlock = false;
    Handler onPress;
    Handler onClick;

    // Named integer values (num, ind, id, Hcount1, Bcount2, ...).
    std::map<std::string, std::int64_t> vars;
    std::int64_t var(const std::string& key, std::int64_t fallback = 0) const;

    ClipScript* script() const { return script_.get(); }
    template <class T>
    T* scriptAs() const { return dynamic_cast<T*>(script_.get()); }

    // Bounds of the current frame's own shapes and of the visible subtree, in
    // this clip's coordinates.
    Rect ownBounds(bool hitOnly) const;
    Rect subtreeBounds(bool hitOnly) const;
    bool ownHit(double lx, double ly) const {
        if (hitBox_.frame != frame_) findHitBox();
        const HitBox& box = hitBox_;
        if (!box.any || lx < box.x0 || lx > box.x1 || ly < box.y0 || ly > box.y1) return false;
        return hitsAShape(lx, ly);
    }
    // Maps a point of the parent's space into this clip's space.
    void toLocal(double px, double py, double& lx, double& ly) const {
        double s = scale == 0 ? 1e-9 : scale;
        lx = (px - x) / s;
        ly = (py - y) / s;
    }
    // Stage position and scale of this clip's origin.
    void stageTransform(double& ox, double& oy, double& s) const;
    Rect stageBounds() const;  // of the visible subtree
    double stageAlpha() const;
    bool visibleOnStage() const;

private:
    friend class Scene;
    void showFrame(int frame);
    void reconcileChildren();
    void runPendingEntries();
    std::shared_ptr<Clip> build(const ChildDef& def, int defIndex);
    void detach();
    void childrenChanged() {
        childByNameStale_ = true;
        ++childrenSerial_;
    }
    void notePlaying();

    Scene& scene_;
    const ClipClass* cls_;
    std::string name_;
    Clip* parent_ = nullptr;
    std::vector<std::shared_ptr<Clip>> children_;
    int defIndex_ = -1;  // which timeline entry of the parent placed it; -1 = none
    int frame_ = 1;
    bool playing_ = false;
    bool needsEntry_ = true;  // built, frame 1 entry not yet run
    std::uint64_t frameSerial_ = 0;
    std::unique_ptr<ClipScript> script_;
    std::map<std::string, ChildOverride> overrides_;  // applied to children it builds
    // The children by name, for a clip with many (the strip's icons and
    // slots are looked up by name again and again); built at the first
    // lookup after the children changed, the first of a name kept.
    mutable std::unordered_map<std::string_view, Clip*> childByName_;
    mutable bool childByNameStale_ = true;
    std::uint64_t childrenSerial_ = 0;
    // The box around the shapes of the frame shown that take presses (edges
    // included): a press outside it needs no look at each shape.
    struct HitBox {
        int frame = 0;  // the frame it was found for; 0 = none yet
        bool any = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    mutable HitBox hitBox_;
    void findHitBox() const;
    bool hitsAShape(double lx, double ly) const;
    bool notedPlaying_ = false;  // in the scene's list of clips that may play
};

}  // namespace kh
