#pragma once
// Which addresses count as web pages the game may hand to an opener: every
// build needs this check, whatever opens the page.
#include <string>

namespace kh {

bool isWebAddress(const std::string& url);

}  // namespace kh
