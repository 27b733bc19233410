#include "shell/behaviours.h"

#include <stdexcept>

namespace kh {

void Behaviours::define(const std::string& kind, Binder bind) {
    if (!kinds_.emplace(kind, std::move(bind)).second)
        throw std::logic_error("the behaviour \"" + kind + "\" is defined twice");
}

void Behaviours::bindAll(Game& game, const ContentLibrary& content, Scene& scene) const {
    for (const auto& [name, cls] : content.classes()) {
        if (cls.behaviour.empty()) continue;
        auto it = kinds_.find(cls.behaviour);
        if (it == kinds_.end())
            throw ContentError(cls.source + ": class " + name + ": no behaviour called \"" + cls.behaviour +
                               "\" in the game");
        scene.registerScript(name, it->second(game, cls));
    }
}

void ruleError(const ClipClass& cls, const std::string& what) {
    throw ContentError(cls.source + ": class " + cls.name + " (" + cls.behaviour + "): " + what);
}

}  // namespace kh
