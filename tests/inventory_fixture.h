#pragma once
// A game on its first wall, with helpers to take items as the pickups do and
// to check the strip against the inventory list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace kh::test {

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override { h.toMain(); }

    Strip& strip() { return h.game->strip; }
    std::vector<std::int64_t>& list() { return h.rec().array; }
    Clip& icon(std::int64_t id) { return h.at("pannals/content/md" + std::to_string(id)); }
    Clip& marker(int k) { return h.at("pannals/content/nn" + std::to_string(k)); }
    Clip& content() { return h.at("pannals/content"); }

    // A clip standing in for an object in a room.
    Clip& object() {
        objects_.push_back(std::make_shared<Clip>(h.game->scene, realContent().get("CoverClip"), "object"));
        return *objects_.back();
    }
    // Takes the item as a pickup spot does, and lets the fly animation end.
    void take(std::int64_t id) {
        h.game->strip.takeInto(object(), id);
        h.wait(450);
    }
    // The items held, as if taken earlier (first = slot 0).
    void hold(std::vector<std::int64_t> ids) {
        for (std::int64_t id = 1; id <= 52; ++id) icon(id).x = -500;
        list() = std::move(ids);
        h.game->strip.layOut();
    }
    // The icon of entry k stands on nn<k>; every other icon is parked.
    void expectStripMatchesList() {
        for (std::int64_t id = 1; id <= 52; ++id) {
            int k = h.rec().indexInArray(id);
            Clip& i = icon(id);
            if (k >= 0) {
                EXPECT_EQ(i.x, marker(k).x) << "md" << id << " should stand on nn" << k;
                EXPECT_EQ(i.y, marker(k).y) << "md" << id << " should stand on nn" << k;
            } else {
                EXPECT_EQ(i.x, -500) << "md" << id << " should be parked";
            }
        }
    }
    // Ids whose icons show frame 2, and slots whose markers do.
    std::vector<std::int64_t> selectedIcons() {
        std::vector<std::int64_t> out;
        for (std::int64_t id = 1; id <= 52; ++id)
            if (icon(id).currentFrame() == 2) out.push_back(id);
        return out;
    }
    std::vector<int> highlightedSlots() {
        std::vector<int> out;
        for (int k = 0; h.game->strip.slotMarker(k); ++k)
            if (marker(k).currentFrame() == 2) out.push_back(k);
        return out;
    }

    GameHarness h;

private:
    std::vector<std::shared_ptr<Clip>> objects_;
};

}  // namespace kh::test
