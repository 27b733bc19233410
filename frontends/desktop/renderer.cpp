/*
 * Turns a display list into SDL draw calls, and can do the same on an in-memory surface that is
 * then saved as PNG. paint() works out the scale from stage to output, which the drawing helpers
 * share, and then draws the items in list order so that later ones cover earlier ones. Vector art
 * becomes point lists that are filled as triangles. Text and pictures become textures kept in
 * caches, so a repeated frame does not rasterise them again. Those textures belong to the
 * renderer, which therefore has to outlive the Painter.
 */
#include "desktop/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <stb_image_write.h>

#include "platform/sim_ads.h"

namespace kh::desktop {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCornerSegments = 8;
constexpr int kEllipseSegments = 64;
constexpr std::size_t kMaxTextImages = 400;
// The pictures kept, in screens of the output size, and at least this many bytes.
constexpr std::size_t kScreensOfPictures = 8;
constexpr std::size_t kMinPictureBytes = 8u << 20;

// Corners of a rounded rectangle, clockwise from the top-left arc; always the
// same number of points, so an inset copy pairs up point by point.
std::vector<SDL_FPoint> roundedRect(double x, double y, double w, double h, double r) {
    // The radius is held to half the shorter side so that arcs cannot overlap: a 10 by 4 box asked
    // for radius 8 gets 2.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    std::vector<SDL_FPoint> pts;
    pts.reserve(4 * (kCornerSegments + 1));
    const double cx[4] = {x + r, x + w - r, x + w - r, x + r};
    const double cy[4] = {y + r, y + r, y + h - r, y + h - r};
    for (int corner = 0; corner < 4; ++corner) {
        // With y pointing down, angle pi is the left end of the top-left arc, and each corner
        // continues a quarter turn on from there. Both ends of an arc are included, giving 9
        // points per corner and 36 in all, even at radius 0, where the 9 coincide.
        double start = kPi + corner * kPi / 2;
        for (int i = 0; i <= kCornerSegments; ++i) {
            double t = start + (kPi / 2) * i / kCornerSegments;
            pts.push_back({static_cast<float>(cx[corner] + r * std::cos(t)),
                           static_cast<float>(cy[corner] + r * std::sin(t))});
        }
    }
    return pts;
}

std::vector<SDL_FPoint> ellipse(double x, double y, double w, double h) {
    std::vector<SDL_FPoint> pts;
    pts.reserve(kEllipseSegments);
    double rx = w / 2, ry = h / 2;
    // x, y, w and h are the bounding box. The first point is not repeated at the end, because
    // polygon() and ring() join the last point to the first themselves.
    for (int i = 0; i < kEllipseSegments; ++i) {
        double t = 2 * kPi * i / kEllipseSegments;
        pts.push_back({static_cast<float>(x + rx + rx * std::cos(t)), static_cast<float>(y + ry + ry * std::sin(t))});
    }
    return pts;
}

SDL_Color colour(const Colour& c, double alpha) {
    // Item alpha multiplies the colour's own: 200 at 0.5 gives 100. The clamp keeps a product
    // above 255 from wrapping round in the byte.
    return {c.r, c.g, c.b, static_cast<Uint8>(std::lround(std::clamp(c.a * alpha, 0.0, 255.0)))};
}

}  // namespace

std::string findFont() {
    if (const char* env = std::getenv("KEYHOLE_FONT"); env && *env) {
        // A path set by hand is final: if it does not exist the result is empty, and the usual
        // places are not tried.
        return std::filesystem::exists(env) ? std::string(env) : std::string();
    }
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                          "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

Painter::Painter(SDL_Renderer* renderer, std::string fontPath)
    : r_(renderer), fontPath_(std::move(fontPath)), pictures_(renderer) {
    // Without the font library the path is emptied, which makes hasFont() false and font() return
    // null, so text is skipped while everything else still draws.
    if (!TTF_WasInit() && TTF_Init() != 0) fontPath_.clear();
}

Painter::~Painter() {
    // The text textures are destroyed by hand here, so the renderer must still exist at this
    // point.
    for (auto& [key, img] : images_) SDL_DestroyTexture(img.texture);
    if (font_) TTF_CloseFont(font_);
}

void Painter::paint(const std::vector<DrawItem>& items, double stageWidth, double stageHeight) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    // The two axes scale independently: a 480 by 320 stage on a 960 by 960 output gives 2 across
    // and 3 down. A stage without a size falls back to 1, which avoids dividing by zero.
    sx_ = stageWidth > 0 ? w / stageWidth : 1;
    sy_ = stageHeight > 0 ? h / stageHeight : 1;
    // Geometry drawn without a texture uses the renderer's blend mode, so the translucent polygons
    // and rings depend on this setting. Code that changes it has to put it back.
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    for (auto& d : items) {
        switch (d.kind) {
            case DrawItem::Kind::Shape:
                if (d.shape->kind == Shape::Kind::Text) text(d);
                else if (d.shape->kind == Shape::Kind::Image) picture(d);
                else shape(d);
                break;
            case DrawItem::Kind::Glow: glow(d.box); break;
            case DrawItem::Kind::Outline: outline(d.box); break;
            case DrawItem::Kind::Banner: banner(d.box, false); break;
            case DrawItem::Kind::Interstitial: banner(d.box, true); break;
        }
    }
}

