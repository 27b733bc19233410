#pragma once
// What a content class shows of itself: its words and its pictures, on one
// frame or on any. A part a player taps must show one or the other.
#include <string>

#include "platform/content.h"

namespace kh::test {

// The words a class draws, joined; frame 0 means on any frame.
inline std::string wordsOf(const ClipClass& c, int frame = 0) {
    std::string out;
    for (auto& layer : c.art)
        if (frame == 0 || (frame >= layer.from && frame <= layer.to))
            for (auto& s : layer.shapes)
                if (s.kind == Shape::Kind::Text) out += s.text + " ";
    return out;
}

// Whether a class draws a picture; frame 0 means on any frame.
inline bool drawsPicture(const ClipClass& c, int frame = 0) {
    for (auto& layer : c.art)
        if (frame == 0 || (frame >= layer.from && frame <= layer.to))
            for (auto& s : layer.shapes)
                if (s.kind == Shape::Kind::Image) return true;
    return false;
}

// Shows what it is: a picture, or a few words.
inline bool showsItself(const ClipClass& c) { return drawsPicture(c) || wordsOf(c).size() > 4; }

}  // namespace kh::test
