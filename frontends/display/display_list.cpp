/*
 * Flattens the scene's tree of clips into a back-to-front list of things to draw, with outlines
 * and adverts added on top on request. The list can be reduced to a single hash, so that two
 * pictures are compared cheaply. The same walk over classes and frames also predicts which
 * pictures will be needed next, the most urgent first, and hit tests find the clips that react to
 * a press. Items point at shapes owned by the content, so a list must not outlive it.
 */
#include "display/display_list.h"

#include <cmath>
#include <functional>
#include <set>

#include "platform/sim_ads.h"
#include "rooms/wall_graph.h"

namespace kh::display {
namespace {

// px, py, ps and pa are the parent's origin, scale and alpha on the stage. With a parent at x 100
// and scale 2, a child at x 10 and scale 0.5 gets origin 120 and scale 1.
void walk(const Clip& c, double px, double py, double ps, double pa, std::vector<DrawItem>& out) {
    if (!c.visible) return;
    double a = pa * c.alpha;
    // Alpha multiplies down the tree, so a fully transparent clip hides its children as well and
    // the whole branch can be skipped.
    if (a <= 0) return;
    double ox = px + c.x * ps, oy = py + c.y * ps, s = ps * c.scale;
    // Pushed before the clip's own art, so the glow lies beneath it.
    if (c.glow) {
        Rect b = c.subtreeBounds(false);
        if (!b.empty()) {
            DrawItem g;
            g.kind = DrawItem::Kind::Glow;
            g.box = {ox + b.x * s, oy + b.y * s, b.w * s, b.h * s};
            g.alpha = a;
            out.push_back(std::move(g));
        }
    }
    int frame = c.currentFrame();
    for (auto& layer : c.clipClass().art) {
        if (frame < layer.from || frame > layer.to) continue;
        for (auto& sh : layer.shapes) {
            DrawItem d;
            d.shape = &sh;
            d.ox = ox, d.oy = oy, d.s = s, d.alpha = a;
            if (sh.kind == Shape::Kind::Text) {
                d.text = sh.bindText ? c.text : sh.text;
                if (d.text.empty()) continue;
            }
            out.push_back(std::move(d));
        }
    }
    // Children come after the art of their parent and are therefore drawn over it.
    for (auto& k : c.children()) walk(*k, ox, oy, s, a, out);
}

// A class drawn as it looks on its frame 1, without a clip of it in the scene.
void walkClass(const ContentLibrary& lib, const ClipClass& cls, double ox, double oy, double s, double a,
               const std::string& text, std::vector<DrawItem>& out) {
    for (auto& layer : cls.art) {
        if (layer.from > 1 || layer.to < 1) continue;
        for (auto& sh : layer.shapes) {
            DrawItem d;
            d.shape = &sh;
            d.ox = ox, d.oy = oy, d.s = s, d.alpha = a;
            if (sh.kind == Shape::Kind::Text) {
                d.text = sh.bindText ? text : sh.text;
                if (d.text.empty()) continue;
            }
            out.push_back(std::move(d));
        }
    }
    // No clip exists here to ask, so the checks that walk makes on a live clip are made on the
    // child's definition, and its text is handed down for the shapes that bind text.
    for (auto& def : cls.children) {
        if (!def.existsOn(1) || !def.visible || def.alpha <= 0) continue;
        if (const ClipClass* k = lib.find(def.className))
            walkClass(lib, *k, ox + def.x * s, oy + def.y * s, s * def.scale, a * def.alpha, def.text, out);
    }
}

// Bounds of the hit shapes on frame 1, in the class's own units. A child's box is scaled and
// shifted into its parent's units before it is joined in.
Rect classBounds(const ContentLibrary& lib, const ClipClass& cls) {
    Rect r;
    for (auto& layer : cls.art) {
        if (layer.from > 1 || layer.to < 1) continue;
        for (auto& sh : layer.shapes)
            if (sh.hit) r = r.united({sh.x, sh.y, sh.w, sh.h});
    }
    for (auto& def : cls.children) {
        const ClipClass* k = lib.find(def.className);
        if (!k || !def.existsOn(1) || !def.visible) continue;
        Rect b = classBounds(lib, *k);
        if (!b.empty()) r = r.united({def.x + b.x * def.scale, def.y + b.y * def.scale, b.w * def.scale, b.h * def.scale});
    }
    return r;
}

// True when inner is outer itself or lies anywhere below it. A null inner, as from a hit test that
// found nothing, gives false.
bool within(const Clip* inner, const Clip* outer) {
    for (const Clip* c = inner; c; c = c->parent())
        if (c == outer) return true;
    return false;
}

// Takes the bytes in order, so the same bytes in another order generally give another hash. The
// multiplication is meant to wrap; unsigned overflow is well defined.
std::uint64_t mix(std::uint64_t h, const void* data, std::size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Hashes the raw bytes of v, so T must have no padding and hold its value directly. A std::string
// would contribute its internals instead of its characters.
template <class T>
std::uint64_t mixValue(std::uint64_t h, const T& v) {
    return mix(h, &v, sizeof v);
}

}  // namespace

std::vector<DrawItem> displayList(const Scene& scene, const DisplayOptions& options) {
    std::vector<DrawItem> out;
    if (!scene.started()) return out;
    walk(scene.root(), 0, 0, 1, 1, out);
    if (options.outlines) {
        for (const Clip* c : reactiveClips(scene)) {
            DrawItem d;
            d.kind = DrawItem::Kind::Outline;
            d.box = c->stageBounds();
            out.push_back(std::move(d));
        }
    }
    if (options.ads) {
        // The content may say how the adverts look; else a plain stand-in.
        const ContentLibrary& lib = scene.content();
        auto advert = [&](const char* cls, DrawItem::Kind fallback, Rect box) {
            if (const ClipClass* c = lib.find(cls)) {
                walkClass(lib, *c, box.x, box.y, 1, 1, "", out);
                return;
            }
            DrawItem d;
            d.kind = fallback;
            d.box = box;
            out.push_back(std::move(d));
        };
        if (options.ads->bannerShown())
            advert(kBannerClass, DrawItem::Kind::Banner,
                   {options.ads->bannerX(), options.ads->bannerY(), scene.width - options.ads->bannerX(),
                    SimulatedAdService::kBannerHeight});
        // Added last, so the interstitial covers the scene, the outlines and the banner.
        if (options.ads->interstitialShowing())
            advert(kInterstitialClass, DrawItem::Kind::Interstitial, {0, 0, scene.width, scene.height});
    }
    return out;
}

std::optional<Rect> interstitialCloseArea(const ContentLibrary& lib) {
    const ClipClass* c = lib.find(kInterstitialClass);
    if (!c) return std::nullopt;
    // The interstitial is drawn from the stage origin at scale 1, so the child's placement is
    // already in stage units. A missing child or an unknown class for it gives no area.
    for (auto& def : c->children) {
        if (def.name != "close_btn") continue;
        const ClipClass* k = lib.find(def.className);
        if (!k) break;
        Rect b = classBounds(lib, *k);
        return Rect{def.x + b.x * def.scale, def.y + b.y * def.scale, b.w * def.scale, b.h * def.scale};
    }
    return std::nullopt;
}

namespace {

// Collects the pictures of a class and of every class it may place, at the
// scale the class is drawn at: on every frame, or as built on one frame.
class PictureWalk {
public:
    static constexpr int kEveryFrame = 0;
    PictureWalk(const ContentLibrary& lib, std::vector<PictureUse>& out) : lib_(lib), out_(out) {}

