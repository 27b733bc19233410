/*
 * Checks each address, then starts the opener program as a child process and returns without
 * waiting for it. The ids of started children stay in children_ until reap, run at the start of
 * each open, or the blocking waitForChildren collects them, so finished ones don't linger as
 * zombies.
 */
#include "system/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

extern char** environ;

namespace kh {

void SystemUrlOpener::reportToStderr(const std::string& line) { std::cerr << line << '\n'; }

SystemUrlOpener::SystemUrlOpener(std::string program, Reporter report, std::string hintDir)
    : program_(std::move(program)), report_(std::move(report)), hintDir_(std::move(hintDir)) {}

void SystemUrlOpener::open(const std::string& url) {
    reap();
    if (!isOpenableAddress(url, hintDir_)) {
        report_("keyhole: cannot open " + url + ": only http:// and https:// addresses and the game's hint pages are opened");
        return;
    }
    // Comes after the address check, so a refused address is still reported once the program is
    // known to be missing.
    if (missingReported_) return;  // said so once already; stay quiet

    // posix_spawnp takes non-const char pointers, hence these writable copies.
    std::string programArg = program_, urlArg = url;
    char* argv[] = {programArg.data(), urlArg.data(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv, environ);
    if (err == 0) {
        children_.push_back(pid);
    } else if (err == ENOENT) {
        missingReported_ = true;
        report_("keyhole: cannot open " + url + ": " + program_ + " not found");
    } else {
        report_("keyhole: cannot open " + url + ": " + std::strerror(err));
    }
}

void SystemUrlOpener::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        // WNOHANG gives 0 for a child still running, which keeps its id listed.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        // ECHILD: someone else collected it (or SIGCHLD is ignored).
        return r == pid || (r < 0 && errno != EINTR);
    });
}

void SystemUrlOpener::waitForChildren() {
    for (pid_t pid : children_) {
        int status = 0;
        // Retries only when a signal interrupts the wait; ECHILD ends it.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    children_.clear();
}

}  // namespace kh
