/*
 * Runs timers, tweens and frame ticks on a clock that moves only inside advance(). That loop
 * repeatedly picks the earliest due event, sets the time to it and runs it, so callbacks see their
 * own due time in now() and may add or cancel events before the next pick. Tweens move at frame
 * ticks and land exactly on their targets at their end. Timers and tweens draw their ids from one
 * counter.
 */
#include "platform/scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/clip.h"

namespace kh {

double applyEase(Ease e, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3);
        // Overshoots before settling: t = 0.5 gives about 1.09, so a tweened value can briefly
        // pass its target.
        case Ease::OutBack: {
            const double c1 = 1.70158, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
        }
    }
    return t;
}

TimerId Scheduler::after(std::int64_t ms, std::function<void()> fn) {
    TimerId id = nextId_++;
    // The upper bound keeps now_ + ms from overflowing; a negative delay becomes due now, and runs
    // at the next advance(), even advance(0).
    ms = std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::int64_t>::max() - now_);
    timers_[id] = {now_ + ms, 0, std::move(fn)};
    return id;
}

TimerId Scheduler::every(std::int64_t ms, std::function<void()> fn) {
    TimerId id = nextId_++;
    // At least 1 ms, since a period of 0 marks a one-shot timer.
    ms = std::clamp<std::int64_t>(ms, 1, std::numeric_limits<std::int64_t>::max() - now_);
    timers_[id] = {now_ + ms, ms, std::move(fn)};
    return id;
}

// A cancelled tween leaves its clip where the last frame put it, and its done is not run.
void Scheduler::cancel(TimerId id) {
    timers_.erase(id);
    tweens_.erase(id);
}

TimerId Scheduler::tween(std::shared_ptr<Clip> clip, TweenTo to, double seconds, Ease ease, std::function<void()> done) {
    TimerId id = nextId_++;
    Tween t;
    t.from = {clip->x, clip->y, clip->alpha, clip->scale};
    t.clip = std::move(clip);
    t.to = to;
    t.start = now_;
    t.end = now_ + static_cast<std::int64_t>(std::llround(std::max(seconds, 0.0) * 1000));
    t.ease = ease;
    t.done = std::move(done);
    tweens_[id] = std::move(t);
    return id;
}

// Counted from the total of frames, so rounding does not build up: at 30 fps the ticks fall at 33,
// 66 and 100 ms.
std::int64_t Scheduler::nextFrameTime() const { return (frames_ + 1) * 1000 / fps_; }

std::int64_t Scheduler::nextDue() const {
    std::int64_t due = std::numeric_limits<std::int64_t>::max();
    for (auto& [id, t] : timers_) due = std::min(due, t.due);
    for (auto& [id, t] : tweens_) due = std::min(due, t.end);
    return due;
}

// Properties without a target are left alone. With OutQuad at half time k is 0.75, so x from 100
// to 200 stands at 175.
void Scheduler::apply(Tween& t, double progress) {
    double k = applyEase(t.ease, progress);
    auto mix = [&](const std::optional<double>& from, const std::optional<double>& to, double& out) {
        if (to) out = *from + (*to - *from) * k;
    };
    mix(t.from.x, t.to.x, t.clip->x);
    mix(t.from.y, t.to.y, t.clip->y);
    mix(t.from.alpha, t.to.alpha, t.clip->alpha);
    mix(t.from.scale, t.to.scale, t.clip->scale);
}

void Scheduler::updateTweens() {
    for (auto& [id, t] : tweens_) {
        double span = static_cast<double>(t.end - t.start);
        apply(t, span <= 0 ? 1.0 : static_cast<double>(now_ - t.start) / span);
    }
}

void Scheduler::advance(std::int64_t ms) {
    constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
    // Saturates rather than wrapping past the end of time.
    ms = std::max<std::int64_t>(ms, 0);
    const std::int64_t target = ms > kNever - now_ ? kNever : now_ + ms;
    for (;;) {
        // The earliest thing due; at the same moment timers go first, then
        // tween ends, then the frame tick.
        TimerId timerId = 0, tweenId = 0;
        // The maps run in id order and the comparisons are strict, so of equal due times the
        // lowest id wins.
        std::int64_t timerDue = kNever, tweenDue = kNever;
        for (auto& [id, t] : timers_)
            if (t.due < timerDue) timerDue = t.due, timerId = id;
        for (auto& [id, t] : tweens_)
            if (t.end < tweenDue) tweenDue = t.end, tweenId = id;
        const std::int64_t frameDue = nextFrameTime();
        const std::int64_t when = std::min({frameDue, timerDue, tweenDue});
        if (when > target) break;
        now_ = std::max(now_, when);
        if (timerDue == when) {
            Timer& t = timers_.at(timerId);
            // Copied and rescheduled before the call, because the callback may cancel its own
            // timer.
            auto fn = t.fn;
            if (t.period > 0) t.due += t.period;
            else timers_.erase(timerId);
            if (fn) fn();
        } else if (tweenDue == when) {
            // Taken out of the map first, so done can start another tween or cancel this id.
            Tween t = std::move(tweens_.at(tweenId));
            tweens_.erase(tweenId);
            apply(t, 1.0);
            if (t.done) t.done();
        } else {
            ++frames_;
            updateTweens();
            if (onFrame) onFrame();
        }
    }
    now_ = target;
}

bool Scheduler::oneShotDueWithin(std::int64_t ms) const {
    for (const auto& [id, t] : timers_)
        if (t.period == 0 && t.due <= now_ + ms) return true;
    return false;
}

}  // namespace kh
