#pragma once
// The main controller: owns the top-level clip and every operation other
// clips call on it. Its methods are implemented by subsystem, one file each:
//   shell/startup.cpp      start-up, screens, input guards
//   shell/lifecycle.cpp    activation, keys, exit dialog
//   shell/clock.cpp        game clock, score, countdown
//   shell/menu_sound.cpp   menu, sound switches, hint, links
//   shell/end_game.cpp     end of game, final page
//   state/save_load.cpp    save and continue
//   inventory/*.cpp        strip, selection, counted items
//   rooms/walls.cpp        wall frames and arrows
//   rooms/holder.cpp       holders of the room views (room_view.h: the views)
//   rooms/panels.cpp       close-up panels
//   ads/adverts.cpp        banner and interstitial pacing
//   ads/connectivity.cpp   no-network watch
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/clip.h"
#include "platform/scheduler.h"
#include "platform/services.h"

namespace kh {

class Game;
class MyVar;
class KeyValueStore;

class Ads {
public:
    explicit Ads(Game& game);
    ~Ads();

    // Controller fields, under their own names.
    bool once = false;
    bool gametimeStart = false;
    bool gameStatus = false;
    bool gametimePause = false;
    bool timedeactive = false;
    std::int64_t timeCnt = 0;
    std::int64_t timerunss = 0;
    std::int64_t score = 0;
    bool bg_mut = false;
    bool ef_mut = false;
    bool ExitAdShow = false;
    bool isBackground = false;
    bool LevelCompletbg = false;
    bool adStatus = false;
    bool FinalAdShow = false;
    bool LoaderAdShow = false;
    bool adFree = false;
    bool hasWifi = false;
    std::string Rstr, Tstr, Dstr;
    std::weak_ptr<Clip> anothermov;  // the icon pressed last

    // Every controller field by name, for dumps.
    void dumpFields(nlohmann::json& out) const;

    // --- Start-up and screens (shell/startup.cpp) ---
    void DisabledFunc();
    void EnabledFunc();
    bool inputEnabled() const;
    void enterTopFrame(Clip& top, int frame);  // entry actions of the top-level frames
    void loaderEntry();
    void loaderAnimationFrame(Clip& loader, int frame);
    void playPageEntry();
    void playNow1();
    void instructionEntry();
    void nxtpage();
    void loadbtn_fun();
    void coomonfunscalls();

    // --- Lifecycle, keys, exit dialog (shell/lifecycle.cpp) ---
    void handleActivate();
    void onResume();
    void handleDeactivate();
    void handleKeys(HardwareKey key);
    void ExitAdFun();
    void ETween1();
    void ETween2();
    void ETween3();
    void exitTriggerFrame(Clip& trigger, int frame);  // Exitbgshow
    bool loaderAnimationRunning() const;
    bool endOverlayAnimationRunning() const;

    // --- Clock, score, countdown (shell/clock.cpp) ---
    void gametimer();
    void timerFun();
    void initAds();
    void startGameClock();      // the one 1 s clock tick
    void stopGameClock();
    void startCountdownTick();  // (re)starts the 1 s countdown tick
    void stopCountdownTick();

    // --- Menu, sound, hint, links (shell/menu_sound.cpp) ---
    void playSound(const std::string& name);
    void soundFun_new();
    void BgonFun();
    void menubtnFun();
    void menuTween();
    void walk_fun();
    void playVideo();
    void prepareHintButton();  // hides watch_vid and arms walk_btn

    // --- End of game (shell/end_game.cpp) ---
    void endSequenceEntry(Clip& door, int frame);  // the front door opening
    void endOverlayEntry(Clip& overlay, int frame);  // nMc
    void endAnimationEntry(Clip& anim, int frame);   // nMc's ins
    void allremovedfuns();
    void AdEndFun();
    void finalPageEntry();
    void playNow();

    // --- Save and continue (state/save_load.cpp) ---
    void saveFun();
    void loadFun();
    void clearSave();
    bool saveEmpty() const;
    std::int64_t storedLastFrame() const;  // 0 when absent or not a number
    void storeLastFrame(std::int64_t frame);  // in memory; reaches the device at the next save
    bool saveBroken() const { return saveBroken_; }
    // Checks the stored game: a wrong type, a list of more than 1000 entries
    // or an inventory id outside 1..52 makes it broken (reported, and not
    // offered for continuing). Returns whether it can be continued.
    bool checkSave();

    // --- Inventory (inventory/*.cpp) ---
    void subtakeInv(Clip& object, std::int64_t id);
    void loopFun();
    void funloop();
    void inventrys();
    void pannalscontentclicks(Clip& icon);
    void coomonremo();
    void PanelSpliceFun(std::int64_t id);
    void panMdFun();
    void MarrSpliceFun40(std::int64_t hotspot, int listNumber);  // list 1..12 = MArr1..MArr12
    void BtextFun();
    void WtextFun();
    void StextFun();
    void GtextFun();
    void CtextFun();
    void updateCountLabels();  // the five above, in order
    Clip* icon(std::int64_t id) const;     // pannals/content/md<id>
    Clip* slotMarker(int index) const;     // pannals/content/nn<index>
    bool isSelected(std::int64_t id) const;  // md<id> shows frame 2
    void layOutStrip();      // the icon of entry k of MyVar.array onto nn<k>
    void clearSelection();   // every icon and slot marker to frame 1
    void armStripArrows(Clip& strip);
    void turnStripPage(int pages);  // +1 = Up_Arr (further down the list), -1 = Down_Arr
    void closeInspection();  // the inspection panel's close button

    // --- Walls and arrows (rooms/walls.cpp) ---
    void wallEntry(int frame);
    void Right_btnFun();
    void Left_btnFun();
    void Down_btnFun();

    // --- Room views (rooms/holder.cpp; the views themselves: rooms/room_view.h) ---
    void holderEntry(Clip& holder);  // hides and arms the back button
    void holderBack(Clip& holder);   // back button clicked: the view's endFun

    // --- Close-up panels (rooms/panels.cpp) ---
    void panelOpen(int page);  // an opener clicked: panel1 shows frame page
    void panelClose();         // the closer clicked
    void panelOpenerEntry(Clip& opener, int frame, int page);
    void panelCloserEntry(Clip& closer, int frame);

    // --- Adverts (ads/adverts.cpp) ---
    void initAdService();
    void LOAD_BANNER();
    void showSmartBanner();
    void banner_new();
    void destroyAd();
    void preloadInterstitialAd();
    void disposeInterstitial();
    void showPendingInterstitial();
    void AdRecallFun();
    void onAdEvent(const AdEvent& e);
    bool adsCallable() const;  // Android build with adverts enabled

    // --- Connectivity (ads/connectivity.cpp) ---
    void isConnectionOn();
    void onNetwork_ChangeHandler();

    // Shorthands.
    Game& game() const { return game_; }
    MyVar& rec() const;
    Clip& top() const;
    Clip* onTop(const std::string& name) const;  // a child of the top-level clip
    Scheduler& clock() const;

private:
    Game& game_;
    KeyValueStore* saveStore_ = nullptr;
    bool saveBroken_ = false;
    TimerId clockTimer_ = 0;
    TimerId countdownTimer_ = 0;
    TimerId loaderStartTimer_ = 0;
    // Lifecycle: the app is behind another one; the loader's start came due
    // meanwhile and waits for the return.
    bool deactivated_ = false;
    bool loaderStartDue_ = false;
};

}  // namespace kh
