#include "sounds/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

namespace kh::sounds {
namespace {

constexpr double kPi = 3.14159265358979323846;

double midi(int n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

std::size_t samplesOf(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

// A fixed pseudo-random sequence in -1..1: the same bytes every build.
struct Noise {
    std::uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// One partial of a struck sound: a sine of the given level that fades
// exponentially (decay per second), after a short linear attack.
struct Partial {
    double ratio, level, decay;
};

// A struck note at level 1: its partials fade together from a short linear
// attack to 70 dB down. Each sine is made by turning a phasor.
Samples struck(double freq, double attack, std::initializer_list<Partial> partials) {
    constexpr std::size_t kMost = 4;
    std::array<double, kMost> re{}, im{}, cr{}, sr{};
    std::size_t length = 0, k = 0;
    for (const Partial& p : partials) {
        double f = freq * p.ratio;
        if (f > 9000.0 || k == kMost) continue;  // nothing shrill
        double w = 2 * kPi * f / kRate, r = std::exp(-p.decay / kRate);
        cr[k] = r * std::cos(w);
        sr[k] = r * std::sin(w);
        re[k] = p.level;  // the amplitude; the output is the phasor's sine part
        length = std::max(length, static_cast<std::size_t>(std::log(3e3) / p.decay * kRate));
        ++k;
    }
    Samples out(length, 0.0);
    const auto rise = std::max<std::size_t>(1, samplesOf(attack));
    for (std::size_t i = 0; i < length; ++i) {
        out[i] = (i < rise ? static_cast<double>(i) / static_cast<double>(rise) : 1.0) * (im[0] + im[1] + im[2] + im[3]);
        for (std::size_t j = 0; j < kMost; ++j) {
            double nre = re[j] * cr[j] - im[j] * sr[j];
            im[j] = re[j] * sr[j] + im[j] * cr[j];
            re[j] = nre;
        }
    }
    return out;
}

// Adds `note` times `level` into s from sample `first`. With `wrap` the
// samples that run past the end go round to the start, so that a loop made
// this way joins its end to its start exactly as any two of its samples join.
void mixIn(Samples& s, std::size_t first, const Samples& note, double level, bool wrap) {
    const std::size_t n = s.size();
    std::size_t length = wrap ? note.size() : std::min(note.size(), n > first ? n - first : 0);
    for (std::size_t i = 0, at = first % n; i < length; ++i) {
        s[at] += level * note[i];
        if (++at == n) at = 0;
    }
}

void strike(Samples& s, std::size_t first, double freq, double level, double attack,
            std::initializer_list<Partial> partials, bool wrap) {
    mixIn(s, first, struck(freq, attack, partials), level, wrap);
}

// A two-pole resonator: rings at freq for about `ring` seconds when struck.
struct Resonator {
    double b0, a1, a2, y1 = 0, y2 = 0;
    Resonator(double freq, double ring) {
        double r = std::exp(-1.0 / (ring * kRate));
        a1 = 2 * r * std::cos(2 * kPi * freq / kRate);
        a2 = -r * r;
        b0 = (1 - r) * std::sqrt(1 - 2 * r * std::cos(4 * kPi * freq / kRate) + r * r);
    }
    double step(double x) {
        double y = b0 * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Scales s so that its loudest sample is `peak`.
void normalise(Samples& s, double peak) {
    double most = 0;
    for (double v : s) most = std::max(most, std::abs(v));
    if (most > 0)
        for (double& v : s) v *= peak / most;
}

// Takes out any offset from zero (a struck resonator can leave a little).
void centre(Samples& s) {
    double sum = 0;
    for (double v : s) sum += v;
    double mean = sum / static_cast<double>(s.size());
    for (double& v : s) v -= mean;
}

// Fades the last `seconds` of a one-shot sound to silence.
void fadeOut(Samples& s, double seconds) {
    std::size_t n = std::min(s.size(), samplesOf(seconds));
    for (std::size_t i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / static_cast<double>(n);
        s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * x);
    }
}

// The levels: every effect peaks a little under full scale, and the music so
// that it sits about 8 LU under them (scripts/sound_report.sh measures it).
constexpr double kEffectPeak = 0.85;
constexpr double kMusicPeak = 0.19;

// ---------------------------------------------------------------------------
// The music: a music-box waltz heard in a dark house. Three beats a bar at
// 72 to the minute, forty bars (100 s) in five parts of eight:
//   1  the tune over a slow pad and a low bell on each bar;
//   2  the tune again, ornamented, over broken chords;
//   3  a second tune in the major;
//   4  the first tune an octave down, as if from another room, with the
//      tick of a clock;
//   5  a few notes of the tune over the pad, ending on the chord that leads
//      back to the beginning.
// Everything is rendered round a circle of exactly one loop's length, and
// the echo of the room runs twice round it, so the loop has no join at all.

constexpr double kBeat = 5.0 / 6.0;  // seconds
constexpr int kBeatsPerBar = 3;
constexpr int kBars = 40;

struct Chord {
    const char* name;
    int root;                 // the bass note
    std::array<int, 3> pad;   // the pad's voices
    std::array<int, 3> arp;   // the broken chord, low to high
};

constexpr Chord kChords[] = {
    {"Am", 45, {57, 60, 64}, {57, 64, 69}},  {"F", 41, {57, 60, 65}, {53, 60, 69}},
    {"C", 48, {55, 60, 64}, {55, 64, 67}},   {"G", 43, {55, 59, 62}, {55, 62, 67}},
    {"Dm", 50, {57, 62, 65}, {57, 62, 65}},  {"E", 40, {56, 59, 64}, {56, 64, 68}},
    {"Em", 40, {55, 59, 64}, {55, 64, 67}},  {"Esus", 40, {57, 59, 64}, {57, 64, 69}},
};

const Chord& chord(const char* name) {
    for (const Chord& c : kChords)
        if (std::string(name) == c.name) return c;
    return kChords[0];
}

// The chord of every bar.
constexpr const char* kHarmony[kBars] = {
    "Am", "F", "C", "G", "Am", "Dm", "E", "Am",     // 1
    "Am", "F", "C", "G", "Am", "Dm", "E", "Am",     // 2
    "C", "G", "Am", "Em", "F", "C", "Dm", "E",      // 3
    "Am", "F", "C", "G", "Am", "Dm", "E", "Am",     // 4
    "F", "C", "Dm", "Am", "F", "Dm", "Esus", "E",   // 5
};

// A tune as {note, length in eighths} pairs, six eighths a bar; note 0 rests.
struct Step {
    int note, eighths;
};

constexpr Step kTheme[] = {
    {76, 2}, {81, 2}, {84, 2},  {84, 3}, {81, 1}, {77, 2},  {76, 2}, {79, 2}, {84, 2},  {86, 4}, {83, 2},
    {84, 2}, {83, 1}, {81, 1}, {76, 2},  {77, 2}, {81, 2}, {86, 2},  {83, 2}, {80, 2}, {76, 2},  {81, 6},
};

constexpr Step kThemeOrnamented[] = {
    {76, 1}, {81, 1}, {83, 1}, {84, 1}, {88, 2},  {84, 3}, {81, 1}, {77, 1}, {81, 1},
    {76, 1}, {79, 1}, {84, 2}, {88, 2},           {86, 4}, {83, 1}, {79, 1},
    {84, 2}, {83, 1}, {81, 1}, {76, 1}, {81, 1},  {77, 1}, {81, 1}, {86, 2}, {89, 2},
    {88, 2}, {86, 1}, {83, 1}, {80, 2},           {81, 6},
};

constexpr Step kSecondTune[] = {
    {79, 2}, {84, 2}, {88, 2},  {86, 3}, {84, 1}, {83, 2},  {84, 2}, {81, 2}, {76, 2},  {79, 4}, {83, 2},
    {81, 2}, {84, 2}, {89, 2},  {88, 3}, {86, 1}, {84, 2},  {86, 2}, {89, 2}, {81, 2},  {80, 4}, {83, 2},
};

constexpr Step kRemembered[] = {
    {81, 6},  {79, 3}, {76, 3},  {77, 6},  {76, 3}, {72, 3},
    {81, 2}, {84, 4},  {86, 3}, {81, 3},  {83, 6},  {80, 3}, {83, 3},
};

double barStart(int bar) { return bar * kBeatsPerBar * kBeat; }

std::size_t sampleAt(double seconds) { return samplesOf(seconds); }

// A music-box tooth: a clear fundamental, its octave, and the high bending
// mode that makes it sound plucked rather than sung.
// Every tooth is rendered once and kept.
void musicBox(Samples& s, double at, int note, double level) {
    static std::map<int, Samples> teeth;
    auto [it, fresh] = teeth.try_emplace(note);
    if (fresh) it->second = struck(midi(note), 0.004, {{1.0, 1.0, 1.1}, {2.0, 0.22, 2.6}, {3.0, 0.05, 5.0}, {5.93, 0.06, 9.0}});
    mixIn(s, sampleAt(at), it->second, level, true);
}

// The low bell under each bar, rendered once for each note and kept; the
// long one rings for longer.
void lowBell(Samples& s, double at, int note, bool ringing, double level) {
    static std::map<std::pair<int, bool>, Samples> bells;
    auto [it, fresh] = bells.try_emplace(std::make_pair(note, ringing));
    if (fresh) it->second = struck(midi(note), 0.01, {{1.0, 1.0, ringing ? 0.7 : 1.0}, {2.0, 0.12, 2.0}, {3.0, 0.03, 3.0}});
    mixIn(s, sampleAt(at), it->second, level, true);
}

// Plays a tune from the start of `bar`, transposed by `shift` semitones.
void playTune(Samples& s, const Step* steps, std::size_t count, int bar, int shift, double level) {
    double t = barStart(bar);
    for (std::size_t i = 0; i < count; ++i) {
        if (steps[i].note) musicBox(s, t, steps[i].note + shift, level);
        t += steps[i].eighths * kBeat / 2;
    }
}

// The pad: each chord held softly for its bar and faded into the next one.
// Two voices a note, a few cents apart, with a touch of second and third
// harmonic, so that it breathes without any sharp edge.
void pad(Samples& s, int bar, const Chord& c, double level) {
    const double fade = 1.6;
    const double start = barStart(bar) - fade / 2;
    const double length = kBeatsPerBar * kBeat + fade;
    const auto loop = static_cast<long long>(s.size());
    const auto first = static_cast<std::size_t>((std::llround(start * kRate) % loop + loop) % loop);  // the first chord fades in before zero
    const std::size_t count = samplesOf(length);
    const std::size_t rise = samplesOf(fade);
    Samples env(count, 1.0);  // shared by every voice of the chord
    for (std::size_t i = 0; i < rise; ++i) {
        double e = std::sin(0.5 * kPi * static_cast<double>(i) / static_cast<double>(rise));
        env[i] = env[count - 1 - i] = e * e;
    }
    for (int note : c.pad) {
        // Six phasors side by side: two voices, three harmonics each.
        std::array<double, 6> re{}, im{}, cr{}, sr{};
        for (std::size_t k = 0; k < 6; ++k) {
            const int h = static_cast<int>(k % 3) + 1;
            const double cents = k < 3 ? -4.0 : 4.0;
            const double w = 2 * kPi * midi(note) * std::pow(2.0, cents / 1200.0) * h / kRate;
            cr[k] = std::cos(w);
            sr[k] = std::sin(w);
            re[k] = level * (h == 1 ? 1.0 : h == 2 ? 0.18 : 0.06);
        }
        for (std::size_t i = 0, at = first; i < count; ++i) {
            double sum = 0;
            for (std::size_t k = 0; k < 6; ++k) {
                sum += im[k];
                double nre = re[k] * cr[k] - im[k] * sr[k];
                im[k] = re[k] * sr[k] + im[k] * cr[k];
                re[k] = nre;
            }
            s[at] += env[i] * sum;
            if (++at == s.size()) at = 0;
        }
    }
}

// The clock of the house: a soft wooden tock on every beat, the tick and the
// tock a little different, heard through a wall.
void clockTick(Samples& s, double at, bool tock, std::uint32_t seed) {
    Noise noise{seed};
    Resonator body(tock ? 900.0 : 1150.0, 0.018), low(tock ? 420.0 : 520.0, 0.03);
    const std::size_t first = sampleAt(at), n = samplesOf(0.12);
    for (std::size_t i = 0; i < n; ++i) {
        double burst = i < 60 ? noise.next() * (1.0 - static_cast<double>(i) / 60.0) : 0.0;
        s[(first + i) % s.size()] += 0.9 * body.step(burst) + 0.7 * low.step(burst);
    }
}

// The echo of a large panelled room: four combs and two all-passes, run
// twice round the loop so that the tail of the end rings into the start.
void room(Samples& s, double wet) {
    struct Line {
        std::vector<double> buf;
        std::size_t at = 0;
        double feedback;
        double damp = 0, state = 0;
    };
    auto line = [](double seconds, double feedback, double damp) {
        return Line{Samples(samplesOf(seconds), 0.0), 0, feedback, damp, 0};
    };
    std::array<Line, 4> combs = {line(0.0437, 0.82, 0.35), line(0.0411, 0.83, 0.35), line(0.0371, 0.84, 0.35),
                                 line(0.0297, 0.85, 0.35)};
    std::array<Line, 2> passes = {line(0.0050, 0.6, 0), line(0.0017, 0.6, 0)};
    const Samples dry = s;
    // The echo has died away long before ten seconds, so a first round over
    // the last ten seconds leaves the room as the end of the loop leaves it.
    const std::size_t warm = std::min(dry.size(), samplesOf(10.0));
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = round == 0 ? dry.size() - warm : 0; i < dry.size(); ++i) {
            double x = dry[i], y = 0;
            for (Line& c : combs) {
                double out = c.buf[c.at];
                c.state = out * (1 - c.damp) + c.state * c.damp;  // the walls soak up the highs
                c.buf[c.at] = x + c.state * c.feedback;
                if (++c.at == c.buf.size()) c.at = 0;
                y += out;
            }
            y *= 0.25;
            for (Line& a : passes) {
                double out = a.buf[a.at];
                double in = y + out * a.feedback;
                a.buf[a.at] = in;
                if (++a.at == a.buf.size()) a.at = 0;
                y = out - in * a.feedback;
            }
            if (round == 1) s[i] = x + wet * y;
        }
    }
}

Samples background() {
    Samples s(samplesOf(barStart(kBars)), 0.0);
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& c = chord(kHarmony[bar]);
        pad(s, bar, c, 0.022);
        // A low bell on the first beat of the bar; the last part lets it ring longer.
        lowBell(s, barStart(bar), c.root + 12, bar >= 32, 0.11);
        // Broken chords in the second and third parts.
        if (bar >= 8 && bar < 24) {
            const int order[6] = {0, 1, 2, 1, 2, 1};
            for (int e = 1; e < 6; ++e)
                musicBox(s, barStart(bar) + e * kBeat / 2, c.arp[static_cast<std::size_t>(order[e])], e % 2 ? 0.035 : 0.045);
        }
        // The clock in the fourth part.
        if (bar >= 24 && bar < 32)
            for (int b = 0; b < kBeatsPerBar; ++b)
                clockTick(s, barStart(bar) + b * kBeat, b % 2 == 1, static_cast<std::uint32_t>(bar * 7 + b + 1));
    }
    playTune(s, kTheme, std::size(kTheme), 0, 0, 0.16);
    playTune(s, kThemeOrnamented, std::size(kThemeOrnamented), 8, 0, 0.14);
    playTune(s, kSecondTune, std::size(kSecondTune), 16, 0, 0.15);
    playTune(s, kTheme, std::size(kTheme), 24, -12, 0.2);
    playTune(s, kRemembered, std::size(kRemembered), 32, 0, 0.13);
    room(s, 0.35);
    centre(s);
    normalise(s, kMusicPeak);
    return s;
}

// ---------------------------------------------------------------------------
// The effects.

// A press on a button: a soft tap of a fingertip on a wooden panel with a
// brass stud, the wood's knock over a faint ring of the metal.
Samples button() {
    Samples s(samplesOf(0.2), 0.0);
    Noise noise{12345};
    Resonator knock(520.0, 0.035), panel(1250.0, 0.02), hollow(230.0, 0.045);
    const std::size_t hit = samplesOf(0.004);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double x = i < hit ? noise.next() * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(hit))) : 0.0;
        s[i] = 1.0 * knock.step(x) + 0.5 * panel.step(x) + 0.6 * hollow.step(x);
    }
    normalise(s, 1.0);  // the wood first, then the brass well under it
    strike(s, 0, 1568.0, 0.1, 0.001, {{1.0, 1.0, 45.0}, {2.71, 0.25, 70.0}}, false);
    centre(s);
    fadeOut(s, 0.05);
    normalise(s, kEffectPeak);
    return s;
}

