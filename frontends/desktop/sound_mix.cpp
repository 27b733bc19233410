/*
 * Mixes looping music, streamed from a PCM WAV file, with short effects held whole in memory.
 * loadEffect and setMusic do the opening and set up conversion to the output format; playMusic and
 * playEffect only set state, and sound is made when render pulls music through musicInto and moves
 * each busy channel on. A channel points at an Effect it does not own, so the effect must outlive
 * its playing or be stopped first.
 */
#include "desktop/sound_mix.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace kh::desktop {

// The music file, read a little at a time and converted to the output's
// format as it goes.
struct SoundMix::Music {
    SDL_RWops* file = nullptr;
    // Counted in bytes of the file's own format, before conversion, so they cannot be compared
    // with output lengths.
    Sint64 dataStart = 0, dataBytes = 0, at = 0;  // the samples' place in the file, and how far in
    int frameBytes = 1;
    SDL_AudioStream* stream = nullptr;
    ~Music() {
        // Either may still be null: setMusic drops a half-built Music when a step fails.
        if (stream) SDL_FreeAudioStream(stream);
        if (file) SDL_RWclose(file);
    }
};

namespace {

// The top byte is cast before its shift because a value of 0x80 or more would not fit a signed
// int. Bytes 44 AC 00 00 (hex) give 44100.
Uint32 le32(const Uint8* b) { return b[0] | b[1] << 8 | b[2] << 16 | static_cast<Uint32>(b[3]) << 24; }
Uint16 le16(const Uint8* b) { return static_cast<Uint16>(b[0] | b[1] << 8); }

// Finds the PCM samples of a WAV file: their format and where they are.
bool readWavHeader(SDL_RWops* f, SDL_AudioSpec& format, Sint64& start, Sint64& bytes, std::string& why) {
    Uint8 riff[12];
    if (SDL_RWread(f, riff, 1, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        why = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    for (Uint8 head[8]; SDL_RWread(f, head, 1, 8) == 8;) {
        Uint32 size = le32(head + 4);
        // Chunks are padded to an even length, so a 5-byte chunk is followed by its neighbour 6
        // bytes on. Taken before the body is read, this place holds however much of the chunk is
        // used.
        Sint64 next = SDL_RWtell(f) + size + (size & 1);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            Uint8 fmt[16];
            if (size < 16 || SDL_RWread(f, fmt, 1, 16) != 16) break;
            int bits = le16(fmt + 14);
            if (le16(fmt) != 1 || (bits != 8 && bits != 16) || le16(fmt + 2) == 0 || le16(fmt + 2) > 8 ||
                le32(fmt + 4) == 0) {
                why = "not 8- or 16-bit PCM";
                return false;
            }
            format.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
            format.channels = static_cast<Uint8>(le16(fmt + 2));
            format.freq = static_cast<int>(le32(fmt + 4));
            // A data chunk met before this is set is skipped like an unknown one, since its
            // samples could not be interpreted.
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0 && haveFormat) {
            start = SDL_RWtell(f);
            // The header may claim more than the file holds, so the length is cut to what is
            // there. A failed size query makes it negative, which setMusic refuses.
            bytes = std::min<Sint64>(size, SDL_RWsize(f) - start);
            return true;
        }
        if (SDL_RWseek(f, next, RW_SEEK_SET) < 0) break;
    }
    why = "no samples in it";
    return false;
}

}  // namespace

SoundMix::SoundMix(const SDL_AudioSpec& out) : out_(out) {}

SoundMix::~SoundMix() = default;

std::unique_ptr<SoundMix::Effect> SoundMix::loadEffect(const std::string& path, std::string& why) const {
    SDL_AudioSpec got{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &got, &buf, &len)) {
        why = SDL_GetError();
        return nullptr;
    }
    // Converted once, so that mixing is a plain sum.
    SDL_AudioCVT cvt;
    std::unique_ptr<Effect> e;
    if (SDL_BuildAudioCVT(&cvt, got.format, got.channels, got.freq, out_.format, out_.channels, out_.freq) < 0) {
        why = SDL_GetError();
    } else {
        e = std::make_unique<Effect>();
        // SDL converts in place, so the buffer needs room for the largest stage: 1000 bytes of
        // mono turned into stereo at the same rate and sample size need 2000.
        e->samples.resize(static_cast<std::size_t>(len) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
        std::memcpy(e->samples.data(), buf, len);
        cvt.buf = e->samples.data();
        cvt.len = static_cast<int>(len);
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
            why = SDL_GetError();
            e.reset();
        } else {
            // The converted length can be less than the room reserved; without the cut, leftover
            // bytes would be played as sound.
            e->samples.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
            e->samples.shrink_to_fit();
        }
    }
    SDL_FreeWAV(buf);
    return e;
}

