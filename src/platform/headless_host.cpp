/*
 * Chooses the name at compile time by Emscripten's own macro.
 */
#include "platform/headless_host.h"

namespace kh {

std::string buildOperatingSystem() {
#ifdef __EMSCRIPTEN__
    return "web";
#else
    return "linux";
#endif
}

}  // namespace kh
