#pragma once
// Test doubles of the platform services: they record what the game asked for.
#include <string>
#include <vector>

#include "platform/services.h"

namespace kh {

class RecordingSound : public SoundService {
public:
    void playOnce(const std::string& name) override { played.push_back(name); }
    void playLoop(const std::string& name) override {
        played.push_back("loop:" + name);
        looping = name;
    }
    void stopAll() override {
        played.push_back("stop");
        looping.clear();
    }
    std::vector<std::string> played;  // in order; "loop:NAME" and "stop" mark loops and stops
    std::string looping;              // the loop playing now, "" if none
};

class FakeNetwork : public NetworkInfo {
public:
    bool available() const override { return offered; }
    std::vector<NetworkInterface> interfaces() const override { return list; }
    // Switches the one interface and raises a change event.
    void setConnected(bool on) {
        list = {{"wlan0", on}};
        raiseChange();
    }
    bool offered = true;
    std::vector<NetworkInterface> list{{"wlan0", true}};
};

class RecordingUrlOpener : public UrlOpener {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class FakeHost : public AppHost {
public:
    void keepScreenOn(bool on) override { screenOn = on; }
    void quit() override { quitRequested = true; }
    std::string operatingSystem() const override { return os; }
    bool screenOn = false;
    bool quitRequested = false;
    std::string os = "linux";
};

}  // namespace kh