void Painter::shape(const DrawItem& d) {
    const Shape& sh = *d.shape;
    // Geometry in the clip's units, mapped to output pixels at the end.
    auto toPixels = [&](std::vector<SDL_FPoint> pts) {
        for (auto& p : pts) {
            p.x = static_cast<float>((d.ox + p.x * d.s) * sx_);
            p.y = static_cast<float>((d.oy + p.y * d.s) * sy_);
        }
        return pts;
    };
    // For a line, w and h hold the second end point, not a size. The stroke colour wins over the
    // fill, and the width uses the mean of both scales: width 2 at scales 2 and 1 becomes 3
    // pixels, and never less than 1.
    if (sh.kind == Shape::Kind::Line) {
        if (!sh.stroke && !sh.fill) return;
        SDL_Color c = colour(sh.stroke ? *sh.stroke : *sh.fill, d.alpha);
        line((d.ox + sh.x * d.s) * sx_, (d.oy + sh.y * d.s) * sy_, (d.ox + sh.w * d.s) * sx_,
             (d.oy + sh.h * d.s) * sy_, std::max(1.0, sh.strokeWidth * d.s * (sx_ + sy_) / 2), c);
        return;
    }
    // A negative inset grows the shape. The corner radius moves with it so that the band keeps an
    // even width: radius 10 with insets of -2 and 2 gives 12 outside and 8 inside.
    auto outlineAt = [&](double inset) {
        double x = sh.x + inset, y = sh.y + inset, w = sh.w - 2 * inset, h = sh.h - 2 * inset;
        if (sh.kind == Shape::Kind::Ellipse) return ellipse(x, y, std::max(w, 0.0), std::max(h, 0.0));
        return roundedRect(x, y, std::max(w, 0.0), std::max(h, 0.0), std::max(sh.radius - inset, 0.0));
    };
    if (sh.fill && sh.kind == Shape::Kind::Rect && sh.radius <= 0) {
        // Square corners: a plain fill, much cheaper than triangles.
        SDL_Color c = colour(*sh.fill, d.alpha);
        SDL_FRect r{static_cast<float>((d.ox + sh.x * d.s) * sx_), static_cast<float>((d.oy + sh.y * d.s) * sy_),
                    static_cast<float>(sh.w * d.s * sx_), static_cast<float>(sh.h * d.s * sy_)};
        // Opaque fills skip blending. The mode is set back to blend below, since the items that
        // follow rely on it.
        SDL_SetRenderDrawBlendMode(r_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        if (c.a > 0) SDL_RenderFillRectF(r_, &r);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    } else if (sh.fill) {
        polygon(toPixels(outlineAt(0)), colour(*sh.fill, d.alpha));
    }
    if (sh.stroke && sh.strokeWidth > 0) {
        // At least one output pixel wide, so thin frames stay visible when the window is small.
        double half = std::max(sh.strokeWidth / 2, 0.5 / (d.s * std::min(sx_, sy_)));
        // Both outlines come from the same function, so they have equal point counts, which ring()
        // requires.
        ring(toPixels(outlineAt(-half)), toPixels(outlineAt(half)), colour(*sh.stroke, d.alpha));
    }
}

void Painter::text(const DrawItem& d) {
    const Shape& sh = *d.shape;
    SDL_Color c = colour(sh.fill ? *sh.fill : Colour{255, 255, 255, 255}, d.alpha);
    double x = (d.ox + sh.x * d.s) * sx_, y = (d.oy + sh.y * d.s) * sy_;
    double w = sh.w * d.s * sx_, h = sh.h * d.s * sy_;
    // Glyphs are rasterised for the vertical scale alone; the horizontal stretch is applied when
    // the texture is copied.
    int px = static_cast<int>(std::lround(sh.size * d.s * sy_));
    // Leaving before image() keeps invisible text from being rasterised and from taking a place in
    // the cache.
    if (px < 1 || c.a == 0) return;
    const TextImage* img = image(d.text, px);
    if (!img) return;
    // The text follows the stage's stretch; too wide for its box, it shrinks.
    double tw = img->w * (sx_ / sy_), th = img->h;
    if (w > 0 && tw > w) {
        double k = w / tw;
        tw *= k, th *= k;
    }
    // Centred unless the alignment is exactly "left" or "right"; vertically it is centred in each
    // case.
    double tx = x + (w - tw) / 2;
    if (sh.align == "left") tx = x;
    else if (sh.align == "right") tx = x + w - tw;
    double ty = y + (h - th) / 2;
    SDL_FRect dst{static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tw), static_cast<float>(th)};
    // One cached texture serves the same words in different colours, so colour and alpha are set
    // before each copy and nothing is assumed from the last one.
    SDL_SetTextureColorMod(img->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(img->texture, c.a);
    SDL_RenderCopyF(r_, img->texture, nullptr, &dst);
}

namespace {

// The pixel size to rasterise a picture at so that it is sharp in both
// directions of its box on the output (the stage may be stretched).
void rasterSize(const Shape& sh, double boxW, double boxH, int& w, int& h) {
    double iw = sh.imageWidth > 0 ? sh.imageWidth : sh.w, ih = sh.imageHeight > 0 ? sh.imageHeight : sh.h;
    // The larger ratio wins, so neither direction is enlarged on screen: a 200 by 100 image in a
    // 300 by 300 box has ratios 1.5 and 3, and is rasterised at 600 by 300. The next line caps the
    // longer side at 4096 pixels.
    double scale = std::max(boxW / iw, boxH / ih);
    scale = std::min(scale, 4096.0 / std::max(iw, ih));
    // The small subtraction stops rounding noise from adding a pixel: 300.0000000001 stays 300
    // instead of becoming 301.
    w = std::max(1, static_cast<int>(std::ceil(iw * scale - 1e-6)));
    h = std::max(1, static_cast<int>(std::ceil(ih * scale - 1e-6)));
}

}  // namespace

void Painter::picture(const DrawItem& d) {
    const Shape& sh = *d.shape;
    double x = (d.ox + sh.x * d.s) * sx_, y = (d.oy + sh.y * d.s) * sy_;
    double w = sh.w * d.s * sx_, h = sh.h * d.s * sy_;
    int a = static_cast<int>(std::lround(std::clamp(d.alpha, 0.0, 1.0) * 255));
    // Boxes under half a pixel and fully transparent pictures leave before the cache is asked.
    // This also keeps zero sizes out of the divisions in rasterSize().
    if (w < 0.5 || h < 0.5 || a == 0) return;
    int pw = 0, ph = 0;
    rasterSize(sh, w, h, pw, ph);
    // The size comes from the same function that prefetch() uses, so a picture fetched ahead can
    // be asked for here at the size it was made. Without a texture, nothing is drawn for this
    // item.
    SDL_Texture* tex = pictures_.get(sh.image, pw, ph);
    if (!tex) return;
    SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(a));
    SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderCopyF(r_, tex, nullptr, &dst);
}

