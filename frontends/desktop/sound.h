#pragma once
// Sound through SDL_mixer: the music loop and the effects, read from the WAV
// files the build synthesises. Without a sound device the game plays silent.
#include <functional>
#include <map>
#include <set>
#include <string>

#include <SDL_mixer.h>

#include "platform/services.h"

namespace kh::desktop {

// Where the sounds are: $KEYHOLE_SOUNDS, else the installed game's
// (platform/data_dirs.h), else the build's copy.
std::string defaultSoundDir();

class MixerSound : public SoundService {
public:
    using Reporter = std::function<void(const std::string&)>;
    // Opens the sound device; without one, says so once through report and
    // stays silent.
    explicit MixerSound(std::string soundDir = defaultSoundDir(), Reporter report = {});
    ~MixerSound() override;
    MixerSound(const MixerSound&) = delete;
    MixerSound& operator=(const MixerSound&) = delete;

    void playOnce(const std::string& name) override;
    void playLoop(const std::string& name) override;
    void stopAll() override;

    bool silent() const { return !open_; }
    const std::string& looping() const { return looping_; }

private:
    Mix_Chunk* chunk(const std::string& name);
    void problem(const std::string& name, const std::string& what);

    std::string dir_;
    Reporter report_;
    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;  // nullptr: could not be read
    std::set<std::string> reported_;
    Mix_Music* music_ = nullptr;
    std::string musicName_, looping_;
};

}  // namespace kh::desktop
