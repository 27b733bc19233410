#pragma once
// How the game clock's seconds read on the top bar and the final page.
#include <cstdint>
#include <string>

namespace kh {

// Minutes and seconds, two digits each: 00:00, 12:05, 125:40.
inline std::string clockText(std::int64_t seconds) {
    auto twoDigits = [](std::int64_t v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

}  // namespace kh
