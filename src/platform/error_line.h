#pragma once
// One line for whoever runs the game (a broken save store, a page that cannot
// be opened): on stderr, which the browser build hands to its console. Not
// through the standard streams, whose setup (locales) the browser module
// would otherwise pay for at every start.
#include <iosfwd>
#include <string_view>

namespace kh {

void errorLine(std::string_view line);
// The line on TO when given (a caller collecting what is reported), else as above.
void errorLine(std::string_view line, std::ostream* to);

}  // namespace kh