void Painter::prefetch(const Scene& scene, int outputWidth, int outputHeight) {
    // A phone-sized session keeps a few screens' worth of pictures: what is
    // shown, the walls next to it and some close-ups.
    std::size_t screen = static_cast<std::size_t>(std::max(outputWidth, 1)) * std::max(outputHeight, 1) * 4;
    std::size_t budget = std::max(kMinPictureBytes, kScreensOfPictures * screen);
    pictures_.setBudget(budget);
    // Computed from the arguments rather than taken from sx_ and sy_, which are not set until
    // paint() runs.
    double sx = scene.width > 0 ? outputWidth / scene.width : 1, sy = scene.height > 0 ? outputHeight / scene.height : 1;
    std::vector<PictureCache::Want> wants;
    std::size_t planned = 0;
    for (const display::PictureUse& use : display::picturesAhead(scene)) {
        // Leaving the loop, rather than skipping one entry, relies on the list being ordered from
        // nearest to farthest.
        if (use.near == display::PictureUse::Near::Level) break;  // too far to be worth its memory
        int pw = 0, ph = 0;
        rasterSize(*use.shape, use.w * sx, use.h * sy, pw, ph);
        planned += static_cast<std::size_t>(pw) * ph * 4;
        // What is shown now always; past that, prefetching would only push out what is shown.
        if (use.near != display::PictureUse::Near::Now && planned > budget - screen) break;
        wants.push_back({use.shape->image, pw, ph});
    }
    pictures_.prefetch(wants);
}

