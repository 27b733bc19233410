#pragma once
// Sound through SDL's own audio device: the music loop and the effects, read
// from the WAV files the build synthesises and mixed by desktop/sound_mix.h.
// Without a sound device the game plays silent.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <SDL.h>

#include "desktop/sound_mix.h"

#include "platform/services.h"

namespace kh::desktop {

// Where the sounds are: $KEYHOLE_SOUNDS, else the installed game's
// (platform/data_dirs.h), else the build's copy.
std::string defaultSoundDir();

class MixerSound : public SoundService {
public:
    using Reporter = std::function<void(const std::string&)>;
    // Opens the sound device now, or (openNow false) at open() or the first
    // sound asked for, whichever comes first: a window shows its first frame
    // before the device is looked for. Without one, says so once through
    // report and stays silent.
    explicit MixerSound(std::string soundDir = defaultSoundDir(), Reporter report = {}, bool openNow = true);
    ~MixerSound() override;
    MixerSound(const MixerSound&) = delete;
    MixerSound& operator=(const MixerSound&) = delete;

    // Looks for the sound device once; later calls do nothing.
    void open();

    void playOnce(const std::string& name) override;
    void playLoop(const std::string& name) override;
    void stopAll() override;

    bool silent() const { return !open_; }
    const std::string& looping() const { return looping_; }
    // What the device plays right now (the last samples of an effect may
    // still be on their way out).
    bool musicPlaying();
    int effectsPlaying();
    void haltEffects();

private:
    class Locked;
    static void SDLCALL fill(void* self, Uint8* stream, int len);
    const SoundMix::Effect* effect(const std::string& name);
    void problem(const std::string& name, const std::string& what);

    std::string dir_;
    Reporter report_;
    bool tried_ = false;
    bool open_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    std::unique_ptr<SoundMix> mix_;  // shared with the device's thread, under its lock
    std::map<std::string, std::unique_ptr<SoundMix::Effect>> effects_;  // nullptr: could not be read
    std::set<std::string> reported_;
    std::string musicName_, looping_;
};

}  // namespace kh::desktop
