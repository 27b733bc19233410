#pragma once
// Game time: one-shot and repeating timers in milliseconds, tweens of clip
// properties, and the frame ticks. Time moves only when advance() is called,
// by the front-end's loop or by a test.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kh {

class Clip;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack };
double applyEase(Ease e, double t);

struct TweenTo {
    std::optional<double> x, y, alpha, scale;
};

using TimerId = std::uint64_t;

class Scheduler {
public:
    explicit Scheduler(int fps = 30) : fps_(fps) {}

    std::int64_t now() const { return now_; }
    int fps() const { return fps_; }

    TimerId after(std::int64_t ms, std::function<void()> fn);
    TimerId every(std::int64_t ms, std::function<void()> fn);
    void cancel(TimerId id);
    bool pending(TimerId id) const { return timers_.count(id) != 0; }

    // Moves the clip's properties to the targets over the time, then runs done.
    TimerId tween(std::shared_ptr<Clip> clip, TweenTo to, double seconds, Ease ease = Ease::OutQuad,
                  std::function<void()> done = {});
    std::size_t activeTweens() const { return tweens_.size(); }
    // Whether a one-shot timer falls due within the next ms (a step of the
    // game still to come, as opposed to the clock's repeating ones).
    bool oneShotDueWithin(std::int64_t ms) const;

    // Runs every timer, tween end and frame tick due within the next ms, in
    // time order (timers before the frame tick of the same moment).
    void advance(std::int64_t ms);
    // Time of the next frame tick.
    std::int64_t nextFrameTime() const;
    // Time of the next timer or tween end (INT64_MAX when none): until then
    // only frame ticks and running tweens can change anything.
    std::int64_t nextDue() const;

    std::function<void()> onFrame;  // called at every frame tick

private:
    struct Timer {
        std::int64_t due;
        std::int64_t period;  // 0 = one-shot
        std::function<void()> fn;
    };
    struct Tween {
        std::shared_ptr<Clip> clip;
        TweenTo from, to;
        std::int64_t start, end;
        Ease ease;
        std::function<void()> done;
    };
    void updateTweens();
    void apply(Tween& t, double progress);

    int fps_;
    std::int64_t now_ = 0;
    std::int64_t frames_ = 0;  // frame ticks so far
    TimerId nextId_ = 1;
    std::map<TimerId, Timer> timers_;
    std::map<TimerId, Tween> tweens_;
};

}  // namespace kh
