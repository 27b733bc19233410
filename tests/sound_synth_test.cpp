// The synthesised sounds measured as samples: the rate, the music long enough
// to leave on and joining its end to its start without a jump, nothing at
// full scale or off centre, the effects each sounding like themselves, and
// the music well under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "sounds/synth.h"

namespace kh::sounds {
namespace {

constexpr double kPi = 3.14159265358979323846;

const Samples& sound(const std::string& name) {
    static std::map<std::string, Samples> made;
    auto [it, fresh] = made.try_emplace(name);
    if (fresh) it->second = synthesise(name);
    return it->second;
}

double rms(const Samples& s, std::size_t first, std::size_t count) {
    double sum = 0;
    for (std::size_t i = first; i < first + count; ++i) sum += s[i] * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

double decibels(double x) { return 20 * std::log10(std::max(x, 1e-12)); }

// The power-weighted mean frequency (from the energy of the slope against
// that of the signal): a bright sound has a high one, a dull one a low one.
double brightness(const Samples& s) {
    double power = 0, slope = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        power += s[i] * s[i];
        slope += (s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    }
    return std::sqrt(slope / power) * kRate / (2 * kPi);
}

// The loudest 400 ms (the length of a loudness block) of a sound, in dBFS
// RMS; a sound shorter than that counts as if followed by silence.
double loudest(const Samples& s) {
    const auto block = static_cast<std::size_t>(0.4 * kRate);
    Samples padded = s;
    padded.resize(std::max(s.size(), block), 0.0);
    double most = 0;
    for (std::size_t at = 0; at + block <= padded.size(); at += block / 4) most = std::max(most, rms(padded, at, block));
    return decibels(most);
}

TEST(SynthesisedSounds, EveryOneIsAudibleCentredAndUnderFullScale) {
    EXPECT_EQ(kRate, 44100);
    struct Expect {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const std::vector<Expect> table = {
        {"bgSound", 90, 300}, {"Button", 0.05, 0.4}, {"click", 0.02, 0.15}, {"object", 0.3, 1.5}};
    std::vector<std::string> names;
    for (const Expect& e : table) names.emplace_back(e.name);
    EXPECT_EQ(soundNames(), names);
    for (const Expect& e : table) {
        SCOPED_TRACE(e.name);
        const Samples& s = sound(e.name);
        ASSERT_FALSE(s.empty());
        double seconds = static_cast<double>(s.size()) / kRate;
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);
        double peak = 0, sum = 0;
        for (double v : s) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
            sum += v;
        }
        EXPECT_LT(peak, 0.9) << "a little headroom under full scale";
        EXPECT_GT(peak, 0.1) << "audible";
        EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), 1e-3) << "no offset from zero";
        if (std::string(e.name) != "bgSound") {
            EXPECT_LT(std::abs(s.back()), 1e-3) << "an effect ends in silence, without a click";
            EXPECT_LT(brightness(s), 5000) << "nothing shrill";
        }
    }
    EXPECT_TRUE(synthesise("nothing").empty());
}

TEST(SynthesisedSounds, TheSameEveryTime) {
    for (const std::string& name : soundNames()) EXPECT_EQ(synthesise(name), sound(name)) << name;
}

TEST(SynthesisedSounds, MusicLoopsWithoutAJumpOrASilence) {
    const Samples& s = sound("bgSound");
    ASSERT_GT(s.size(), 4u);
    const std::size_t n = s.size();
    // How far each sample is from where the two before it point (a second
    // difference): tiny in smooth music, large at a jump or a break. Across
    // the join it must be no larger than almost everywhere inside the music.
    auto bend = [&](std::size_t i) { return std::abs(s[(i + 2) % n] - 2 * s[(i + 1) % n] + s[i]); };
    std::vector<double> bends;
    for (std::size_t i = 0; i + 2 < n; ++i) bends.push_back(bend(i));
    std::sort(bends.begin(), bends.end());
    const double usual = bends[bends.size() * 99 / 100];
    EXPECT_LE(bend(n - 2), usual) << "the end runs into the start as the music runs anywhere";
    EXPECT_LE(bend(n - 1), usual) << "and the start runs on from the end";
    EXPECT_LE(std::abs(s[0] - s[n - 1]), 0.02) << "no step at the join";
    // Every second of it has something playing, and none is shrill.
    const auto second = static_cast<std::size_t>(kRate);
    for (std::size_t at = 0; at + second <= n; at += second)
        EXPECT_GT(decibels(rms(s, at, second)), -45.0) << "a silent gap at " << at / second << " s";
    EXPECT_LT(brightness(s), 2000) << "soft, not bright";
}

TEST(SynthesisedSounds, EffectsAreDistinctAndTheMusicSitsWellUnderThem) {
    const std::vector<std::string> effects = {"Button", "click", "object"};
    for (std::size_t i = 0; i < effects.size(); ++i)
        for (std::size_t j = i + 1; j < effects.size(); ++j) {
            const Samples& a = sound(effects[i]);
            const Samples& b = sound(effects[j]);
            double bright = std::max(brightness(a), brightness(b)) / std::min(brightness(a), brightness(b));
            double longer = static_cast<double>(std::max(a.size(), b.size())) / static_cast<double>(std::min(a.size(), b.size()));
            EXPECT_TRUE(bright > 1.3 || longer > 2.0)
                << effects[i] << " and " << effects[j] << " sound alike: brightness " << bright << "x, length " << longer << "x";
        }
    // The button is a dull tap, the dial a bright tick, the pickup a ringing chime.
    EXPECT_LT(brightness(sound("Button")), brightness(sound("click")));
    EXPECT_GT(sound("object").size(), 2 * sound("Button").size());

    const Samples& music = sound("bgSound");
    double effectsLevel = 0;
    for (const std::string& e : effects) effectsLevel += loudest(sound(e)) / static_cast<double>(effects.size());
    double musicLevel = decibels(rms(music, 0, music.size()));
    EXPECT_GT(effectsLevel - musicLevel, 5.0) << "effects " << effectsLevel << " dB, music " << musicLevel << " dB";
    EXPECT_LT(effectsLevel - musicLevel, 12.0) << "effects " << effectsLevel << " dB, music " << musicLevel << " dB";
}

}  // namespace
}  // namespace kh::sounds