// A dial turning one notch: a crisp tick of a pawl dropping into its
// detent, and the small knock of the detent just after.
Samples click() {
    Samples s(samplesOf(0.06), 0.0);
    Noise noise{777};
    Resonator pawl(3400.0, 0.004), spring(5200.0, 0.003), wheel(1800.0, 0.006);
    const std::size_t second = samplesOf(0.011);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double x = 0;
        if (i < 20) x = noise.next() * (1.0 - static_cast<double>(i) / 20.0);
        if (i >= second && i < second + 14) x += 0.45 * noise.next();
        s[i] = 1.0 * pawl.step(x) + 0.5 * spring.step(x) + 0.7 * wheel.step(x);
    }
    centre(s);
    fadeOut(s, 0.015);
    normalise(s, kEffectPeak);
    return s;
}

// Something picked up: three bells rising to the octave, glad but quiet.
Samples object() {
    Samples s(samplesOf(1.0), 0.0);
    const int notes[3] = {81, 85, 88};  // A, C sharp, E: a major chord climbing
    for (int i = 0; i < 3; ++i)
        strike(s, samplesOf(i * 0.075), midi(notes[i]), 0.3, 0.003,
               {{1.0, 1.0, 4.0}, {2.0, 0.3, 7.0}, {3.01, 0.08, 11.0}, {4.17, 0.05, 16.0}}, false);
    strike(s, samplesOf(0.225), midi(93), 0.22, 0.003, {{1.0, 1.0, 3.5}, {2.0, 0.2, 7.0}, {3.01, 0.05, 12.0}}, false);
    centre(s);
    fadeOut(s, 0.25);
    normalise(s, kEffectPeak);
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
