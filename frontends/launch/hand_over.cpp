/*
 * Replaces the running process with another program from the game's parts folder, and explains on
 * stderr when that fails.
 */
#include "launch/hand_over.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/data_dirs.h"

namespace kh::launch {

void handOver(const char* part, char** argv) {
    const char* what = std::strcmp(part, kScreenshotPart) == 0 ? "screenshot" : "window";
    const std::string folder = kh::partsFolder();
    if (folder.empty()) {
        std::cerr << "keyhole: cannot find the game's " << what
                  << " part: /proc/self/exe does not say where keyhole is; play without a window: keyhole "
                     "--headless --script FILE\n";
        return;
    }
    const std::string path = folder + "/" + part;
    // exec discards this process's memory, and with it any output still in the buffer.
    std::cout.flush();  // nothing of ours is lost if anything was written
    ::execv(path.c_str(), argv);
    // execv returns only on failure; errno is kept at once, before the stream output below can
    // change it.
    const int why = errno;
    std::cerr << "keyhole: " << path << ": cannot start the game's " << what << " part (" << std::strerror(why)
              << "); reinstall the game, or play without a window: keyhole --headless --script FILE\n";
}

}  // namespace kh::launch
