#include "platform/scene.h"

#include <algorithm>
#include <vector>

namespace kh {
namespace {

// The topmost clip under the point (given in c's parent space) that takes
// input. A clip whose switch is off is transparent: what lies beneath gets
// the press. With its children switched off, a clip takes the presses that
// land on its children itself.
Clip* hit(const Clip& c, double px, double py, bool blocked) {
    if (!c.visible) return nullptr;
    if (c.ignoresInputBlock) blocked = false;
    double lx, ly;
    c.toLocal(px, py, lx, ly);
    bool childrenBlocked = blocked || !c.mouseChildren;
    const auto& kids = c.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const Clip& k = **it;
        if (!k.visible) continue;  // hidden with all it holds
        if (Clip* t = hit(k, lx, ly, childrenBlocked)) return t;
        if (!c.mouseChildren && !blocked && c.mouseEnabled && k.visible) {
            double kx, ky;
            k.toLocal(lx, ly, kx, ky);
            if (k.subtreeBounds(true).contains(kx, ky)) return const_cast<Clip*>(&c);
        }
    }
    if (!blocked && c.mouseEnabled && c.ownHit(lx, ly)) return const_cast<Clip*>(&c);
    return nullptr;
}

// Child positions from the root down to the clip: in their order the clips
// come as a pre-order walk meets them (an ancestor's is a prefix of its).
std::vector<int> treePosition(const Clip& c) {
    std::vector<int> at;
    for (const Clip* k = &c; k->parent(); k = k->parent()) at.push_back(k->parent()->childIndex(*k));
    std::reverse(at.begin(), at.end());
    return at;
}

void walk(Clip& c, const std::function<void(Clip&)>& fn) {
    fn(c);
    for (auto& k : c.children()) walk(*k, fn);
}

std::vector<std::shared_ptr<Clip>> chainOf(Clip* target) {
    std::vector<std::shared_ptr<Clip>> chain;
    for (Clip* c = target; c; c = c->parent()) chain.push_back(c->shared_from_this());
    return chain;
}

}  // namespace

Scene::Scene(const ContentLibrary& content) : content_(content) {}
Scene::~Scene() = default;

void Scene::registerScript(const std::string& className, ScriptFactory factory) {
    // Two behaviours for one class is a fault found at start rather than a
    // clip that silently runs only one of them.
    if (!scripts_.emplace(className, std::move(factory)).second)
        throw ContentError("the class " + className + " is given a behaviour twice");
}

std::unique_ptr<ClipScript> Scene::makeScript(const std::string& className) const {
    auto it = scripts_.find(className);
    if (it == scripts_.end()) return nullptr;
    return it->second();
}

Clip& Scene::start(const std::string& rootClass, const std::string& rootName) {
    root_ = std::make_shared<Clip>(*this, content_.get(rootClass), rootName);
    root_->notePlaying();
    root_->showFrame(1);
    return *root_;
}

void Scene::forEach(const std::function<void(Clip&)>& fn) const {
    if (root_) walk(*root_, fn);
}

bool Scene::notePlaying(Clip& c) {
    std::weak_ptr<Clip> held = c.weak_from_this();
    if (held.expired()) return false;
    mayPlay_.push_back(std::move(held));
    return true;
}

std::vector<std::shared_ptr<Clip>> Scene::playingOnStage() {
    std::vector<std::shared_ptr<Clip>> playing;
    std::erase_if(mayPlay_, [&](const std::weak_ptr<Clip>& noted) {
        auto c = noted.lock();
        if (!c) return true;
        if (!c->playing()) {
            c->notedPlaying_ = false;
            return true;
        }
        if (c->onStage()) playing.push_back(std::move(c));
        return false;
    });
    if (playing.size() < 2) return playing;
    std::vector<std::pair<std::vector<int>, std::shared_ptr<Clip>>> placed;
    for (auto& c : playing) placed.emplace_back(treePosition(*c), std::move(c));
    std::sort(placed.begin(), placed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < placed.size(); ++i) playing[i] = std::move(placed[i].second);
    return playing;
}

void Scene::tick() {
    if (!root_) return;
    std::vector<std::shared_ptr<Clip>> playing = playingOnStage();
    for (auto& c : playing)
        if (c->playing() && c->onStage()) c->advance();
}

Clip* Scene::hitTest(double x, double y) const {
    if (!root_) return nullptr;
    return hit(*root_, x, y, false);
}

void Scene::pointerDown(double x, double y) {
    pointerX_ = x, pointerY_ = y;
    Clip* target = hitTest(x, y);
    pressed_.reset();
    if (!target) return;
    pressed_ = target->shared_from_this();
    for (auto& c : chainOf(target)) {
        if (!c->onPress) continue;
        Handler h = c->onPress;  // the handler may disarm itself
        h(*c);
    }
}

void Scene::pointerUp(double x, double y) {
    pointerX_ = x, pointerY_ = y;
    auto down = pressed_.lock();
    pressed_.reset();
    Clip* target = hitTest(x, y);
    if (!target || target != down.get()) return;
    for (auto& c : chainOf(target)) {
        if (!c->onClick) continue;
        Handler h = c->onClick;
        h(*c);
    }
}

}  // namespace kh
