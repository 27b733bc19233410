#pragma once
// The shake of a try that does not work: the clip moves a few px left and
// right about where it stands, dying away over a quarter of a second, and
// ends exactly where it started. It blocks no input and changes nothing but
// the clip's x while it runs.
#include <cstdint>

namespace kh {

class Clip;
class Scheduler;

inline constexpr double kShakePx = 6;       // the widest swing either side
inline constexpr std::int64_t kShakeMs = 250;
inline constexpr std::int64_t kShakeStepMs = 25;  // one step of the swing

// Starts a shake of the clip; a clip already shaking is left to finish its
// own, and false returned. Should anything else move the clip meanwhile (the
// strip laying out its icons, an item parked), the shake stops and leaves the
// clip where it was put.
bool shake(Scheduler& clock, Clip& clip);
bool shaking(const Clip& clip);

}  // namespace kh
