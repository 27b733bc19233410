#pragma once
// The close-up panel openers: each shows one page of panel1.
#include <vector>

namespace kh {

struct PanelOpener {
    const char* className;
    int page;  // frame of panel1
};

const std::vector<PanelOpener>& panelOpeners();

inline constexpr const char* kPanelCloserClass = "Symbol532_187";

}  // namespace kh
