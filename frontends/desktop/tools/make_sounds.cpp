// Writes the game's synthesised sounds (sounds/synth.h) as WAV files, so the
// build needs no recorded audio.
//   make_sounds OUTPUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "sounds/synth.h"

namespace {

using kh::sounds::kRate;
using kh::sounds::Samples;

// Splits the value by hand, so the file is little-endian on any machine: 0x1234 is written as 34
// 12.
void put16(std::ofstream& out, std::uint16_t v) {
    char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

bool writeWav(const std::filesystem::path& path, const Samples& s) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    std::uint32_t bytes = static_cast<std::uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte start: 4 for WAVE, 24 for the format chunk and 8 for
    // the data header make 36. A hundred samples give 236.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    // Bytes per second, then bytes per frame and bits per sample; all three must change together
    // if the sample format does.
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    // Clamping first keeps the scaled value within 16 bits: 0.5 becomes 16000, and 1.7 becomes
    // 32000.
    for (double v : s) put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000))));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sounds OUTPUT_DIR\n";
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error code is not looked at; a directory that could not be made shows up when writeWav
    // fails to open its file.
    std::filesystem::create_directories(dir, ec);
    for (const std::string& name : kh::sounds::soundNames()) {
        auto path = dir / (name + ".wav");
        if (!writeWav(path, kh::sounds::synthesise(name))) {
            std::cerr << "make_sounds: cannot write " << path.string() << "\n";
            return 1;
        }
    }
    return 0;
}
