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
        if (sh.kind == Shape::Kind::Text) {
            j["text"] = d.text;
            j["size"] = sh.size;
            j["align"] = sh.align;
        }
        out.push_back(std::move(j));
    }
    return out;
}

}  // namespace kh::display
