/*
 * Writes one line to stderr or a given stream and flushes it, so it shows even if the program then
 * stops.
 */
#include "platform/error_line.h"

#include <cstdio>
#include <ostream>

namespace kh {

void errorLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void errorLine(std::string_view line, std::ostream* to) {
    if (!to) return errorLine(line);
    *to << line << '\n' << std::flush;
}

}  // namespace kh