    // Stamped on each picture as it is added. The caller changes it between passes, so it must be
    // set before the pass it describes.
    PictureUse::Near near = PictureUse::Near::Now;

    void visit(const ClipClass& cls, double scale, const std::map<std::string, ChildOverride>& overrides,
               int frame = kEveryFrame) {
        // The same class with other children put in (a holder with another
        // wall's room view) is another walk.
        std::string key = cls.name + "@" + std::to_string(scale) + "#" + std::to_string(frame) + overridesKey(overrides);
        // Each combination is walked once over all passes, which also ends the recursion when a
        // class leads back to itself with the same key.
        if (!visited_.insert(key).second) return;
        art(cls, scale, frame);
        for (const ChildDef& def : cls.children) {
            // Visibility is not checked: a child that starts hidden may be shown later, so its
            // pictures count.
            if (frame != kEveryFrame && !def.existsOn(frame)) continue;
            // Works on a copy, because the definition belongs to the shared content and the
            // override holds only for this placement.
            ChildDef d = def;
            if (auto it = overrides.find(d.name); it != overrides.end()) d.apply(it->second);
            // A child is built on its own frame 1.
            if (const ClipClass* k = lib_.find(d.className))
                visit(*k, scale * d.scale, d.overrides, frame == kEveryFrame ? kEveryFrame : 1);
        }
    }

