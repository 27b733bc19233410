#pragma once
// The walls of the level and the arrows between them, from the content's
// "walls" rules section (a list, one entry per wall frame of the top clip):
//   {"wall": "f1", "right": "f2", "left": "main", "down": "f5",
//    "writesZoomCount": true, "recordsFrame": true, "runsSetup": true, "startWall": false}
// "wall" and the arrows' targets are frame labels of the top clip; an arrow
// left out is not offered there. The three first switches are true when
// left out, "startWall" false.
#include <optional>
#include <string>
#include <vector>

#include "platform/content.h"

namespace kh {

struct WallRow {
    std::string label;
    int frame = 0;
    std::optional<std::string> right, left, down;  // labels the arrows lead to
    bool writesZoomCount = true;  // ZoomCount takes the wall's label
    bool recordsFrame = true;     // lastFrame, and the store's lastFrame entry
    bool runsSetup = true;        // the first-entry steps, after the arrows
    bool startWall = false;       // the wall play starts on: its setup and hint button come before the arrows
};

class WallGraph {
public:
    static constexpr const char* kSection = "walls";

    // Throws ContentError, one line naming the file and the section, on a
    // fault: an unknown field, a label the top clip lacks, a wall given twice.
    explicit WallGraph(const ContentLibrary& content);

    const std::vector<WallRow>& walls() const { return walls_; }
    const WallRow* atFrame(int frame) const;  // nullptr: no wall entry on that frame

private:
    std::vector<WallRow> walls_;
};

}  // namespace kh
