#include "desktop/sound.h"

#include <cstdlib>
#include <iostream>

#include <SDL.h>

namespace kh::desktop {

std::string defaultSoundDir() {
    if (const char* env = std::getenv("KEYHOLE_SOUNDS"); env && *env) return env;
#ifdef KEYHOLE_SOUND_DIR
    return KEYHOLE_SOUND_DIR;
#else
    return "sounds";
#endif
}

MixerSound::MixerSound(std::string soundDir, Reporter report) : dir_(std::move(soundDir)), report_(std::move(report)) {
    if (!report_) report_ = [](const std::string& line) { std::cerr << "keyhole: " << line << "\n"; };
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
