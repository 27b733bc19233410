#include "shell/ads.h"

#include <nlohmann/json.hpp>

#include "shell/game.h"

namespace kh {

Ads::Ads(Game& game) : game_(game) {
    // The save store belongs to the game record and stays open for the run.
    saveStore_ = &game_.services.stores.open("hallkey4445");
    checkSave();  // a broken save is reported once and not offered for continuing
    // Adverts: the ads-disabled flag decides whether the service is started.
    KeyValueStore& adStore = game_.services.stores.open("adFreeKTR");
    auto stored = adStore.get("adFree");
    if (!stored || !std::holds_alternative<bool>(*stored) || !std::get<bool>(*stored)) {
        adStore.set("adFree", false);
        adStore.commit();
    }
    stored = adStore.get("adFree");
    adFree = stored && std::holds_alternative<bool>(*stored) && std::get<bool>(*stored);
    if (!adFree) {
        initAdService();
        preloadInterstitialAd();
    }
}

Ads::~Ads() = default;

MyVar& Ads::rec() const { return game_.MyVar; }
Clip& Ads::top() const { return game_.scene.root(); }
Clip* Ads::onTop(const std::string& name) const { return game_.scene.started() ? top().child(name) : nullptr; }
Scheduler& Ads::clock() const { return game_.scheduler; }

void Ads::dumpFields(nlohmann::json& out) const {
    out["once"] = once;
    out["gametimeStart"] = gametimeStart;
    out["gameStatus"] = gameStatus;
    out["gametimePause"] = gametimePause;
    out["timedeactive"] = timedeactive;
    out["timeCnt"] = timeCnt;
    out["timerunss"] = timerunss;
    out["score"] = score;
    out["bg_mut"] = bg_mut;
    out["ef_mut"] = ef_mut;
    out["ExitAdShow"] = ExitAdShow;
    out["isBackground"] = isBackground;
    out["LevelCompletbg"] = LevelCompletbg;
    out["adStatus"] = adStatus;
    out["FinalAdShow"] = FinalAdShow;
    out["LoaderAdShow"] = LoaderAdShow;
    out["adFree"] = adFree;
    out["hasWifi"] = hasWifi;
    out["Rstr"] = Rstr;
    out["Tstr"] = Tstr;
    out["Dstr"] = Dstr;
    auto icon = anothermov.lock();
    out["anothermov"] = icon ? nlohmann::json(icon->name()) : nlohmann::json(nullptr);
}

}  // namespace kh
