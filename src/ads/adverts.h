#pragma once
// Banner and interstitial placement and pacing. The advertising service is
// called only on the Android build while adverts are enabled; the fields
// here change in every case. Implemented in ads/adverts.cpp.
#include "platform/services.h"
#include "shell/game_part.h"

namespace kh {

class Adverts : public GamePart {
public:
    using GamePart::GamePart;

    // The names in dumps are in brackets.
    bool interstitialAsked = false;  // (adStatus) an interstitial was asked to show
    bool finalAdvertAsked = false;   // (FinalAdShow) before the final page
    bool loaderAdvertAsked = false;  // (LoaderAdShow) after the loader
    bool exitAdvertAsked = false;    // (ExitAdShow) before the exit dialog
    bool adFree = false;             // (adFree) adverts are disabled

    // Reads the ads-disabled flag and starts the service (at start).
    void start();
    bool callable() const;  // Android build with adverts enabled
    void startService();
    void createBanner();
    void showBanner();
    void renewBanner();
    void disposeBanner();
    void preloadInterstitial();
    void disposeInterstitial();
    void showInterstitial();  // the pending one, with the continuations of what asked
    void resetForNewGame();
    void onEvent(const AdEvent& e);
};

}  // namespace kh
