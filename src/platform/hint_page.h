#pragma once
// The hint page that ships with the game (hints.html): written at build time
// from the hints of the content, opened by the hint button with the puzzles
// already solved in its fragment ("hints.html#solved=1,3,16") so that it opens
// at the first puzzle still to do. The desktop build keeps it in a folder of
// its own and opens it as a file:// address; the browser build serves it
// beside the game's page and opens it by its relative address.
#include <string>
#include <vector>

#include "platform/content.h"

namespace kh {

inline constexpr const char* kHintPageName = "hints.html";

// The folder the page is in: the installed game's hints/ (platform/data_dirs.h),
// else the one the desktop build writes it into; "" for a build that serves
// the page beside its own (the browser's).
std::string hintDirectory();

// The page's address: file://DIR/hints.html, or "hints.html" without a folder.
std::string hintPageAddress(const std::string& dir = hintDirectory());

// The page's address with the solved puzzles in its fragment; the plain
// address when none is solved.
std::string withSolvedPuzzles(const std::string& page, const std::vector<int>& solved);

// The page's address opened at the puzzle the player's next step serves,
// with the solved ones: "hints.html#next=7&solved=1,3"; without a next
// puzzle (0), as withSolvedPuzzles.
std::string withNextStep(const std::string& page, int nextPuzzle, const std::vector<int>& solved);

// A page of the game's own hint folder (file://DIR/NAME.html, plain names
// only), or with no folder the relative "hints.html"; either with an optional
// fragment of plain characters.
bool isHintPageAddress(const std::string& url, const std::string& dir);

// What the game's URL openers open: web addresses and the game's own pages.
bool isOpenableAddress(const std::string& url, const std::string& dir = hintDirectory());

// The whole page, from the content's hints (in their order).
std::string hintPageHtml(const std::vector<PuzzleHint>& hints);

}  // namespace kh
