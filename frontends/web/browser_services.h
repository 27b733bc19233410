#pragma once
// The platform services of the browser page: saves in localStorage, sound
// through the page's WebAudio player, the connection from navigator.onLine,
// links in a new tab, no adverts. The page's JavaScript side is in
// frontends/web/page/keyhole-page.js; these classes call it through
// Module.keyholePage, which the page (or a test) sets before starting the
// game. Without it the calls are recorded only.
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/text_store.h"

namespace kh::web {

// localStorage, one key per store name.
class LocalStorage : public TextBackend {
public:
    std::optional<std::string> read(const std::string& key) const override;
    bool write(const std::string& key, const std::string& text) override;
    void remove(const std::string& key) override;
    std::string where() const override { return "the browser's storage"; }
};

class PageSound : public SoundService {
public:
    void playOnce(const std::string& name) override;
    void playLoop(const std::string& name) override;
    void stopAll() override;
    std::vector<std::string> played;  // as the headless runner reports them: "NAME", "loop:NAME", "stop"
};

// navigator.onLine, as one interface named "browser". The page reports the
// online and offline events with report(); poll() raises the change.
class BrowserNetwork : public NetworkInfo {
public:
    BrowserNetwork();
    bool available() const override { return true; }
    std::vector<NetworkInterface> interfaces() const override { return {{"browser", online_}}; }
    void poll() override;
    void report(bool online) { reported_ = online; }
    bool online() const { return online_; }

private:
    bool online_ = true;
    bool reported_ = true;
};

// A new tab, without a way back into the game's page (noopener): web
// addresses, and the hint page served beside the game's ("hints.html#...").
class NewTabOpener : public UrlOpener {
public:
    void open(const std::string& url) override;
    std::vector<std::string> opened;
};

class PageHost : public AppHost {
public:
    void keepScreenOn(bool on) override;
    void quit() override;
    std::string operatingSystem() const override { return "web"; }
    bool screenOn() const { return screenOn_; }
    bool quitRequested() const { return quitRequested_; }

private:
    bool screenOn_ = false;
    bool quitRequested_ = false;
};

// The browser build shows no adverts (the game only calls them on a phone).
class NoAdverts : public AdService {
public:
    void initialise(const std::string&, std::function<void(const AdEvent&)>) override {}
    void createBanner(const std::string&) override {}
    void loadBanner() override {}
    void placeBanner(double, double) override {}
    double bannerHeight() const override { return 0; }
    void disposeBanner() override {}
    void createInterstitial(const std::string&) override {}
    void loadInterstitial() override {}
    void showInterstitial() override {}
    void disposeInterstitial() override {}
};

}  // namespace kh::web
