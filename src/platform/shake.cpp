#include "platform/shake.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <set>

#include "platform/clip.h"
#include "platform/scheduler.h"

namespace kh {
namespace {

// The clips shaking now, held weakly: a clip that goes away ends its shake.
std::set<std::weak_ptr<const Clip>, std::owner_less<>>& running() {
    static std::set<std::weak_ptr<const Clip>, std::owner_less<>> shakes;
    return shakes;
}

void sweep() {
    auto& shakes = running();
    for (auto it = shakes.begin(); it != shakes.end();) {
        if (it->expired()) it = shakes.erase(it);
        else ++it;
    }
}

// Three swings, dying away; 0 at the start and at the end.
double swing(std::int64_t elapsed) {
    const double t = static_cast<double>(elapsed) / static_cast<double>(kShakeMs);
    return kShakePx * std::sin(2 * std::numbers::pi * 3 * t) * (1 - t);
}

}  // namespace

bool shaking(const Clip& clip) {
    auto& shakes = running();
    auto it = shakes.find(clip.weak_from_this());
    return it != shakes.end() && !it->expired();
}

bool shake(Scheduler& clock, Clip& clip) {
    sweep();
    if (shaking(clip)) return false;
    std::weak_ptr<Clip> weak = clip.weak_from_this();
    if (weak.expired()) return false;
    const double home = clip.x;
    const std::int64_t start = clock.now();
    // What the shake last wrote: anything else found there means another
    // part of the game has moved the clip.
    auto written = std::make_shared<double>(home);
    auto id = std::make_shared<TimerId>(0);
    Scheduler* owner = &clock;
    *id = clock.every(kShakeStepMs, [weak, home, start, written, id, owner] {
        auto c = weak.lock();
        auto finish = [&] {
            owner->cancel(*id);
            if (c) running().erase(std::weak_ptr<const Clip>(c));
            sweep();
        };
        if (!c || c->x != *written) {
            finish();
            return;
        }
        const std::int64_t elapsed = owner->now() - start;
        if (elapsed >= kShakeMs) {
            c->x = home;
            finish();
            return;
        }
        c->x = home + swing(elapsed);
        *written = c->x;
    });
    running().insert(std::weak_ptr<const Clip>(weak));
    return true;
}

}  // namespace kh
