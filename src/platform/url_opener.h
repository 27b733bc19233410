#pragma once
// Opens web addresses with the desktop's opener program (xdg-open), started
// directly with an argument vector: no shell ever sees the address.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace kh {

class SystemUrlOpener : public UrlOpener {
public:
    // Receives one line of trouble to tell the player's terminal about.
    using Reporter = std::function<void(const std::string&)>;
    static void reportToStderr(const std::string& line);

    explicit SystemUrlOpener(std::string program = "xdg-open", Reporter report = reportToStderr);

    // Only http:// and https:// addresses are opened; anything else is reported.
    void open(const std::string& url) override;

    // Collects openers that have finished, without blocking.
    void reap();
    // Blocks until every opener started so far has exited (tests, shutdown).
    void waitForChildren();
    std::size_t runningChildren() const { return children_.size(); }

private:
    std::string program_;
    Reporter report_;
    bool missingReported_ = false;
    std::vector<pid_t> children_;
};

bool isWebAddress(const std::string& url);

}  // namespace kh
