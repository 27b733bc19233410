#pragma once
// What a player can see and tap right now, judged from the display list and
// the scene's hit-testing: every clip armed for a tap stands on the stage, a
// tap somewhere on it reaches it, and its words show, neither under another
// clip's art nor run over by another clip's words.
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "display/display_list.h"
#include "platform/scene.h"
#if defined(KEYHOLE_HAVE_DESKTOP) && __has_include("desktop/renderer.h")
#include <SDL_ttf.h>

#include "desktop/renderer.h"
#define KEYHOLE_STAGE_CHECK_FONT 1
#endif

namespace kh::test {

inline constexpr double kStageWidth = 800, kStageHeight = 480;

#ifdef KEYHOLE_STAGE_CHECK_FONT
// The window's font at each pixel size, closed again when the program ends.
class MeasuringFonts {
public:
    TTF_Font* at(int px) {
        if (path_.empty()) return nullptr;
        // Our own hold on the font library (it counts its users).
        if (!opened_) {
            if (TTF_Init() != 0) return nullptr;
            opened_ = true;
        }
        TTF_Font*& f = fonts_[px];
        if (!f) f = TTF_OpenFont(path_.c_str(), px);
        return f;
    }
    ~MeasuringFonts() {
        for (auto& [px, f] : fonts_)
            if (f) TTF_CloseFont(f);
        if (opened_) TTF_Quit();
    }

private:
    std::string path_ = desktop::findFont();
    std::map<int, TTF_Font*> fonts_;
    bool opened_ = false;
};
#endif

// The words' own width at a pixel size: measured with the window's font when
// there is one, else a generous average.
inline double wordsWidth(const std::string& words, int px) {
#ifdef KEYHOLE_STAGE_CHECK_FONT
    static MeasuringFonts fonts;
    int w = 0, h = 0;
    if (TTF_Font* f = fonts.at(px); f && TTF_SizeUTF8(f, words.c_str(), &w, &h) == 0) return w;
#endif
    return 0.6 * px * static_cast<double>(words.size());
}

inline bool overlap(const Rect& a, const Rect& b, double slack = 0.5) {
    return a.x + slack < b.x + b.w && b.x + slack < a.x + a.w && a.y + slack < b.y + b.h && b.y + slack < a.y + a.h;
}

inline bool covers(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 && inner.x + inner.w <= outer.x + outer.w + 0.5 &&
           inner.y + inner.h <= outer.y + outer.h + 0.5;
}

// The box of a shape on the stage.
inline Rect shapeOnStage(const display::DrawItem& item) {
    const Shape& s = *item.shape;
    return {item.ox + s.x * item.s, item.oy + s.y * item.s, s.w * item.s, s.h * item.s};
}

// Where the words of a text shape are drawn: their own width (shrunk to the
// box when too wide), placed by the shape's alignment, as the renderer does.
inline Rect wordsOnStage(const display::DrawItem& item) {
    const Shape& s = *item.shape;
    Rect box = shapeOnStage(item);
    int px = static_cast<int>(std::lround(s.size * item.s));
    double w = std::min(box.w, wordsWidth(item.text, std::max(px, 1)));
    double h = std::min(box.h, px * 1.2);
    double x = box.x + (box.w - w) / 2;
    if (s.align == "left") x = box.x;
    else if (s.align == "right") x = box.x + box.w - w;
    return {x, box.y + (box.h - h) / 2, w, h};
}

inline bool isWords(const display::DrawItem& d) {
    return d.kind == display::DrawItem::Kind::Shape && d.shape->kind == Shape::Kind::Text && !d.text.empty() &&
           (!d.shape->fill || d.shape->fill->a > 0) && d.alpha > 0.05;
}

// A picture drawn where the player can see it.
inline bool isPicture(const display::DrawItem& d) {
    return d.kind == display::DrawItem::Kind::Shape && d.shape->kind == Shape::Kind::Image && d.alpha > 0.05;
}

// Art that hides what lies under it. A picture counts with its whole box:
// words must not sit under one even where it happens to be see-through.
inline bool isOpaqueArt(const display::DrawItem& d) {
    if (isPicture(d)) return d.alpha >= 0.8;
    return d.kind == display::DrawItem::Kind::Shape && d.shape->kind != Shape::Kind::Text &&
           d.shape->kind != Shape::Kind::Line && d.shape->fill && d.shape->fill->a >= 200 && d.alpha >= 0.8;
}

// The clip that drew each display item, by index: matched on the shape and
// the origin the clip stands at (shapes are shared between clips of a class).
inline std::vector<const Clip*> drawers(const Scene& scene, const std::vector<display::DrawItem>& items) {
    std::map<std::tuple<const Shape*, long, long>, const Clip*> at;
    auto key = [](const Shape* sh, double ox, double oy) {
        return std::make_tuple(sh, std::lround(ox * 100), std::lround(oy * 100));
    };
    scene.forEach([&](Clip& k) {
        if (!k.visibleOnStage()) return;
        double ox, oy, s;
        k.stageTransform(ox, oy, s);
        for (auto& layer : k.clipClass().art) {
            if (k.currentFrame() < layer.from || k.currentFrame() > layer.to) continue;
            for (auto& sh : layer.shapes) at[key(&sh, ox, oy)] = &k;
        }
    });
    std::vector<const Clip*> out(items.size(), nullptr);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != display::DrawItem::Kind::Shape) continue;
        auto it = at.find(key(items[i].shape, items[i].ox, items[i].oy));
        if (it != at.end()) out[i] = it->second;
    }
    return out;
}

inline bool inSubtree(const Clip* c, const Clip& top) {
    for (; c; c = c->parent())
        if (c == &top) return true;
    return false;
}