    // Only the class's own pictures.
    void art(const ClipClass& cls, double scale, int frame = kEveryFrame) {
        for (auto& layer : cls.art) {
            if (frame != kEveryFrame && (frame < layer.from || frame > layer.to)) continue;
            for (auto& sh : layer.shapes)
                if (sh.kind == Shape::Kind::Image) add(sh, scale);
        }
    }

private:
    static std::string overridesKey(const std::map<std::string, ChildOverride>& overrides) {
        std::string k;
        for (const auto& [name, o] : overrides) {
            k += "/" + name + "=" + o.className.value_or("") + "*" + std::to_string(o.scale.value_or(1));
            if (!o.children.empty()) k += "{" + overridesKey(o.children) + "}";
        }
        return k;
    }
    void add(const Shape& sh, double scale) {
        double w = sh.w * scale, h = sh.h * scale;
        // Sizes are rounded to whole units: 100.4 by 50 and 99.8 by 50 both end in "@100x50" and
        // are listed once. The first use wins and keeps its nearness, so the urgent passes must
        // run first.
        std::string key = sh.image + "@" + std::to_string(std::lround(w)) + "x" + std::to_string(std::lround(h));
        if (seen_.insert(key).second) out_.push_back({&sh, w, h, near});
    }

    const ContentLibrary& lib_;
    std::vector<PictureUse>& out_;
    std::set<std::string> visited_, seen_;
};

// The frames of the top clip the current wall's arrows lead to; none when
// the content has no wall rules or this frame is no wall.
std::vector<int> wallsNextTo(const Scene& scene) {
    std::vector<int> frames;
    if (!scene.content().rules(WallGraph::kSection)) return frames;
    try {
        WallGraph graph(scene.content());
        const Clip& top = scene.root();
        const WallRow* row = graph.atFrame(top.currentFrame());
        if (!row) return frames;
        for (const auto& to : {row->right, row->left, row->down})
            if (to)
                if (int f = top.clipClass().frameOfLabel(*to); f > 0 && f != top.currentFrame()) frames.push_back(f);
    } catch (const ContentError&) {
        // Broken wall rules are the game's to report; the pictures just come later.
    }
    return frames;
}

}  // namespace

std::vector<PictureUse> picturesAhead(const Scene& scene) {
    std::vector<PictureUse> out;
    if (!scene.started()) return out;
    const ContentLibrary& lib = scene.content();
    PictureWalk walk(lib, out);
    // Runs fn on the scene's clips with each one's accumulated stage scale, so that picture sizes
    // come out in stage units.
    auto standing = [&](const std::function<void(Clip&, double)>& fn) {
        scene.forEach([&](Clip& c) {
            double x = 0, y = 0, s = 1;
            c.stageTransform(x, y, s);
            fn(c, s);
        });
    };
    // What is shown now ...
    standing([&](Clip& c, double s) {
        if (c.visibleOnStage()) walk.art(c.clipClass(), s, c.currentFrame());
    });
    // ... then the walls the arrows lead to, as they are built ...
    walk.near = PictureUse::Near::NextWall;
    const ClipClass& top = scene.root().clipClass();
    for (int frame : wallsNextTo(scene))
        for (const ChildDef& def : top.children)
            if (def.existsOn(frame))
                if (const ClipClass* k = lib.find(def.className)) walk.visit(*k, def.scale, def.overrides, 1);
    // ... then what stands hidden, then what stands on its other frames (the
    // close-ups; the top clip's other frames are the rest of the level) ...
    walk.near = PictureUse::Near::OtherFrames;
    // Visible clips were covered by the first pass at the same size, so what this adds comes from
    // the hidden ones.
    standing([&](Clip& c, double s) { walk.art(c.clipClass(), s, c.currentFrame()); });
    standing([&](Clip& c, double s) {
        // The top clip gives only its own art here; visiting it would pull in its children on
        // every frame, which is left to the last pass.
        if (&c == &scene.root()) walk.art(c.clipClass(), s);
        else walk.visit(c.clipClass(), s, {});
    });
    // ... then everything else the level can show.
    walk.near = PictureUse::Near::Level;
    walk.visit(top, 1, {});
    return out;
}

// Mixes member by member, which keeps padding out of the hash. A shape counts by its address, so
// hashes are comparable only within one run and while the content stays loaded.
std::uint64_t fingerprint(const std::vector<DrawItem>& items) {
    std::uint64_t h = 1469598103934665603ull;
    for (auto& d : items) {
        h = mixValue(h, d.kind);
        h = mixValue(h, d.shape);
        h = mixValue(h, d.ox);
        h = mixValue(h, d.oy);
        h = mixValue(h, d.s);
        h = mixValue(h, d.alpha);
        h = mix(h, d.text.data(), d.text.size());
        h = mixValue(h, d.box.x);
        h = mixValue(h, d.box.y);
        h = mixValue(h, d.box.w);
        h = mixValue(h, d.box.h);
    }
    return h;
}

// Lists the clips with a press or click handler that a pointer can really reach, by hit testing
// sample points. A clip covered at all its points is left out.
std::vector<const Clip*> reactiveClips(const Scene& scene) {
    std::vector<const Clip*> out;
    if (!scene.started()) return out;
    constexpr int kSamples = 7;  // per side: catches shapes with holes and overlaps
    std::vector<std::pair<double, double>> points;
    // The centre of every hit shape in the subtree: small parts of a large clip count too.
    std::function<void(const Clip&, double, double, double)> centres = [&](const Clip& k, double px, double py,
                                                                          double ps) {
        if (!k.visible) return;
        double ox = px + k.x * ps, oy = py + k.y * ps, s = ps * k.scale;
        for (auto& layer : k.clipClass().art) {
            if (k.currentFrame() < layer.from || k.currentFrame() > layer.to) continue;
            // Lines are skipped because their w and h are an end point, so the centre formula
            // would not hold.
            for (auto& sh : layer.shapes)
                if (sh.hit && sh.kind != Shape::Kind::Line)
                    points.emplace_back(ox + (sh.x + sh.w / 2) * s, oy + (sh.y + sh.h / 2) * s);
        }
        for (auto& child : k.children()) centres(*child, ox, oy, s);
    };
    scene.forEach([&](Clip& c) {
        if (!c.onPress && !c.onClick) return;
        if (!c.visibleOnStage()) return;
        Rect b = c.stageBounds();
        if (b.empty()) return;
        points.clear();
        // Centres of a 7 by 7 grid of cells, i % 7 being the column and i / 7 the row. A box 70
        // wide at x 0 is sampled at 5, 15 and so on up to 65.
        for (int i = 0; i < kSamples * kSamples; ++i)
            points.emplace_back(b.x + b.w * ((i % kSamples) + 0.5) / kSamples,
                                b.y + b.h * ((i / kSamples) + 0.5) / kSamples);
        // centres applies the clip's own position and scale itself, so it must start from the
        // parent's transform; a clip without a parent starts from the identity.
        double px = 0, py = 0, ps = 1;
        if (c.parent()) c.parent()->stageTransform(px, py, ps);
        centres(c, px, py, ps);
        for (auto [x, y] : points) {
            // The hit may be a part inside the clip, hence the climb through parents. One
            // reachable point is enough, and returning at once lists the clip a single time.
            if (within(scene.hitTest(x, y), &c)) {
                out.push_back(&c);
                return;
            }
        }
    });
    return out;
}

}  // namespace kh::display
