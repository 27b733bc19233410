#pragma once
// The mixing of the window's sounds, apart from the device that plays them:
// the music loop, streamed from its WAV file a little at a time (a long loop
// never sits whole in memory), and up to kChannels effects over it, summed in
// the device's format. Plain PCM only (8 or 16 bits), which is what the build
// writes, so no decoder library is needed. Not thread-safe: the device's
// thread and the game's share one under the device's lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

namespace kh::desktop {

class SoundMix {
public:
    // The most effects heard at once; one more is not played.
    static constexpr int kChannels = 8;
    struct Effect {
        std::vector<Uint8> samples;  // in the output format
    };

    // Mixes for this output: its format, channels and rate.
    explicit SoundMix(const SDL_AudioSpec& out);
    ~SoundMix();
    SoundMix(const SoundMix&) = delete;
    SoundMix& operator=(const SoundMix&) = delete;

    // A whole WAV file converted to the output format; nullptr with why set
    // when it cannot be read or played.
    std::unique_ptr<Effect> loadEffect(const std::string& path, std::string& why) const;
    // The WAV file the music streams from, stopped; false with why set when
    // it cannot be played (and then there is no music).
    bool setMusic(const std::string& path, std::string& why);
    bool hasMusic() const { return music_ != nullptr; }
    // Plays the music from its first sample, round and round.
    void playMusic();
    void stopMusic() { musicOn_ = false; }
    bool musicPlaying() const { return musicOn_; }
    // On the first free channel; false when every one is busy.
    bool playEffect(const Effect* effect);
    void stopEffects();
    int effectsPlaying() const;

    // The next len bytes of the output: silence, the music, the effects.
    void render(Uint8* out, int len);

private:
    struct Music;
    struct Channel {
        const Effect* effect = nullptr;
        std::size_t at = 0;
    };
    int musicInto(Uint8* out, int len);  // bytes of music made, len unless the file failed

    SDL_AudioSpec out_;
    Channel channels_[kChannels];
    std::unique_ptr<Music> music_;
    bool musicOn_ = false;
    std::vector<Uint8> scratch_;  // the music's samples of one render
};

}  // namespace kh::desktop
