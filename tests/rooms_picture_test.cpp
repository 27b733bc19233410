// What a player sees of the rooms in the window: every hotspot in play is
// drawn with its name on top, and a tap reaches it.
#if defined(KEYHOLE_HAVE_DESKTOP) && __has_include("desktop/renderer.h")
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/renderer.h"
#include "rooms_fixture.h"

namespace kh::test {
namespace {

Rect onStage(const desktop::DrawItem& item) {
    const Shape& s = *item.shape;
    return {item.ox + s.x * item.s, item.oy + s.y * item.s, s.w * item.s, s.h * item.s};
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 && inner.x + inner.w <= outer.x + outer.w + 0.5 &&
           inner.y + inner.h <= outer.y + outer.h + 0.5;
}

// The words drawn over the clip's area that nothing drawn later covers.
std::string wordsShownOn(const Scene& scene, const Clip& clip) {
    Rect area = clip.stageBounds();
    auto items = desktop::displayList(scene);
    std::string words;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto& it = items[i];
        if (it.kind != desktop::DrawItem::Kind::Shape || it.shape->kind != Shape::Kind::Text || it.text.empty()) continue;
        Rect box = onStage(it);
        if (!inside(box, area)) continue;
        bool covered = std::any_of(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end(), [&](auto& later) {
            if (later.kind != desktop::DrawItem::Kind::Shape || later.shape->kind == Shape::Kind::Text) return false;
            if (!later.shape->fill || later.shape->fill->a < 200 || later.alpha < 0.8) return false;
            return inside(box, onStage(later));
        });
        if (!covered) words += it.text + " ";
    }
    return words;
}

void checkView(GameHarness& h, const std::string& holder) {
    RoomView& view = viewAt(h, holder + "/dor");
    auto reactive = desktop::reactiveClips(h.game->scene);
    for (std::size_t i = 1; i < view.list().size(); ++i) {
        Clip* d = view.hotspot(view.list().intAt(i));
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(d->path());
        EXPECT_NE(std::find(reactive.begin(), reactive.end(), d), reactive.end()) << "a tap does not reach it";
        std::string words = wordsShownOn(h.game->scene, *d);
        EXPECT_NE(words.find(d->name()), std::string::npos) << words;
        EXPECT_GT(words.size(), d->name().size() + 4) << "shows no name: " << words;
    }
}

TEST(RoomsPicture, EveryHotspotInPlayIsDrawnWithItsNameAndCanBeTapped) {
    for (int frame = 4; frame <= 12; ++frame) {
        GameHarness h;
        h.toMain();
        h.top().gotoAndStop(frame);
        SCOPED_TRACE("frame " + std::to_string(frame));
        checkView(h, "holder");
        if (frame == 11) {
            for (int k : {1, 7, 8}) {
                h.click("holder/dor/d" + std::to_string(k));
                checkView(h, "holder/dor/m" + std::to_string(k) + "/holder");
                h.click("holder/Down_btn");
            }
        }
    }
}

}  // namespace
}  // namespace kh::test
#endif
