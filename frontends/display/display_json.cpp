/*
 * Turns a display list into JSON arrays in two forms, both keeping the list's back-to-front order.
 * One hands a renderer each shape in its clip's units together with origin and scale; the other
 * works out stage boxes and drops what cannot be seen. They share the helper functions that name
 * the kinds.
 */
#include "display/display_json.h"

#include <nlohmann/json.hpp>

namespace kh::display {
namespace {

const char* shapeKind(Shape::Kind k) {
    switch (k) {
        case Shape::Kind::Rect: return "rect";
        case Shape::Kind::Ellipse: return "ellipse";
        case Shape::Kind::Text: return "text";
        case Shape::Kind::Line: return "line";
        case Shape::Kind::Image: return "image";
    }
    return "rect";
}

const char* itemKind(DrawItem::Kind k) {
    switch (k) {
        case DrawItem::Kind::Shape: return "shape";
        case DrawItem::Kind::Glow: return "glow";
        case DrawItem::Kind::Outline: return "outline";
        case DrawItem::Kind::Banner: return "banner";
        case DrawItem::Kind::Interstitial: return "interstitial";
    }
    return "shape";
}

nlohmann::json colour(const Colour& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

nlohmann::json toJson(const std::vector<DrawItem>& items) {
    nlohmann::json out = nlohmann::json::array();
    for (const DrawItem& d : items) {
        nlohmann::json j{{"k", itemKind(d.kind)}, {"a", d.alpha}};
        // Without a shape there is only the stage box to write; reading d.shape below relies on
        // this check.
        if (d.kind != DrawItem::Kind::Shape || !d.shape) {
            j["box"] = {d.box.x, d.box.y, d.box.w, d.box.h};
            out.push_back(std::move(j));
            continue;
        }
        const Shape& sh = *d.shape;
        j["t"] = shapeKind(sh.kind);
        j["x"] = sh.x, j["y"] = sh.y, j["w"] = sh.w, j["h"] = sh.h;
        j["ox"] = d.ox, j["oy"] = d.oy, j["s"] = d.s;
        if (sh.fill) j["fill"] = colour(*sh.fill);
        if (sh.stroke) j["stroke"] = colour(*sh.stroke);
        j["sw"] = sh.strokeWidth;
        if (sh.kind == Shape::Kind::Rect && sh.radius > 0) j["r"] = sh.radius;
        if (sh.kind == Shape::Kind::Image) j["src"] = sh.image;
        if (sh.kind == Shape::Kind::Text) {
            j["text"] = d.text;
            j["size"] = sh.size;
            j["align"] = sh.align;
        }
        out.push_back(std::move(j));
    }
    return out;
}

nlohmann::json seenJson(const std::vector<DrawItem>& items, double stageWidth, double stageHeight) {
    nlohmann::json out = nlohmann::json::array();
    for (const DrawItem& d : items) {
        nlohmann::json j;
        if (d.kind != DrawItem::Kind::Shape || !d.shape) {
            j["kind"] = itemKind(d.kind);
            j["box"] = {d.box.x, d.box.y, d.box.w, d.box.h};
        } else {
            const Shape& sh = *d.shape;
            // Pictures and text count without fill or stroke; the other kinds need one of them.
            bool painted = sh.kind == Shape::Kind::Image || sh.kind == Shape::Kind::Text || sh.fill || sh.stroke;
            if (!painted) continue;
            j["kind"] = sh.kind == Shape::Kind::Image ? "picture" : shapeKind(sh.kind);
            // A line's w and h are its end point, so the extent is a difference and may be
            // negative: (10, 50) to (40, 20) at scale 1 and origin 0 gives [10, 50, 30, -30].
            if (sh.kind == Shape::Kind::Line)
                j["box"] = {d.ox + sh.x * d.s, d.oy + sh.y * d.s, (sh.w - sh.x) * d.s, (sh.h - sh.y) * d.s};
            else
                j["box"] = {d.ox + sh.x * d.s, d.oy + sh.y * d.s, sh.w * d.s, sh.h * d.s};
            if (sh.kind == Shape::Kind::Image) j["file"] = sh.image;
            if (sh.kind == Shape::Kind::Text) j["text"] = d.text;
        }
        auto& b = j["box"];
        double x = b[0], y = b[1], w = b[2], h = b[3];
        // Flips a negative extent so the test below sees a proper rectangle: y 50 with h -30
        // becomes y 20 with h 30. Only the local copies change; the box written out keeps its
        // sign.
        if (w < 0) x += w, w = -w;
        if (h < 0) y += h, h = -h;
        if (x >= stageWidth || y >= stageHeight || x + w <= 0 || y + h <= 0) continue;
        j["alpha"] = d.alpha;
        out.push_back(std::move(j));
    }
    return out;
}

}  // namespace kh::display
