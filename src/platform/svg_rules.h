#pragma once
// The SVG subset every renderer of the game draws alike (the window's
// rasteriser and the browser): checked when the content loads, so a picture
// that one renderer would draw differently is a load error, not a surprise.
#include <string>

namespace kh {

struct SvgFacts {
    double width = 0, height = 0;  // the viewBox size
};

// Empty when the picture keeps to the subset; otherwise what breaks it, as
// a short phrase ("line 3: element <text> is not drawn by every renderer").
// On success, facts holds the picture's size.
std::string svgRuleBreak(const std::string& text, SvgFacts& facts);

}  // namespace kh
