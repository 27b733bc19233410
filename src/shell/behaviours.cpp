#include "shell/behaviours.h"

#include <stdexcept>

namespace kh {

// A class whose binding waits: bound by its first clip, or by bindDeferred.
struct Behaviours::Deferred {
    Game& game;
    const ClipClass& cls;
    const Binder& bind;
    ScriptFactory bound;

    const ScriptFactory& factory() {
        if (!bound) bound = bind(game, cls);
        return bound;
    }
};

void Behaviours::define(const std::string& kind, Binder bind) {
    if (!kinds_.emplace(kind, std::move(bind)).second)
        throw std::logic_error("the behaviour \"" + kind + "\" is defined twice");
}

void Behaviours::bindAll(Game& game, const ContentLibrary& content, Scene& scene) {
    const bool checked = content.checkedAtBuild();
    for (const auto& [name, cls] : content.classes()) {
        if (cls.behaviour.empty()) continue;
        auto it = kinds_.find(cls.behaviour);
        if (it == kinds_.end())
            throw ContentError(cls.source + ": class " + name + ": no behaviour called \"" + cls.behaviour +
                               "\" in the game");
        if (!checked) {
            scene.registerScript(name, it->second(game, cls));
            continue;
        }
        auto later = std::make_shared<Deferred>(Deferred{game, cls, it->second, nullptr});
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
