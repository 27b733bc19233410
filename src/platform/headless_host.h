#pragma once
// The application host when there is no window system to talk to: it only
// remembers what the game asked for, so the front-end's loop can act on it.
#include <string>
#include <utility>

#include "platform/services.h"

namespace kh {

// The system this build runs on: "web" in the browser build, else "linux".
std::string buildOperatingSystem();

class HeadlessHost : public AppHost {
public:
    explicit HeadlessHost(std::string os = buildOperatingSystem()) : os_(std::move(os)) {}

    void keepScreenOn(bool on) override { screenOn_ = on; }
    void quit() override { quitRequested_ = true; }
    std::string operatingSystem() const override { return os_; }

    bool screenOn() const { return screenOn_; }
    bool quitRequested() const { return quitRequested_; }

private:
    std::string os_;
    bool screenOn_ = false;
    bool quitRequested_ = false;
};

}  // namespace kh
