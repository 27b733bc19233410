#pragma once
// The services the game reaches outside its scene tree. Each has a test
// double (platform/doubles.h); front-ends supply the real ones.
#include <functional>
#include <string>
#include <vector>

namespace kh {

class SoundService {
public:
    virtual ~SoundService() = default;
    virtual void playOnce(const std::string& name) = 0;
    virtual void playLoop(const std::string& name) = 0;
    virtual void stopAll() = 0;
};

struct NetworkInterface {
    std::string name;
    bool active = false;
};

class NetworkInfo {
public:
    virtual ~NetworkInfo() = default;
    virtual bool available() const = 0;  // the platform offers network information at all
    virtual std::vector<NetworkInterface> interfaces() const = 0;
    // Called on every change of the network state (on the game's thread,
    // from poll()).
    void onChange(std::function<void()> handler) { changeHandler_ = std::move(handler); }
    // Looks for changes; front-ends call it once per frame.
    virtual void poll() {}

protected:
    void raiseChange() {
        if (changeHandler_) changeHandler_();
    }

private:
    std::function<void()> changeHandler_;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens the address in the system browser, in a new window. Never runs a shell.
    virtual void open(const std::string& url) = 0;
};

// Hardware keys the game listens to; anything else is Other.
enum class HardwareKey { Back, Menu, Search, Other };

// Application lifecycle: the front-end reports activation, deactivation and
// keys through Game; the game asks for the screen to stay on and to quit.
class AppHost {
public:
    virtual ~AppHost() = default;
    virtual void keepScreenOn(bool on) = 0;
    virtual void quit() = 0;
    virtual std::string operatingSystem() const = 0;
};

// The mobile advertising service: one banner and one interstitial.
enum class AdKind { Banner, Interstitial };
enum class AdEventType { Closed, Failed, LeftApp, Loaded, Opened, SizeMeasured };

struct AdEvent {
    AdEventType type;
    AdKind kind;
};

class AdService {
public:
    virtual ~AdService() = default;
    virtual void initialise(const std::string& appId, std::function<void(const AdEvent&)> events) = 0;
    virtual void createBanner(const std::string& unitId) = 0;  // adaptive size
    virtual void loadBanner() = 0;
    virtual void placeBanner(double x, double y) = 0;
    virtual double bannerHeight() const = 0;
    virtual void disposeBanner() = 0;
    virtual void createInterstitial(const std::string& unitId) = 0;
    virtual void loadInterstitial() = 0;
    virtual void showInterstitial() = 0;
    virtual void disposeInterstitial() = 0;
};

}  // namespace kh