bool SoundMix::setMusic(const std::string& path, std::string& why) {
    // The old music goes before the new file is opened, so any failure below leaves no music at
    // all.
    musicOn_ = false;
    music_.reset();
    auto m = std::make_unique<Music>();
    m->file = SDL_RWFromFile(path.c_str(), "rb");
    if (!m->file) {
        why = SDL_GetError();
        return false;
    }
    SDL_AudioSpec src{};
    if (!readWavHeader(m->file, src, m->dataStart, m->dataBytes, why)) return false;
    // For 16-bit stereo this is 16 / 8 * 2 = 4 bytes.
    m->frameBytes = SDL_AUDIO_BITSIZE(src.format) / 8 * src.channels;
    if (m->dataBytes < m->frameBytes) {
        why = "no samples in it";
        return false;
    }
    m->stream = SDL_NewAudioStream(src.format, src.channels, src.freq, out_.format, out_.channels, out_.freq);
    if (!m->stream) {
        why = SDL_GetError();
        return false;
    }
    music_ = std::move(m);
    return true;
}

void SoundMix::playMusic() {
    if (!music_) return;
    // Converted samples left from an earlier play would otherwise be heard before the first one.
    SDL_AudioStreamClear(music_->stream);
    music_->at = 0;
    SDL_RWseek(music_->file, music_->dataStart, RW_SEEK_SET);
    musicOn_ = true;
}

bool SoundMix::playEffect(const Effect* effect) {
    if (!effect || effect->samples.empty()) return false;
    for (Channel& c : channels_) {
        if (c.effect) continue;
        // The same effect may sit on several channels at once, each with its own position.
        c = Channel{effect, 0};
        return true;
    }
    return false;
}

void SoundMix::stopEffects() {
    for (Channel& c : channels_) c = Channel{};
}

int SoundMix::effectsPlaying() const {
    return static_cast<int>(std::count_if(std::begin(channels_), std::end(channels_),
                                          [](const Channel& c) { return c.effect != nullptr; }));
}

// Drains the converter first and feeds it another block of the file only when it has nothing to
// give. Needs music_ set, which render checks.
int SoundMix::musicInto(Uint8* out, int len) {
    Music& m = *music_;
    int got = 0;
    while (got < len) {
        int n = SDL_AudioStreamGet(m.stream, out + got, len - got);
        if (n < 0) break;
        if (n > 0) {
            got += n;
            continue;
        }
        // The loop goes round: after the last sample comes the first.
        if (m.at >= m.dataBytes) {
            // The converter is not cleared here, so its output runs on across the seam.
            m.at = 0;
            SDL_RWseek(m.file, m.dataStart, RW_SEEK_SET);
        }
        Uint8 block[4096];
        Sint64 want = std::min<Sint64>(sizeof block, m.dataBytes - m.at);
        want -= want % m.frameBytes;
        std::size_t read = want > 0 ? SDL_RWread(m.file, block, 1, static_cast<std::size_t>(want)) : 0;
        if (read == 0) {
            musicOn_ = false;  // the file went short under it: the music stops
            break;
        }
        m.at += static_cast<Sint64>(read);
        if (SDL_AudioStreamPut(m.stream, block, static_cast<int>(read)) != 0) {
            musicOn_ = false;
            break;
        }
    }
    return got;
}

void SoundMix::render(Uint8* out, int len) {
    // Silence is not zero in every format: unsigned 8-bit rests at 128. Everything after is added
    // onto this base.
    std::memset(out, out_.silence, static_cast<std::size_t>(len));
    if (musicOn_ && music_) {
        // Grows only, so renders of the same length allocate once.
        if (scratch_.size() < static_cast<std::size_t>(len)) scratch_.resize(static_cast<std::size_t>(len));
        int got = musicInto(scratch_.data(), len);
        // Only the bytes made are mixed; after a failure the rest of the block keeps its silence.
        SDL_MixAudioFormat(out, scratch_.data(), out_.format, static_cast<Uint32>(got), SDL_MIX_MAXVOLUME);
    }
    for (Channel& c : channels_) {
        if (!c.effect) continue;
        // With len 4096, a 5000-byte effect gives 4096 bytes now and 904 in the next render, which
        // then frees its channel.
        std::size_t n = std::min(c.effect->samples.size() - c.at, static_cast<std::size_t>(len));
        SDL_MixAudioFormat(out, c.effect->samples.data() + c.at, out_.format, static_cast<Uint32>(n),
                           SDL_MIX_MAXVOLUME);
        c.at += n;
        if (c.at >= c.effect->samples.size()) c = Channel{};
    }
}

}  // namespace kh::desktop
