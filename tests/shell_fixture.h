#pragma once
// Shell tests: the real content, plus a stand-in end overlay `nMc` (frames
// labelled "a2" and "adv", animation `ins`) when the content has none yet.
#include "game_fixture.h"

namespace kh::test {

inline const ContentLibrary& contentWithEndOverlay() {
    static const ContentLibrary lib = [] {
        ContentLibrary l = realContent();
        const std::string top = topLevelClass(l).name;
        bool has = false;
        for (const ChildDef& c : l.get(top).children) has = has || c.name == "nMc";
        if (!has) {
            ClipClass anim;
            anim.name = "TestEndAnimation";
            anim.frames = 20;
            l.add(anim);
            ClipClass overlay;
            overlay.name = "TestEndOverlay";
            overlay.frames = 4;
            overlay.labels = {{"a2", 2}, {"adv", 4}};
            ChildDef ins;
            ins.name = "ins";
            ins.className = "TestEndAnimation";
            overlay.children.push_back(ins);
            l.add(overlay);
            ChildDef nMc;
            nMc.name = "nMc";
            nMc.className = "TestEndOverlay";
            nMc.from = 4;
            nMc.to = 15;
            l.extend(top, {nMc});
        }
        l.validate();
        return l;
    }();
    return lib;
}

// The end overlay's animation at frame `frame`, playing, under "a2".
inline Clip& playEndAnimation(GameHarness& h, int frame) {
    Clip& overlay = h.at("nMc");
    overlay.gotoAndStop("a2");
    Clip& anim = *overlay.child("ins");
    anim.gotoAndPlay(frame);
    return anim;
}

}  // namespace kh::test
