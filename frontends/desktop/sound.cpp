#include "desktop/sound.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// The music file, read a little at a time on the device's thread and
// converted to the device's format as it goes.
struct MixerSound::Music {
    SDL_RWops* file = nullptr;
    Sint64 dataStart = 0, dataBytes = 0, at = 0;  // the samples' place in the file
    int frameBytes = 1;
    SDL_AudioStream* stream = nullptr;
    ~Music() {
        if (stream) SDL_FreeAudioStream(stream);
        if (file) SDL_RWclose(file);
    }
};

namespace {

Uint32 le32(const Uint8* b) { return b[0] | b[1] << 8 | b[2] << 16 | static_cast<Uint32>(b[3]) << 24; }
Uint16 le16(const Uint8* b) { return static_cast<Uint16>(b[0] | b[1] << 8); }

// Finds the PCM samples of a WAV file: their format and where they are.
bool readWavHeader(SDL_RWops* f, SDL_AudioSpec& spec, Sint64& start, Sint64& bytes, std::string& why) {
    Uint8 riff[12];
    if (SDL_RWread(f, riff, 1, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        why = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    for (Uint8 head[8]; SDL_RWread(f, head, 1, 8) == 8;) {
        Uint32 size = le32(head + 4);
        Sint64 next = SDL_RWtell(f) + size + (size & 1);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            Uint8 fmt[16];
            if (size < 16 || SDL_RWread(f, fmt, 1, 16) != 16) break;
            int bits = le16(fmt + 14);
            if (le16(fmt) != 1 || (bits != 8 && bits != 16) || le16(fmt + 2) == 0 || le32(fmt + 4) == 0) {
                why = "only 8- or 16-bit PCM is played";
                return false;
            }
            spec.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
            spec.channels = static_cast<Uint8>(std::min<Uint16>(le16(fmt + 2), 8));
            spec.freq = static_cast<int>(le32(fmt + 4));
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0 && haveFormat) {
            start = SDL_RWtell(f);
            bytes = std::min<Sint64>(size, SDL_RWsize(f) - start);
            return true;
        }
        if (SDL_RWseek(f, next, RW_SEEK_SET) < 0) break;
    }
    why = "no samples in it";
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
    scratch_.resize(spec_.size);
    open_ = true;
    SDL_PauseAudioDevice(device_, 0);
}

MixerSound::~MixerSound() {
    if (!open_) return;
    SDL_CloseAudioDevice(device_);  // the device's thread is gone after this
    music_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL MixerSound::fill(void* self, Uint8* stream, int len) { static_cast<MixerSound*>(self)->mix(stream, len); }

void MixerSound::mix(Uint8* out, int len) {
    std::memset(out, spec_.silence, static_cast<std::size_t>(len));
    if (musicOn_ && music_ && static_cast<int>(scratch_.size()) >= len) {
        Music& m = *music_;
        int got = 0;
        while (got < len) {
            int n = SDL_AudioStreamGet(m.stream, scratch_.data() + got, len - got);
            if (n < 0) break;
            if (n > 0) {
                got += n;
                continue;
            }
            // The loop goes round: from the last sample back to the first.
            if (m.at >= m.dataBytes) {
                m.at = 0;
                SDL_RWseek(m.file, m.dataStart, RW_SEEK_SET);
            }
            Uint8 block[4096];
            Sint64 want = std::min<Sint64>(sizeof block, m.dataBytes - m.at);
            want -= want % m.frameBytes;
            std::size_t read = want > 0 ? SDL_RWread(m.file, block, 1, static_cast<std::size_t>(want)) : 0;
            if (read == 0) {
                musicOn_ = false;  // the file went away under it: the music stops
                break;
            }
            m.at += static_cast<Sint64>(read);
            SDL_AudioStreamPut(m.stream, block, static_cast<int>(read));
        }
        SDL_MixAudioFormat(out, scratch_.data(), spec_.format, static_cast<Uint32>(got), SDL_MIX_MAXVOLUME);
    }
    for (Channel& c : channels_) {
        if (!c.effect) continue;
        std::size_t left = c.effect->samples.size() - c.at;
        auto n = static_cast<std::size_t>(std::min<std::size_t>(left, static_cast<std::size_t>(len)));
        SDL_MixAudioFormat(out, c.effect->samples.data() + c.at, spec_.format, static_cast<Uint32>(n),
                           SDL_MIX_MAXVOLUME);
        c.at += n;
        if (c.at >= c.effect->samples.size()) c = Channel{};
    }
}

void MixerSound::problem(const std::string& name, const std::string& what) {
    if (reported_.insert(name).second) report_("sound " + name + ": " + what);
}

const MixerSound::Effect* MixerSound::effect(const std::string& name) {
    if (auto it = effects_.find(name); it != effects_.end()) return it->second.get();
    std::string path = dir_ + "/" + name + ".wav";
    SDL_AudioSpec got{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    std::unique_ptr<Effect> e;
    if (!SDL_LoadWAV(path.c_str(), &got, &buf, &len)) {
        problem(name, "cannot read " + path + " (" + SDL_GetError() + ")");
    } else {
        // Converted to the device's format once, so mixing is a plain sum.
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, got.format, got.channels, got.freq, spec_.format, spec_.channels, spec_.freq) <
            0) {
            problem(name, "cannot play " + path + " (" + SDL_GetError() + ")");
        } else {
            e = std::make_unique<Effect>();
            e->samples.resize(static_cast<std::size_t>(len) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
            std::memcpy(e->samples.data(), buf, len);
            cvt.buf = e->samples.data();
            cvt.len = static_cast<int>(len);
            if (cvt.needed) SDL_ConvertAudio(&cvt);
            e->samples.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
            e->samples.shrink_to_fit();
        }
        SDL_FreeWAV(buf);
    }
    return (effects_[name] = std::move(e)).get();
}

void MixerSound::playOnce(const std::string& name) {
    open();
    if (!open_) return;
    const Effect* e = effect(name);
    if (!e || e->samples.empty()) return;
    SDL_LockAudioDevice(device_);
    // The first free channel; with every one busy the effect is not heard.
    for (Channel& c : channels_) {
        if (c.effect) continue;
        c = Channel{e, 0};
        break;
    }
    SDL_UnlockAudioDevice(device_);
}

void MixerSound::playLoop(const std::string& name) {
    open();
    if (!open_) return;
    std::unique_ptr<Music> next;
    if (musicName_ != name) {
        // Opened on this thread, handed to the device's under its lock.
        std::string path = dir_ + "/" + name + ".wav";
        next = std::make_unique<Music>();
        std::string why;
        SDL_AudioSpec src{};
        next->file = SDL_RWFromFile(path.c_str(), "rb");
        if (!next->file) why = SDL_GetError();
        else if (readWavHeader(next->file, src, next->dataStart, next->dataBytes, why)) {
            next->frameBytes = SDL_AUDIO_BITSIZE(src.format) / 8 * src.channels;
            next->stream = SDL_NewAudioStream(src.format, src.channels, src.freq, spec_.format, spec_.channels,
                                              spec_.freq);
            if (!next->stream) why = SDL_GetError();
            else if (next->dataBytes < next->frameBytes) why = "no samples in it";
        }
        musicName_ = name;
        if (!why.empty()) {
            next.reset();
            problem(name, "cannot read " + path + " (" + why + ")");
        }
        SDL_LockAudioDevice(device_);
        musicOn_ = false;
        std::swap(music_, next);
        SDL_UnlockAudioDevice(device_);
        next.reset();  // the one before, off the device's thread
    }
    if (!music_) return;
    // Played again, the loop starts from its beginning.
    SDL_LockAudioDevice(device_);
    SDL_AudioStreamClear(music_->stream);
    music_->at = 0;
    SDL_RWseek(music_->file, music_->dataStart, RW_SEEK_SET);
    musicOn_ = true;
    SDL_UnlockAudioDevice(device_);
    looping_ = name;
}

void MixerSound::stopAll() {
    looping_.clear();
    if (!open_) return;
    SDL_LockAudioDevice(device_);
    musicOn_ = false;
    for (Channel& c : channels_) c = Channel{};
    SDL_UnlockAudioDevice(device_);
}

bool MixerSound::musicPlaying() {
    if (!open_) return false;
    SDL_LockAudioDevice(device_);
    bool on = musicOn_ && music_;
    SDL_UnlockAudioDevice(device_);
    return on;
}

int MixerSound::effectsPlaying() {
    if (!open_) return 0;
    SDL_LockAudioDevice(device_);
    int n = static_cast<int>(std::count_if(std::begin(channels_), std::end(channels_),
                                           [](const Channel& c) { return c.effect != nullptr; }));
    SDL_UnlockAudioDevice(device_);
    return n;
}

void MixerSound::haltEffects() {
    if (!open_) return;
    SDL_LockAudioDevice(device_);
    for (Channel& c : channels_) c = Channel{};
    SDL_UnlockAudioDevice(device_);
}

}  // namespace kh::desktop