void Painter::label(const std::string& words, double x, double y, double w, double h, double size, SDL_Color c) {
    Shape sh;
    sh.kind = Shape::Kind::Text;
    sh.x = x, sh.y = y, sh.w = w, sh.h = h, sh.size = size;
    sh.fill = Colour{c.r, c.g, c.b, c.a};
    DrawItem d;
    // The item points at a local shape, which is fine because text() finishes with it before this
    // function returns.
    d.shape = &sh;
    d.text = words;
    text(d);
}

void Painter::glow(const Rect& b) {
    // A soft warm halo just outside the clip.
    const Uint8 alphas[3] = {170, 100, 45};
    for (int i = 0; i < 3; ++i) {
        // In stage units, the bands run from 1 to 3, 3 to 5 and 5 to 7 outside the box, each
        // fainter than the last. They share edges without overlapping, so no blend is doubled.
        double in = 1 + 2 * i, out = in + 2;
        auto ringAt = [&](double grow) {
            auto pts = roundedRect(b.x - grow, b.y - grow, b.w + 2 * grow, b.h + 2 * grow, 4 + grow);
            for (auto& p : pts) p.x = static_cast<float>(p.x * sx_), p.y = static_cast<float>(p.y * sy_);
            return pts;
        };
        ring(ringAt(out), ringAt(in), {255, 225, 110, alphas[i]});
    }
}

void Painter::outline(const Rect& b) {
    // Two output pixels of bright magenta over one of black: visible on any art.
    auto ringPx = [&](double grow) {
        auto pts = roundedRect(b.x * sx_ - grow, b.y * sy_ - grow, b.w * sx_ + 2 * grow, b.h * sy_ + 2 * grow, 0);
        return pts;
    };
    ring(ringPx(3), ringPx(2), {0, 0, 0, 220});
    ring(ringPx(2), ringPx(0), {255, 60, 220, 255});
}

void Painter::banner(const Rect& b, bool fullScreen) {
    // The panel is built in output pixels, but label() takes stage units because text() applies
    // the scale itself.
    auto pts = roundedRect(b.x * sx_, b.y * sy_, b.w * sx_, b.h * sy_, 0);
    polygon(pts, fullScreen ? SDL_Color{30, 30, 36, 245} : SDL_Color{235, 235, 225, 255});
    if (fullScreen) {
        label("Advertisement", b.x, b.y + b.h / 2 - 60, b.w, 60, 40, {230, 230, 230, 255});
        label("tap anywhere to close", b.x, b.y + b.h / 2 + 10, b.w, 40, 22, {180, 180, 190, 255});
    } else {
        label("Advertisement", b.x, b.y, b.w, b.h, 18, {60, 60, 60, 255});
    }
}

TTF_Font* Painter::font(int px) {
    if (fontPath_.empty()) return nullptr;
    // One face opened once, set to each size as text of that size is drawn
    // (the drawn words are kept as images, so sizes change seldom).
    if (!font_) {
        font_ = TTF_OpenFont(fontPath_.c_str(), px);
        if (!font_) {
            // Forgetting the path means a font that cannot be opened is tried once, not again for
            // each piece of text.
            fontPath_.clear();
            return nullptr;
        }
        TTF_SetFontWrappedAlign(font_, TTF_WRAPPED_ALIGN_CENTER);
        fontPx_ = px;
    }
    if (px != fontPx_ && TTF_SetFontSize(font_, px) != 0) return nullptr;
    fontPx_ = px;
    return font_;
}

const Painter::TextImage* Painter::image(const std::string& words, int px) {
    // The size is part of the key, so "24:Start" and "30:Start" are separate images.
    std::string key = std::to_string(px) + ":" + words;
    if (auto it = images_.find(key); it != images_.end()) {
        // Moves the key to the front without copying it; splice keeps the stored iterator valid.
        // The pointer returned here belongs to the cache and holds until that entry is evicted.
        recent_.splice(recent_.begin(), recent_, it->second.use);
        return &it->second;
    }
    TTF_Font* f = font(px);
    if (!f) return nullptr;
    // Drawn white; the colour comes from the texture's colour modulation.
    SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, words.c_str(), {255, 255, 255, 255}, 0);
    if (!surf) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, surf);
    TextImage img{tex, surf->w, surf->h, {}};
    // The size has been copied out by now, and freeing before the texture check means the failure
    // path does not leak the surface.
    SDL_FreeSurface(surf);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);  // stretched text stays smooth
    // The map and the list hold the same keys. The least recently used one goes before the new one
    // is added, so the count stays within the limit, and its key is read from the list before
    // being popped.
    if (images_.size() >= kMaxTextImages) {
        auto old = images_.find(recent_.back());
        SDL_DestroyTexture(old->second.texture);
        images_.erase(old);
        recent_.pop_back();
    }
    recent_.push_front(key);
    img.use = recent_.begin();
    return &images_.emplace(key, img).first->second;
}

