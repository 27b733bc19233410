/*
 * Plays named WAV files from one folder through an SDL audio device, one looping piece of music
 * plus overlapping effects. The device is opened once, at construction or at the first sound.
 * SDL's audio thread pulls samples through fill() while the methods change the same mix, so they
 * hold the device lock. If opening fails, one line is reported and later calls do nothing.
 */
#include "desktop/sound.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <SDL.h>

#include "platform/data_dirs.h"

namespace kh::desktop {

std::string defaultSoundDir() {
    if (const char* env = std::getenv("KEYHOLE_SOUNDS"); env && *env) return env;
    if (const std::string& installed = installedDataFolder(); !installed.empty()) return installed + "/sounds";
#ifdef KEYHOLE_SOUND_DIR
    return KEYHOLE_SOUND_DIR;
#else
    return "sounds";
#endif
}

namespace {

// Whether this machine could have a sound device at all: sound hardware, a
// sound server, or a driver chosen by hand. Servers and containers have none,
// and asking the sound library there fills the terminal with its complaints.
bool soundDeviceLikely() {
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return true;
    if (std::getenv("PULSE_SERVER")) return true;
    // The error code form keeps an unreadable path from throwing; it just counts as absent.
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        std::string dir = run;
        for (const char* sock : {"/pulse/native", "/pipewire-0"})
            if (std::filesystem::exists(dir + sock, ec)) return true;
    }
    return false;
}

}  // namespace

MixerSound::MixerSound(std::string soundDir, Reporter report, bool openNow)
    : dir_(std::move(soundDir)), report_(std::move(report)) {
    if (!report_) report_ = [](const std::string& line) { std::cerr << "keyhole: " << line << "\n"; };
    if (openNow) open();
}

void MixerSound::open() {
    if (tried_) return;
    // Set before the attempt, so a failure is reported once and not retried on the next sound.
    tried_ = true;
    if (!soundDeviceLikely()) {
        report_("no sound device (no sound hardware or sound server found); playing silent");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        report_(std::string("no sound device (") + SDL_GetError() + "); playing silent");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &MixerSound::fill;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
    if (device_ == 0) {
        report_(std::string("no sound device (") + SDL_GetError() + "); playing silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens the device paused, so the mix exists before the callback can first use it. It is
    // built from spec_, the format actually obtained. Unpausing has to stay last.
    mix_ = std::make_unique<SoundMix>(spec_);
    open_ = true;
    SDL_PauseAudioDevice(device_, 0);
}

MixerSound::~MixerSound() {
    // A failed open() has already undone its own audio initialisation, so there is nothing left to
    // release.
    if (!open_) return;
    SDL_CloseAudioDevice(device_);  // the device's thread is gone after this
    mix_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL MixerSound::fill(void* self, Uint8* stream, int len) {
    static_cast<MixerSound*>(self)->mix_->render(stream, len);
}

void MixerSound::problem(const std::string& name, const std::string& what) {
    // insert() tells whether the name is new, so each sound is complained about once however often
    // it is asked for.
    if (reported_.insert(name).second) report_("sound " + name + ": " + what);
}

const SoundMix::Effect* MixerSound::effect(const std::string& name) {
    if (auto it = effects_.find(name); it != effects_.end()) return it->second.get();
    std::string path = dir_ + "/" + name + ".wav", why;
    std::unique_ptr<SoundMix::Effect> e = mix_->loadEffect(path, why);
    if (!e) problem(name, "cannot read " + path + " (" + why + ")");
    // A failed load is stored as null too, so a missing file is not read again at each play. The
    // cache owns the effects.
    return (effects_[name] = std::move(e)).get();
}

// Every change to what plays is made under the device's lock.
class MixerSound::Locked {
public:
    explicit Locked(SDL_AudioDeviceID d) : d_(d) { SDL_LockAudioDevice(d_); }
    ~Locked() { SDL_UnlockAudioDevice(d_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SDL_AudioDeviceID d_;
};

void MixerSound::playOnce(const std::string& name) {
    open();
    if (!open_) return;
    // Loaded before taking the lock, so reading the file does not hold up the audio thread.
    const SoundMix::Effect* e = effect(name);
    Locked lock(device_);
    mix_->playEffect(e);  // with every channel busy, it is not heard
}

void MixerSound::playLoop(const std::string& name) {
    open();
    if (!open_) return;
    Locked lock(device_);
    // The file is read only when the name changes. The name is recorded even if loading fails, so
    // repeating it does not reread the file; hasMusic() then decides whether anything starts.
    if (musicName_ != name) {
        std::string path = dir_ + "/" + name + ".wav", why;
        musicName_ = name;
        if (!mix_->setMusic(path, why)) problem(name, "cannot read " + path + " (" + why + ")");
    }
    if (!mix_->hasMusic()) return;
    mix_->playMusic();  // played again, the loop starts from its beginning
    looping_ = name;
}

void MixerSound::stopAll() {
    // Cleared even when no device is open; the music itself stays loaded, so the same loop can
    // start again without reading its file.
    looping_.clear();
    if (!open_) return;
    Locked lock(device_);
    mix_->stopMusic();
    mix_->stopEffects();
}

bool MixerSound::musicPlaying() {
    if (!open_) return false;
    Locked lock(device_);
    return mix_->musicPlaying();
}

int MixerSound::effectsPlaying() {
    if (!open_) return 0;
    Locked lock(device_);
    return mix_->effectsPlaying();
}

void MixerSound::haltEffects() {
    if (!open_) return;
    Locked lock(device_);
    mix_->stopEffects();
}

}  // namespace kh::desktop
