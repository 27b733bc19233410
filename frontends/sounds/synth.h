#pragma once
// The game's sounds, synthesised: a quiet music-box waltz of 100 s that loops
// without a seam (bgSound) and three short effects (Button, click, object),
// as mono samples in -1..1 at kRate.
// The desktop build writes them as WAV files; the browser page plays them
// through WebAudio. No recorded audio is needed anywhere.
#include <string>
#include <vector>

namespace kh::sounds {

inline constexpr int kRate = 44100;
using Samples = std::vector<double>;

// The names of every sound, in a fixed order.
std::vector<std::string> soundNames();
// The samples of that sound; empty for a name the game has no sound for.
Samples synthesise(const std::string& name);

}  // namespace kh::sounds
