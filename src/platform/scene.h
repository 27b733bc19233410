#pragma once
// The scene tree: the root clip, the scripts that give clip classes their
// behaviour, frame ticks, and pointer input with hit-testing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "platform/content.h"

namespace kh {

using ScriptFactory = std::function<std::unique_ptr<ClipScript>()>;

class Scene {
public:
    explicit Scene(const ContentLibrary& content);
    ~Scene();

    const ContentLibrary& content() const { return content_; }

    // Behaviour for a clip class; clips built later get a fresh script.
    // A class given a behaviour twice is a ContentError.
    void registerScript(const std::string& className, ScriptFactory factory);
    // For a test's stand-in: the class gets this behaviour instead of its own.
    void replaceScript(const std::string& className, ScriptFactory factory) {
        scripts_[className] = std::move(factory);
    }
    std::unique_ptr<ClipScript> makeScript(const std::string& className) const;

    // Builds the root clip of that class and shows its frame 1.
    Clip& start(const std::string& rootClass, const std::string& rootName = "root");
    Clip& root() const { return *root_; }
    bool started() const { return root_ != nullptr; }

    // One frame: every playing clip on stage advances by one frame, outer
    // clips first.
    void tick();

    // Pointer input in stage units. A press goes to the topmost clip under the
    // point that takes input, then to its ancestors; a click needs the
    // release on the same clip.
    void pointerDown(double x, double y);
    void pointerUp(double x, double y);
    double pointerX() const { return pointerX_; }
    double pointerY() const { return pointerY_; }
    Clip* hitTest(double x, double y) const;

    // Pre-order walk of the clips on stage.
    void forEach(const std::function<void(Clip&)>& fn) const;

    // A clip of this scene has started playing: the ticks look at the clips
    // noted here only, as most of the time none plays. False when the clip is
    // not held by a shared_ptr (then it is in no tree the ticks reach).
    bool notePlaying(Clip& c);

    double width = 800, height = 480;

private:
    // The noted clips playing on stage, in the order of a pre-order walk;
    // those stopped or gone leave the notes.
    std::vector<std::shared_ptr<Clip>> playingOnStage();

    const ContentLibrary& content_;
    std::map<std::string, ScriptFactory> scripts_;
    std::shared_ptr<Clip> root_;
    std::weak_ptr<Clip> pressed_;
    std::vector<std::weak_ptr<Clip>> mayPlay_;
    double pointerX_ = 0, pointerY_ = 0;
};

}  // namespace kh
