// Contact sheets of the game: plays headless scripts and, after every wait
// that changed the screen, draws the picture the window would show, half
// size, with a caption (the script's latest comment and its last command).
// The pictures are packed twelve to a sheet.
//   keyhole_contact_sheet [--out DIR] [--match WORDS] SCRIPT...
// A script whose first line is "# os: NAME" plays as on that system. Its
// expect lines are checked (a mismatch stops it) but make no picture.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "desktop/renderer.h"
#include "headless/session.h"
#include "platform/sim_ads.h"
#include "script/script_line.h"

namespace {

using namespace kh;
using namespace kh::desktop;

constexpr int kThumbW = 400, kThumbH = 240, kCaptionH = 50, kPad = 10, kCols = 3, kRows = 4;

struct Shot {
    SurfacePtr picture;
    std::string caption;
};

class Sheets {
public:
    Sheets(std::string dir, std::string font) : dir_(std::move(dir)), font_(std::move(font)) {
        if (!font_.empty() && (TTF_WasInit() || TTF_Init() == 0)) ttf_ = TTF_OpenFont(font_.c_str(), 13);
    }
    ~Sheets() {
        flush();
        if (ttf_) TTF_CloseFont(ttf_);
    }
    void add(SurfacePtr picture, const std::string& caption) {
        shots_.push_back({std::move(picture), caption});
        ++total_;
        if (shots_.size() == kCols * kRows) flush();
    }
    int sheets() const { return sheet_; }
    int total() const { return total_; }

private:
    void flush() {
        if (shots_.empty()) return;
        int w = kCols * (kThumbW + kPad) + kPad, h = kRows * (kThumbH + kCaptionH + kPad) + kPad;
        SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
        SDL_FillRect(sheet.get(), nullptr, SDL_MapRGB(sheet->format, 40, 36, 34));
        for (size_t i = 0; i < shots_.size(); ++i) {
            int x = kPad + static_cast<int>(i % kCols) * (kThumbW + kPad);
            int y = kPad + static_cast<int>(i / kCols) * (kThumbH + kCaptionH + kPad);
            SDL_Rect dst{x, y, kThumbW, kThumbH};
            SDL_Surface* pic = shots_[i].picture.get();
            SDL_SoftStretchLinear(pic, nullptr, sheet.get(), &dst);
            if (!ttf_) continue;
            SDL_Surface* words =
                TTF_RenderUTF8_Blended_Wrapped(ttf_, shots_[i].caption.c_str(), {235, 225, 200, 255}, kThumbW);
            if (!words) continue;
            SDL_Rect src{0, 0, std::min(words->w, kThumbW), std::min(words->h, kCaptionH - 2)};
            SDL_Rect at{x, y + kThumbH + 2, src.w, src.h};
            SDL_BlitSurface(words, &src, sheet.get(), &at);
            SDL_FreeSurface(words);
        }
        char name[64];
        std::snprintf(name, sizeof name, "/sheet_%02d.png", ++sheet_);
        std::string err;
        if (!writePng(sheet.get(), dir_ + name, err)) std::cerr << "keyhole_contact_sheet: " << err << "\n";
        shots_.clear();
    }

    std::string dir_, font_;
    TTF_Font* ttf_ = nullptr;
    std::vector<Shot> shots_;
    int sheet_ = 0, total_ = 0;
};

std::string trim(std::string s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '#')) s.erase(0, 1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

bool matches(const std::string& caption, const std::string& words) {
    if (words.empty()) return true;
    std::string a = caption, b = words;
    for (auto& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

// Commands that change nothing on the screen (expect, dump, tree, display):
// they are neither captions nor pictures.
bool onlyLooks(const script::Command& c) {
    return std::holds_alternative<script::Expect>(c) || std::holds_alternative<script::Dump>(c) ||
           std::holds_alternative<script::Tree>(c) || std::holds_alternative<script::Display>(c);
}

// The first line from i on that is not a command that only looks ("" at the end).
std::string nextActingLine(const std::vector<std::string>& lines, std::size_t i) {
    for (; i < lines.size(); ++i) {
        try {
            auto c = script::parseLine(lines[i]);
            if (c && onlyLooks(*c)) continue;
        } catch (const ScriptError&) {
        }
        return lines[i];
    }
    return "";
}

int play(const std::string& path, Sheets& sheets, const std::string& font, const std::string& match) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "keyhole_contact_sheet: cannot read " << path << "\n";
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    SessionOptions options{"", ":memory:", "linux"};
    if (!lines.empty() && lines[0].rfind("# os:", 0) == 0) options.os = trim(lines[0].substr(5));
    HeadlessSession session(options);
    std::string name = path.substr(path.find_last_of('/') + 1), comment, last;
    name = name.substr(0, name.find('.'));
    std::uint64_t shown = 0;
    auto shoot = [&]() {
        Scene& scene = session.game().scene;
        DisplayOptions show{false, dynamic_cast<const SimulatedAdService*>(session.adService.get())};
        auto items = displayList(scene, show);
        std::uint64_t fp = fingerprint(items);
        if (fp == shown) return;
        shown = fp;
        std::string caption = name + ": " + comment + "\n" + last;
        if (!matches(caption, match)) return;
        std::string err;
        SurfacePtr picture = renderPicture(scene, 800, 480, show, font, err);
        if (!picture) {
            std::cerr << "keyhole_contact_sheet: " << err << "\n";
            return;
        }
        sheets.add(std::move(picture), caption);
    };
    std::ostringstream sink;
    bool inComment = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.rfind('#', 0) == 0) {
            // A comment block names what follows; its lines run on.
            if (line.rfind("# os:", 0) != 0 && !trim(line).empty())
                comment = inComment ? comment + " " + trim(line) : trim(line);
            inComment = true;
            continue;
        }
        inComment = false;
        std::optional<script::Command> command;
        try {
            command = script::parseLine(line);
            if (command && !session.play(*command, sink)) break;
        } catch (const std::exception& e) {
            std::cerr << path << ": line " << i + 1 << ": " << e.what() << "\n";
            return 2;
        }
        if (!command || onlyLooks(*command)) continue;
        if (std::holds_alternative<script::Wait>(*command)) {
            shoot();
        } else {
            last = trim(line);
            // After a run of the same tap (a dial turned to its number), the
            // screen that run leads to: puzzle faces show between their waits.
            std::string next = trim(nextActingLine(lines, i + 1));
            if (next != last && next.rfind("wait", 0) != 0) shoot();
        }
    }
    shoot();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "build/contact", match;
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--match" && i + 1 < argc) match = argv[++i];
        else scripts.push_back(a);
    }
    if (scripts.empty()) {
        std::cerr << "usage: keyhole_contact_sheet [--out DIR] [--match WORDS] SCRIPT...\n";
        return 2;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::string font = findFont();
    int rc = 0;
    {
        Sheets sheets(out, font);
        for (auto& s : scripts) rc = std::max(rc, play(s, sheets, font, match));
        std::cout << sheets.total() << " pictures\n";
    }
    return rc;
}
