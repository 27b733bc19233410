#include "platform/sim_ads.h"

#include <sstream>
#include <utility>

namespace kh {

SimulatedAdService::~SimulatedAdService() {
    // Pending loads must not call into a service that is gone.
    reset(banner_);
    reset(interstitial_);
}

void SimulatedAdService::reset(Slot& slot) {
    if (slot.pendingLoad) scheduler_.cancel(slot.pendingLoad);
    slot = {};
}

void SimulatedAdService::raise(AdEventType type, AdKind kind) {
    if (events_) events_(AdEvent{type, kind});
}

// The outcome is settled when the load is asked for; the event comes later,
// from a game-time timer, as it would from the network.
void SimulatedAdService::startLoad(Slot& slot, AdKind kind) {
    if (!slot.exists) return;
    if (slot.pendingLoad) scheduler_.cancel(slot.pendingLoad);
    const bool succeeds = fill_;
    slot.pendingLoad = scheduler_.after(kLoadDelayMs, [this, &slot, kind, succeeds] {
        slot.pendingLoad = 0;
        if (succeeds) slot.loaded = true;  // a failed reload keeps what was there
        raise(succeeds ? AdEventType::Loaded : AdEventType::Failed, kind);
    });
}

void SimulatedAdService::initialise(const std::string& appId, std::function<void(const AdEvent&)> events) {
    log_.push_back("initialise " + appId);
    events_ = std::move(events);
}

void SimulatedAdService::createBanner(const std::string& unitId) {
    log_.push_back("createBanner " + unitId);
    reset(banner_);
    placed_ = false;
    banner_.exists = true;
}

void SimulatedAdService::loadBanner() {
    log_.push_back("loadBanner");
    startLoad(banner_, AdKind::Banner);
}

void SimulatedAdService::placeBanner(double x, double y) {
    std::ostringstream line;
    line << "placeBanner " << x << ' ' << y;
    log_.push_back(line.str());
    if (!banner_.exists) return;
    placed_ = true;
    bannerX_ = x;
    bannerY_ = y;
}

void SimulatedAdService::disposeBanner() {
    log_.push_back("disposeBanner");
    reset(banner_);
    placed_ = false;
}

void SimulatedAdService::createInterstitial(const std::string& unitId) {
    log_.push_back("createInterstitial " + unitId);
    reset(interstitial_);  // one already on screen stays there until closed
    interstitial_.exists = true;
}

void SimulatedAdService::loadInterstitial() {
    log_.push_back("loadInterstitial");
    if (showing_) return;  // the one on screen is still in use
    startLoad(interstitial_, AdKind::Interstitial);
}

// Shows only a loaded interstitial; otherwise nothing happens and the game
// carries on. A shown interstitial is used up: the next needs a new load.
void SimulatedAdService::showInterstitial() {
    log_.push_back("showInterstitial");
    if (!interstitialReady() || showing_) return;
    interstitial_.loaded = false;
    showing_ = true;
    raise(AdEventType::Opened, AdKind::Interstitial);
}

// Discards the interstitial in hand. One on screen is not taken away: it
// covers the game (the exit dialog opens beneath it) until the player
// closes it.
void SimulatedAdService::disposeInterstitial() {
    log_.push_back("disposeInterstitial");
    reset(interstitial_);
}

void SimulatedAdService::closeInterstitial() {
    log_.push_back("closeInterstitial");
    if (!showing_) return;
    showing_ = false;
    raise(AdEventType::Closed, AdKind::Interstitial);
}

void SimulatedAdService::leaveApp(AdKind kind) {
    log_.push_back("leaveApp");
    raise(AdEventType::LeftApp, kind);
}

}  // namespace kh
