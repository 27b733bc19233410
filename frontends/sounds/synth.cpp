#include "sounds/synth.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kh::sounds {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A note with a soft attack and an exponential fade, added into s.
void note(Samples& s, double start, double length, double freq, double level, double decay,
          const std::function<double(double)>& wave) {
    auto first = static_cast<std::size_t>(start * kRate);
    auto count = static_cast<std::size_t>(length * kRate);
    for (std::size_t i = 0; i < count && first + i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = std::min(1.0, t / 0.01) * std::exp(-t * decay);
        double tail = std::min(1.0, (length - t) / 0.02);  // no click at the end
        s[first + i] += level * env * tail * wave(2 * kPi * freq * t);
    }
}

double sine(double p) { return std::sin(p); }
double soft(double p) { return 0.7 * std::sin(p) + 0.2 * std::sin(2 * p) + 0.1 * std::sin(3 * p); }

Samples silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }

double midi(int n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

Samples background() {
    // Eight bars of a slow minor tune over a drone; the end meets the start.
    const double beat = 0.5;
    Samples s = silence(16 * 2 * beat);
    const int melody[32] = {57, 60, 64, 62, 60, 59, 57, 0, 57, 60, 64, 67, 65, 64, 62, 0,
                            62, 65, 69, 67, 65, 64, 62, 0, 64, 62, 60, 59, 57, 56, 57, 0};
    for (int i = 0; i < 32; ++i)
        if (melody[i]) note(s, i * beat, beat * 1.8, midi(melody[i]), 0.18, 2.5, soft);
    const int bass[8] = {45, 45, 50, 52, 50, 50, 52, 45};
    for (int bar = 0; bar < 8; ++bar) note(s, bar * 4 * beat, 4 * beat, midi(bass[bar]), 0.16, 0.4, sine);
    return s;
}

Samples button() {
    Samples s = silence(0.12);
    note(s, 0, 0.12, 880, 0.5, 30, sine);
    note(s, 0, 0.12, 1320, 0.2, 40, sine);
    return s;
}

Samples click() {
    Samples s = silence(0.04);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // A short burst of a fixed pseudo-random sequence: the same bytes every build.
        std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u;
        double noise = ((x >> 16) & 0xffff) / 32768.0 - 1.0;
        s[i] = 0.6 * std::exp(-t * 150) * (0.5 * noise + 0.5 * std::sin(2 * kPi * 2000 * t));
    }
    return s;
}

Samples object() {
    Samples s = silence(0.45);
    note(s, 0.00, 0.25, midi(76), 0.35, 8, soft);
    note(s, 0.09, 0.36, midi(83), 0.35, 7, soft);
    return s;
}

struct Recipe {
    const char* name;
    Samples (*make)();
};

// One row per sound the game plays.
constexpr Recipe kRecipes[] = {{"bgSound", background}, {"Button", button}, {"click", click}, {"object", object}};

}  // namespace

std::vector<std::string> soundNames() {
    std::vector<std::string> out;
    for (auto& r : kRecipes) out.emplace_back(r.name);
    return out;
}

Samples synthesise(const std::string& name) {
    for (auto& r : kRecipes)
        if (name == r.name) return r.make();
    return {};
}

}  // namespace kh::sounds
