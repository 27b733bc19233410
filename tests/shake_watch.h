#pragma once
// Watching the shake of a try that does not work, and checking that the try
// left the game record as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "game_fixture.h"
#include "platform/shake.h"

namespace kh::test {

// Follows a running shake step by step to its end; returns the widest swing
// away from `home`. The clip is expected back exactly at `home`.
inline double followShake(GameHarness& h, Clip& c, double home) {
    double widest = 0;
    for (int step = 0; step < 4 * kShakeMs / kShakeStepMs && shaking(c); ++step) {
        h.wait(kShakeStepMs);
        widest = std::max(widest, std::abs(c.x - home));
    }
    EXPECT_FALSE(shaking(c)) << c.path() << " still shaking";
    EXPECT_EQ(c.x, home) << c.path() << " is not back where it started";
    return widest;
}

// Every field of the record, saved or not, as it was.
inline void expectSameRecord(GameRecord before, GameRecord now) {
    auto a = before.fields(), b = now.fields();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool same = std::visit(
            [&](auto* pa) {
                using T = std::remove_pointer_t<decltype(pa)>;
                return *pa == *std::get<T*>(b[i].ptr);
            },
            a[i].ptr);
        EXPECT_TRUE(same) << a[i].name << " changed";
    }
}

}  // namespace kh::test
