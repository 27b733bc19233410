// Sound for the whole app, the in-game menu, the hint button and the links.
#include "shell/game.h"

namespace kh {

void Ads::playSound(const std::string& name) {
    if (!ef_mut) game_.services.sound.playOnce(name);
}

void Ads::soundFun_new() {
    if (!gametimeStart || timedeactive || rec().monVal || rec().Hint_clicked || bg_mut) return;
    game_.services.sound.stopAll();
    game_.services.sound.playLoop("bgSound");
}

void Ads::BgonFun() { game_.services.sound.playLoop("bgSound"); }
void Ads::menubtnFun() {}
void Ads::menuTween() {}
void Ads::walk_fun() {}
void Ads::playVideo() {}

void Ads::prepareHintButton() {
    if (Clip* offer = onTop("watch_vid")) offer->visible = false;
    if (Clip* hint = onTop("walk_btn")) hint->onClick = [this](Clip&) { walk_fun(); };
}

}  // namespace kh
