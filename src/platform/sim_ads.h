#pragma once
// A stand-in advertising service for desktop, browser and headless builds:
// it behaves like the phone service (loads take a while, interstitials show
// only once loaded) but runs on game time and shows nothing by itself.
// Front-ends draw the banner and interstitial from its state.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scheduler.h"
#include "platform/services.h"

namespace kh {

class SimulatedAdService : public AdService {
public:
    static constexpr std::int64_t kLoadDelayMs = 300;
    static constexpr double kBannerHeight = 50;  // in units of the 800x480 stage

    // The scheduler must outlive the service.
    explicit SimulatedAdService(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~SimulatedAdService() override;
    SimulatedAdService(const SimulatedAdService&) = delete;
    SimulatedAdService& operator=(const SimulatedAdService&) = delete;

    void initialise(const std::string& appId, std::function<void(const AdEvent&)> events) override;
    void createBanner(const std::string& unitId) override;
    void loadBanner() override;
    void placeBanner(double x, double y) override;
    double bannerHeight() const override { return kBannerHeight; }
    void disposeBanner() override;
    void createInterstitial(const std::string& unitId) override;
    void loadInterstitial() override;
    void showInterstitial() override;
    void disposeInterstitial() override;

    // What the player does to the ads.
    void closeInterstitial();  // taps the close button of a showing interstitial
    void leaveApp(AdKind kind = AdKind::Banner);  // taps through an ad to outside the game

    // Whether loads requested from now on succeed (true) or fail.
    void setFill(bool fill) { fill_ = fill; }

    bool bannerShown() const { return banner_.exists && banner_.loaded && placed_; }
    double bannerX() const { return bannerX_; }
    double bannerY() const { return bannerY_; }
    bool interstitialReady() const { return interstitial_.exists && interstitial_.loaded; }
    bool interstitialShowing() const { return showing_; }
    // Every call the game made, in order, e.g. "placeBanner 0 430".
    const std::vector<std::string>& log() const { return log_; }

private:
    struct Slot {
        bool exists = false;
        bool loaded = false;
        TimerId pendingLoad = 0;  // 0 when no load is under way
    };
    void reset(Slot& slot);
    void startLoad(Slot& slot, AdKind kind);
    void raise(AdEventType type, AdKind kind);

    Scheduler& scheduler_;
    std::function<void(const AdEvent&)> events_;
    bool fill_ = true;
    Slot banner_, interstitial_;
    bool placed_ = false;
    double bannerX_ = 0, bannerY_ = 0;
    bool showing_ = false;
    std::vector<std::string> log_;
};

}  // namespace kh
