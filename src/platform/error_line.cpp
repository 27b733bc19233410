#include "platform/error_line.h"

#include <cstdio>

namespace kh {

void errorLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace kh
