#pragma once
// The kinds of thing the game knows how to run. A content class says which
// kind it is ("behaviour": "dial lock") and gives the facts of its member in
// "rules"; the game keeps one behaviour per kind. When the game is built,
// every class that names a kind is bound to it: the kind reads and checks the
// class's rules then (a fault is a one-line error naming the file and class),
// and hands back what makes the script of each clip of that class. Content
// checked when it was compiled (ContentLibrary::checkedAtBuild) had all of
// that done by the build: its classes are bound when their first clip is
// made, so the game's start reads only the rules its first screen needs.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content.h"
#include "platform/scene.h"

namespace kh {

class Game;

class Behaviours {
public:
    // Reads one class of the kind and returns the maker of its clips' scripts.
    // Throws ContentError (use ruleError) on rules that do not fit the kind.
    using Binder = std::function<ScriptFactory(Game& game, const ClipClass& cls)>;

    // A kind defined twice is a fault of the game: std::logic_error.
    void define(const std::string& kind, Binder bind);
    bool defines(const std::string& kind) const { return kinds_.count(kind) > 0; }

    // Binds every class of the content that names a kind; a class naming a
    // kind the game does not know is a ContentError naming file and class,
    // whether the content was checked at build or not. The binders must
    // outlive the scene (the game holds both).
    void bindAll(Game& game, const ContentLibrary& content, Scene& scene);
    // Binds now the classes whose binding waits for their first clip (ahead
    // of need, once the first screen is up), reading each class then; the
    // others are bound already.
    void bindDeferred();

private:
    struct Deferred;
    std::map<std::string, Binder, std::less<>> kinds_;
    std::vector<std::shared_ptr<Deferred>> deferred_;
};

// "content/60_dials.json: class Symbol4copy19_447 (dial lock): what".
[[noreturn]] void ruleError(const ClipClass& cls, const std::string& what);

}  // namespace kh
