#pragma once
// The display list as JSON, for renderers outside C++ (the browser page).
// One object per item, back to front:
//   {"k":"shape","t":"rect"|"ellipse"|"line"|"text"|"image","x","y","w","h",  the shape in its clip's units
//    "ox","oy","s",                                 where the clip's origin is on stage, and its scale
//    "a",                                           the clip's alpha (times its parents')
//    "fill":[r,g,b,a], "stroke":[r,g,b,a], "sw",    colours (either may be missing), stroke width
//    "r",                                           rounded corners of a rect
//    "text","size","align",                         text: the words, font size, left|center|right
//    "src"}                                         image: the SVG file under art/, stretched over the box
//   A line runs from (x, y) to (w, h).
//   {"k":"glow"|"outline"|"banner"|"interstitial","box":[x,y,w,h],"a"}   in stage units
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "display/display_list.h"

namespace kh::display {

nlohmann::json toJson(const std::vector<DrawItem>& items);

// What a player sees, for scripts and checks: one object per item drawn, back
// to front, {"kind": "picture"|"text"|"rect"|"ellipse"|"line"|"glow"|"outline"|
// "banner"|"interstitial", "box": [x, y, w, h] on the stage, "file" (picture) or
// "text" (text), "alpha"}. Invisible hit shapes (no fill, no stroke) and what
// lies wholly off the stage are left out.
nlohmann::json seenJson(const std::vector<DrawItem>& items, double stageWidth, double stageHeight);

}  // namespace kh::display
