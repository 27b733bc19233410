#pragma once
// Opens web addresses and the game's own hint pages with the desktop's opener
// program (xdg-open), started directly with an argument vector: no shell ever
// sees the address.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/hint_page.h"
#include "platform/services.h"
#include "platform/web_address.h"

namespace kh {

class SystemUrlOpener : public UrlOpener {
public:
    // Receives one line of trouble to tell the player's terminal about.
    using Reporter = std::function<void(const std::string&)>;
    static void reportToStderr(const std::string& line);

    // hintDir: the folder of the game's own pages (see platform/hint_page.h).
    explicit SystemUrlOpener(std::string program = "xdg-open", Reporter report = reportToStderr,
                             std::string hintDir = hintDirectory());

    // Only http:// and https:// addresses and file:// pages of the hint
    // folder are opened; anything else is reported.
    void open(const std::string& url) override;

    // Collects openers that have finished, without blocking.
    void reap();
    // Blocks until every opener started so far has exited (tests, shutdown).
    void waitForChildren();
    std::size_t runningChildren() const { return children_.size(); }

private:
    std::string program_;
    Reporter report_;
    std::string hintDir_;
    bool missingReported_ = false;
    std::vector<pid_t> children_;
};

}  // namespace kh