inline Rect intersection(const Rect& a, const Rect& b) {
    double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::min(a.x + a.w, b.x + b.w) - x, std::min(a.y + a.h, b.y + b.h) - y};
}

// Input is held back from a clip while an animation plays around it.
inline bool inputHeldBack(const Clip& c) {
    for (const Clip* k = c.parent(); k; k = k->parent())
        if (!k->mouseChildren && !c.ignoresInputBlock) return true;
    return !c.mouseEnabled;
}

// The clips armed for a tap that a player could see: handler set, shown, with
// some area and some of it on the stage (icons parked off the stage are out
// of play), and input not held back.
inline std::vector<const Clip*> armedClips(const Scene& scene) {
    std::vector<const Clip*> out;
    const Rect stage{0, 0, kStageWidth, kStageHeight};
    scene.forEach([&](Clip& c) {
        if (!(c.onPress || c.onClick) || !c.visibleOnStage() || inputHeldBack(c)) return;
        Rect b = c.stageBounds();
        if (!b.empty() && overlap(b, stage, 0)) out.push_back(&c);
    });
    return out;
}

// What is wrong with what the player sees and can tap, one line per fault;
// empty when all is well. `open` is what the player is looking at (the open
// close-up, the open page, the whole stage): everything armed in it counts;
// outside it, what a tap reaches away from it (the strip, the arrows, the
// back button). What the open close-up covers on purpose is left alone.
inline std::vector<std::string> stageProblems(const Scene& scene, const Clip& open) {
    std::vector<std::string> problems;
    auto items = display::displayList(scene);
    auto reactive = display::reactiveClips(scene);
    const Rect stage{0, 0, kStageWidth, kStageHeight};
    auto describe = [](const Rect& r) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "[%g %g %g %g]", r.x, r.y, r.w, r.h);
        return std::string(buf);
    };
    auto armed = armedClips(scene);
    auto drawer = drawers(scene, items);
    auto ownerName = [&](std::size_t i) { return drawer[i] ? drawer[i]->path() : std::string("the stage"); };
    // The armed clip whose words an item is: the innermost armed clip around its drawer.
    auto armedOwner = [&](std::size_t i) -> const Clip* {
        for (const Clip* k = drawer[i]; k; k = k->parent())
            if (std::find(armed.begin(), armed.end(), k) != armed.end()) return k;
        return nullptr;
    };
    const Rect openArea = open.stageBounds();
    for (const Clip* c : armed) {
        const std::string who = c->path();
        Rect b = c->stageBounds();
        if (!inSubtree(c, open)) {
            if (std::find(reactive.begin(), reactive.end(), c) == reactive.end()) continue;
            if (overlap(b, openArea)) continue;
        }
        // Taps on the part of it on the stage: what they reach instead.
        Rect seen = intersection(b, stage);
        constexpr int kSamples = 9;
        bool reached = false, takenByArmed = false;
        for (int n = 0; n < kSamples * kSamples && !reached; ++n) {
            double x = seen.x + seen.w * ((n % kSamples) + 0.5) / kSamples;
            double y = seen.y + seen.h * ((n / kSamples) + 0.5) / kSamples;
            const Clip* t = scene.hitTest(x, y);
            reached = inSubtree(t, *c);
            for (const Clip* k = t; k && !takenByArmed; k = k->parent())
                takenByArmed = std::find(armed.begin(), armed.end(), k) != armed.end();
        }
        // Sticking out of the stage under plain art that takes its taps: scrolled
        // out of view (the next page of the strip under its foot).
        if (!covers(stage, b) && !reached && !takenByArmed) continue;
        if (!covers(stage, b)) problems.push_back(who + " stands off the stage at " + describe(b));
        if (!reached) problems.push_back(who + ": no tap on it reaches it");
        std::set<std::size_t> mine;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (inSubtree(drawer[i], *c)) mine.insert(i);
        int shown = 0;
        for (std::size_t i : mine) {
            // A picture of its own shows what it is, as words would.
            if (isPicture(items[i]) && overlap(shapeOnStage(items[i]), stage, 0)) {
                ++shown;
                continue;
            }
            if (!isWords(items[i])) continue;
            // Words of a nested armed clip are judged with that clip.
            if (armedOwner(i) != c) {
                ++shown;
                continue;
            }
            Rect words = wordsOnStage(items[i]);
            std::string fault;
            for (std::size_t j = i + 1; j < items.size() && fault.empty(); ++j) {
                if (mine.count(j)) continue;
                if (isOpaqueArt(items[j]) && overlap(words, shapeOnStage(items[j])))
                    fault = "under the art of " + ownerName(j);
                else if (isWords(items[j]) && overlap(words, wordsOnStage(items[j])))
                    fault = "run over by \"" + items[j].text + "\" of " + ownerName(j);
            }
            // Words drawn earlier still show unless art between covers them.
            for (std::size_t j = 0; j < i && fault.empty(); ++j) {
                if (mine.count(j) || !isWords(items[j])) continue;
                Rect other = wordsOnStage(items[j]);
                if (!overlap(words, other)) continue;
                Rect both = intersection(words, other);
                bool hidden = false;
                for (std::size_t k = j + 1; k < i && !hidden; ++k)
                    hidden = isOpaqueArt(items[k]) && covers(shapeOnStage(items[k]), both);
                if (!hidden) fault = "runs over \"" + items[j].text + "\" of " + ownerName(j);
            }
            if (fault.empty())
                ++shown;
            else
                problems.push_back(who + ": \"" + items[i].text + "\" " + fault);
        }
        if (shown == 0) problems.push_back(who + " shows no picture and no words of its own");
    }
    return problems;
}

}  // namespace kh::test
