/*
 * Ties content classes to the binders of their kinds. define() fills kinds_; bindAll() looks up
 * each class's kind there and registers a script factory with the scene, either bound at once or
 * wrapped in a Deferred that binds on first use. The kinds the content names must therefore be
 * defined before bindAll() runs.
 */
#include "shell/behaviours.h"

#include <stdexcept>

namespace kh {

// A class whose binding waits: bound by its first clip, or by bindDeferred.
// The class is read from the content only then.
struct Behaviours::Deferred {
    Game& game;
    const ContentLibrary& content;
    std::string name;
    // Refers to the binder inside kinds_; a std::map keeps its elements in place, so later
    // insertions don't invalidate it.
    const Binder& bind;
    ScriptFactory bound;

    // Keeps the first successful result; if bind throws, bound stays empty and the next call tries
    // again.
    const ScriptFactory& factory() {
        if (!bound) bound = bind(game, content.get(name));
        return bound;
    }
};

void Behaviours::define(const std::string& kind, Binder bind) {
    if (!kinds_.emplace(kind, std::move(bind)).second)
        throw std::logic_error("the behaviour \"" + kind + "\" is defined twice");
}

void Behaviours::bindAll(Game& game, const ContentLibrary& content, Scene& scene) {
    const bool checked = content.checkedAtBuild();
    for (const ClassHeading& h : content.withBehaviour()) {
        std::string name(h.name);
        auto it = kinds_.find(h.behaviour);
        if (it == kinds_.end())
            throw ContentError(*h.source + ": class " + name + ": no behaviour called \"" + std::string(h.behaviour) +
                               "\" in the game");
        if (!checked) {
            scene.registerScript(name, it->second(game, content.get(name)));
            continue;
        }
        // The scene's lambda and deferred_ share this one object, so whichever asks first binds
        // for both.
        auto later = std::make_shared<Deferred>(Deferred{game, content, name, it->second, nullptr});
        deferred_.push_back(later);
        scene.registerScript(name, [later] { return later->factory()(); });
    }
}

void Behaviours::bindDeferred() {
    for (const auto& later : deferred_) later->factory();
}

void ruleError(const ClipClass& cls, const std::string& what) {
    throw ContentError(cls.source + ": class " + cls.name + " (" + cls.behaviour + "): " + what);
}

}  // namespace kh
