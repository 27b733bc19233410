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

MixerSound::MixerSound(std::string soundDir, Reporter report) : dir_(std::move(soundDir)), report_(std::move(report)) {
    if (!report_) report_ = [](const std::string& line) { std::cerr << "keyhole: " << line << "\n"; };
    if (!soundDeviceLikely()) {
        report_("no sound device (no sound hardware or sound server found); playing silent");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        report_(std::string("no sound device (") + SDL_GetError() + "); playing silent");
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        report_(std::string("no sound device (") + Mix_GetError() + "); playing silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
}

MixerSound::~MixerSound() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [name, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerSound::problem(const std::string& name, const std::string& what) {
    if (reported_.insert(name).second) report_("sound " + name + ": " + what);
}

Mix_Chunk* MixerSound::chunk(const std::string& name) {
    if (auto it = chunks_.find(name); it != chunks_.end()) return it->second;
    std::string path = dir_ + "/" + name + ".wav";
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) problem(name, "cannot read " + path + " (" + Mix_GetError() + ")");
    chunks_[name] = c;
    return c;
}

void MixerSound::playOnce(const std::string& name) {
    if (!open_) return;
    if (Mix_Chunk* c = chunk(name)) Mix_PlayChannel(-1, c, 0);
}

void MixerSound::playLoop(const std::string& name) {
    if (!open_) return;
    if (musicName_ != name) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        std::string path = dir_ + "/" + name + ".wav";
        music_ = Mix_LoadMUS(path.c_str());
        musicName_ = name;
        if (!music_) {
            problem(name, "cannot read " + path + " (" + Mix_GetError() + ")");
            return;
        }
    }
    if (!music_) return;
    Mix_PlayMusic(music_, -1);
    looping_ = name;
}

void MixerSound::stopAll() {
    looping_.clear();
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

}  // namespace kh::desktop
