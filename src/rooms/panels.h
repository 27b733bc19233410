#pragma once
// The close-up panels: an opener shows one page of panel1, the closer puts
// the panels away. In the content: "behaviour": "panel opener" with
// "rules": {"page": 4}, and "behaviour": "panel closer" (no rules); each
// taps through its child "mc". Implemented in rooms/panels.cpp.
#include "platform/content.h"
#include "shell/game_part.h"

namespace kh {

inline constexpr const char* kPanelOpenerKind = "panel opener";
inline constexpr const char* kPanelCloserKind = "panel closer";

// The page (frame of panel1) an opener class shows; throws ContentError on a
// page panel1 does not have (1 and 2 are its sliding and neutral looks).
int readOpenerPage(const ContentLibrary& content, const ClipClass& opener);
// The same, with the top-level class already found (the game binds many openers).
int readOpenerPage(const ContentLibrary& content, const ClipClass& topLevel, const ClipClass& opener);
// An opener or closer needs its tap target "mc".
void checkTapTarget(const ClipClass& cls);

class Panels : public GamePart {
public:
    using GamePart::GamePart;

    void open(int page);  // an opener clicked: panel1 shows frame page
    void close();         // the closer clicked
    void openerFrame(Clip& opener, int frame, int page);
    void closerFrame(Clip& closer, int frame);
};

}  // namespace kh
