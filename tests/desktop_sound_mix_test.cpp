// The window's sound mixing, without a device: the music loop streamed from
// its file goes round without a gap, effects are summed over it (clipped at
// full scale) on a fixed number of channels, a file in another format is
// converted, and a file that cannot be played says why.
#ifdef KEYHOLE_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/sound.h"
#include "desktop/sound_mix.h"
#include "run_binary.h"

namespace kh::desktop {
namespace {

void put16(std::ofstream& out, unsigned v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>((v >> 8) & 0xff));
}
void put32(std::ofstream& out, unsigned v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// A 16-bit PCM WAV file of these samples; extra chunks before the samples
// are the kind of thing a reader must step over.
std::string writeWav(const std::string& dir, const std::string& name, const std::vector<std::int16_t>& samples,
                     int channels = 1, int rate = 44100, bool extraChunk = false) {
    std::string path = dir + "/" + name + ".wav";
    std::ofstream out(path, std::ios::binary);
    unsigned bytes = static_cast<unsigned>(samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + bytes + (extraChunk ? 8 + 3 + 1 : 0));
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<unsigned>(channels));
    put32(out, static_cast<unsigned>(rate));
    put32(out, static_cast<unsigned>(rate * channels * 2));
    put16(out, static_cast<unsigned>(channels * 2));
    put16(out, 16);
    if (extraChunk) {
        out.write("LIST", 4);
        put32(out, 3);
        out.write("abc\0", 4);  // odd size: padded to even
    }
    out.write("data", 4);
    put32(out, bytes);
    for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
    return path;
}

SDL_AudioSpec stereoOut() {
    SDL_AudioSpec out{};
    out.freq = 44100;
    out.format = AUDIO_S16SYS;
    out.channels = 2;
    out.silence = 0;
    return out;
}

// frames stereo frames of the mix, as left/right pairs.
std::vector<std::int16_t> render(SoundMix& mix, int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    mix.render(reinterpret_cast<Uint8*>(out.data()), frames * 4);
    return out;
}

class SoundMixing : public ::testing::Test {
protected:
    void SetUp() override { dir = test::freshDir("sound-mix"); }
    std::string dir;
    SoundMix mix{stereoOut()};
    std::string why;
};

TEST_F(SoundMixing, TheMusicGoesRoundWithoutAGapAndStartsAgainFromItsFirstSample) {
    for (bool extraChunk : {false, true}) {
        ASSERT_TRUE(mix.setMusic(writeWav(dir, "loop", {1000, 2000, 3000, 4000, 5000}, 1, 44100, extraChunk), why))
            << why;
        EXPECT_FALSE(mix.musicPlaying()) << "set, not yet played";
        EXPECT_EQ(render(mix, 3), std::vector<std::int16_t>(6, 0));
        mix.playMusic();
        std::vector<std::int16_t> got = render(mix, 12);
        const int want[] = {1000, 2000, 3000, 4000, 5000, 1000, 2000, 3000, 4000, 5000, 1000, 2000};
        for (int i = 0; i < 12; ++i) {
            // Mono to both sides; the format's round trip may lose one unit.
            EXPECT_NEAR(got[2 * i], want[i], 1) << "frame " << i << (extraChunk ? " (extra chunk)" : "");
            EXPECT_EQ(got[2 * i], got[2 * i + 1]) << "frame " << i;
        }
        mix.playMusic();  // again: from the top, not from where it was
        EXPECT_NEAR(render(mix, 1)[0], 1000, 1);
        mix.stopMusic();
        EXPECT_EQ(render(mix, 2), std::vector<std::int16_t>(4, 0));
    }
}

TEST_F(SoundMixing, EffectsAreSummedOverTheMusicClippedAndOnlyEightAtOnce) {
    ASSERT_TRUE(mix.setMusic(writeWav(dir, "loop", {30000, -30000}, 1), why)) << why;
    // Two stereo frames: up on the left and down on the right, then down on both.
    auto effect = mix.loadEffect(writeWav(dir, "hit", {10000, -10000, -10000, -10000}, 2), why);
    ASSERT_TRUE(effect) << why;
    EXPECT_EQ(effect->samples.size(), 8u) << "already in the output's format";
    mix.playMusic();
    ASSERT_TRUE(mix.playEffect(effect.get()));
    EXPECT_EQ(mix.effectsPlaying(), 1);
    std::vector<std::int16_t> got = render(mix, 3);
    // The music's samples may be one unit off after the format's round trip.
    EXPECT_EQ(got[0], 32767) << "30000 + 10000 is clipped, not wrapped";
    EXPECT_NEAR(got[1], 20000, 1);
    EXPECT_EQ(got[2], -32768) << "-30000 - 10000 is clipped too";
    EXPECT_NEAR(got[4], 30000, 1) << "the effect is over after its last frame";
    EXPECT_NEAR(got[5], 30000, 1);
    EXPECT_EQ(mix.effectsPlaying(), 0);

    mix.stopMusic();
    for (int i = 0; i < SoundMix::kChannels; ++i) EXPECT_TRUE(mix.playEffect(effect.get())) << i;
    EXPECT_FALSE(mix.playEffect(effect.get())) << "one more than the channels is not heard";
    EXPECT_EQ(mix.effectsPlaying(), SoundMix::kChannels);
    EXPECT_EQ(render(mix, 1)[0], 32767) << "eight at once, summed and clipped";
    mix.stopEffects();
    EXPECT_EQ(mix.effectsPlaying(), 0);
    EXPECT_EQ(render(mix, 1)[0], 0);
}

TEST_F(SoundMixing, AFileAtAnotherRateIsConvertedToTheOutputs) {
    auto effect = mix.loadEffect(writeWav(dir, "slow", std::vector<std::int16_t>(100, 8000), 1, 22050), why);
    ASSERT_TRUE(effect) << why;
    // Half the rate, one channel: four times the bytes once at 44.1 kHz stereo.
    EXPECT_NEAR(static_cast<double>(effect->samples.size()), 100 * 2 * 4.0, 16);
    ASSERT_TRUE(mix.setMusic(writeWav(dir, "slowloop", std::vector<std::int16_t>(2000, 8000), 1, 22050), why)) << why;
    mix.playMusic();
    std::vector<std::int16_t> got = render(mix, 3000);
    EXPECT_TRUE(mix.musicPlaying());
    EXPECT_NEAR(got[2 * 2000], 8000, 400) << "a steady tone stays steady through the conversion";
}

TEST_F(SoundMixing, AFileThatCannotBePlayedSaysWhyAndLeavesNoMusic) {
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        return dir + "/" + name;
    };
    std::string pcm24 = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\0\0\0\0\x03\0\x18\0", 36);
    std::string noData = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\0\0\0\0\x02\0\x10\0", 36);
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {dir + "/missing.wav", "missing.wav"},
        {write("text.wav", "hello, this is not a sound"), "not a WAV file"},
        {write("pcm24.wav", pcm24), "not 8- or 16-bit PCM"},
        {write("nodata.wav", noData), "no samples in it"},
        {write("empty.wav", noData + std::string("data\0\0\0\0", 8)), "no samples in it"},
    };
    for (const auto& c : cases) {
        why.clear();
        ASSERT_TRUE(mix.setMusic(writeWav(dir, "good", {1, 2, 3}), why)) << why;
        EXPECT_FALSE(mix.setMusic(c.path, why)) << c.path;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
        EXPECT_FALSE(mix.hasMusic()) << "the music before is gone too";
        mix.playMusic();
        EXPECT_FALSE(mix.musicPlaying()) << c.path;
    }
}

TEST(Sound, ABrokenMusicFileIsNamedOnceWithWhyAndTheEffectsStillPlay) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    std::string dir = test::freshDir("broken-music");
    std::ofstream(dir + "/bgSound.wav") << "not a sound at all";
    writeWav(dir, "Button", std::vector<std::int16_t>(44100, 1000));  // a second long: still playing when looked at
    std::vector<std::string> lines;
    {
        MixerSound sound(dir, [&](const std::string& l) { lines.push_back(l); }, false);
        EXPECT_TRUE(lines.empty()) << "no device looked for yet";
        sound.playLoop("bgSound");  // the first sound asked for opens the device
        ASSERT_FALSE(sound.silent());
        sound.playLoop("bgSound");
        EXPECT_FALSE(sound.musicPlaying());
        sound.playOnce("Button");
        EXPECT_EQ(sound.effectsPlaying(), 1);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("bgSound.wav (not a WAV file)"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace kh::desktop
#endif
