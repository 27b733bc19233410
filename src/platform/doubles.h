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

namespace kh {

// Advertising double: records the calls, raises events only when told to.
class RecordingAdService : public AdService {
public:
    void initialise(const std::string& appId, std::function<void(const AdEvent&)> events) override {
        calls.push_back("initialise " + appId);
        raise = std::move(events);
    }
    void createBanner(const std::string& unitId) override { calls.push_back("createBanner " + unitId); }
    void loadBanner() override { calls.push_back("loadBanner"); }
    void placeBanner(double x, double y) override {
        calls.push_back("placeBanner " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
    }
    double bannerHeight() const override { return 50; }
    void disposeBanner() override { calls.push_back("disposeBanner"); }
    void createInterstitial(const std::string& unitId) override { calls.push_back("createInterstitial " + unitId); }
    void loadInterstitial() override { calls.push_back("loadInterstitial"); }
    void showInterstitial() override { calls.push_back("showInterstitial"); }
    void disposeInterstitial() override { calls.push_back("disposeInterstitial"); }

    std::vector<std::string> calls;
    std::function<void(const AdEvent&)> raise;
};

}  // namespace kh