void Painter::polygon(const std::vector<SDL_FPoint>& pts, SDL_Color c) {
    if (pts.size() < 3 || c.a == 0) return;
    // A fan of triangles around the average of the points, which fills correctly for convex
    // outlines such as those built above. With 4 points the last triangle is 0, 4, 1, closing the
    // shape.
    SDL_FPoint centre{0, 0};
    for (auto& p : pts) centre.x += p.x, centre.y += p.y;
    centre.x /= static_cast<float>(pts.size());
    centre.y /= static_cast<float>(pts.size());
    std::vector<SDL_Vertex> v;
    v.reserve(pts.size() + 1);
    v.push_back({centre, c, {0, 0}});
    for (auto& p : pts) v.push_back({p, c, {0, 0}});
    std::vector<int> idx;
    idx.reserve(pts.size() * 3);
    for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
        idx.push_back(0);
        idx.push_back(1 + i);
        idx.push_back(1 + (i + 1) % static_cast<int>(pts.size()));
    }
    SDL_RenderGeometry(r_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

void Painter::ring(const std::vector<SDL_FPoint>& outer, const std::vector<SDL_FPoint>& inner, SDL_Color c) {
    if (outer.size() != inner.size() || outer.size() < 3 || c.a == 0) return;
    int n = static_cast<int>(outer.size());
    std::vector<SDL_Vertex> v;
    v.reserve(2 * n);
    // Outer points take indices 0 to n-1 and inner ones n to 2n-1, so point i faces n+i. With n =
    // 64, the last edge joins 63 and 127 back to 0 and 64.
    for (auto& p : outer) v.push_back({p, c, {0, 0}});
    for (auto& p : inner) v.push_back({p, c, {0, 0}});
    std::vector<int> idx;
    idx.reserve(6 * n);
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        // Two triangles per edge; degenerate edges (square corners) add nothing.
        idx.insert(idx.end(), {i, j, n + j, i, n + j, n + i});
    }
    SDL_RenderGeometry(r_, nullptr, v.data(), 2 * n, idx.data(), static_cast<int>(idx.size()));
}

void Painter::line(double x1, double y1, double x2, double y2, double width, SDL_Color c) {
    double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    if (len <= 0 || c.a == 0) return;
    // Half the width along the normal: from (0,0) to (10,0) at width 2 the offset is (0,1), giving
    // corners (0,1), (10,1), (10,-1) and (0,-1). A line of zero length has no normal and was
    // turned away above.
    double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    auto pt = [](double x, double y) { return SDL_FPoint{static_cast<float>(x), static_cast<float>(y)}; };
    SDL_Vertex v[4] = {{pt(x1 + nx, y1 + ny), c, {0, 0}},
                       {pt(x2 + nx, y2 + ny), c, {0, 0}},
                       {pt(x2 - nx, y2 - ny), c, {0, 0}},
                       {pt(x1 - nx, y1 - ny), c, {0, 0}}};
    int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, nullptr, v, 4, idx, 6);
}

SurfacePtr renderPicture(const Scene& scene, int width, int height, const DisplayOptions& options,
                         const std::string& fontPath, std::string& err) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    if (!surface) {
        err = std::string("cannot make a picture: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface.get());
    if (!r) {
        err = std::string("cannot draw a picture: ") + SDL_GetError();
        return nullptr;
    }
    {
        // The inner block destroys the Painter, and with it its textures, before the renderer
        // goes.
        Painter painter(r, fontPath);
        painter.setArtDirectory(scene.content().artDirectory());
        painter.paint(displayList(scene, options), scene.width, scene.height);
        // Presenting flushes the queued draw calls into the surface, which outlives the renderer
        // and is returned to the caller.
        SDL_RenderPresent(r);
    }
    SDL_DestroyRenderer(r);
    return surface;
}

bool writePng(SDL_Surface* surface, const std::string& path, std::string& err) {
    // The PNG writer wants three bytes per pixel in R, G, B order. The pitch is passed along
    // because rows may be padded: 5 pixels take 15 bytes but can occupy 16.
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0));
    if (!rgb) {
        err = std::string("cannot convert the picture: ") + SDL_GetError();
        return false;
    }
    if (!stbi_write_png(path.c_str(), rgb->w, rgb->h, 3, rgb->pixels, rgb->pitch)) {
        err = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace kh::desktop
