// Sound for the whole app, the in-game menu, the hint button and the links.
#include <vector>

#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {
namespace {
constexpr double kMenuShownY = 0;
constexpr double kMenuHiddenY = -590;
constexpr const char* kMusic = "bgSound";

// The hint page at the first puzzle still to do: the solved ones go in its
// fragment.
std::string hintPageFor(const Game& game) {
    std::vector<int> solved;
    for (int p = 1; p <= kPuzzleHintMax; ++p)
        if (game.MyVar.PuzzleArr.done(static_cast<std::size_t>(p))) solved.push_back(p);
    return withSolvedPuzzles(game.settings.walkthroughUrl, solved);
}

// A switch shows frame 1 when on and frame 2 when muted.
void showSwitch(Clip* sw, bool muted) {
    if (sw) sw->gotoAndStop(muted ? 2 : 1);
}
}  // namespace

void Ads::playSound(const std::string& name) {
    if (!ef_mut) game_.services.sound.playOnce(name);
}

void Ads::soundFun_new() {
    if (!gametimeStart || timedeactive || rec().monVal || rec().Hint_clicked || bg_mut) return;
    game_.services.sound.stopAll();
    game_.services.sound.playLoop(kMusic);
}

void Ads::BgonFun() { game_.services.sound.playLoop(kMusic); }

void Ads::menubtnFun() {
    playSound("Button");
    if (Clip* n = onTop("ntxt")) n->gotoAndStop("end");
    gametimePause = true;
    if (Clip* menu = onTop("menubg")) {
        menu->y = kMenuShownY;
        top().bringToFront(*menu);
    }
}

void Ads::menuTween() {
    playSound("Button");
    gametimePause = false;
    if (Clip* menu = onTop("menubg")) menu->y = kMenuHiddenY;
}

void Ads::walk_fun() {
    rec().yes_Clicked = true;
    rec().Hint_clicked = true;
    game_.services.sound.stopAll();
    if (Clip* offer = onTop("watch_vid")) offer->visible = false;
    playVideo();
}

void Ads::playVideo() {
    MyVar& r = rec();
    if (r.yes_Clicked) {
        r.yes_Clicked = false;
        if (r.Hint_clicked) {
            r.Hint_clicked = false;
            game_.services.urls.open(hintPageFor(game_));
        }
        if (Clip* offer = onTop("watch_vid")) offer->visible = false;
    }
    if (r.no_Clicked) {
        r.no_Clicked = false;
        if (Clip* offer = onTop("watch_vid")) offer->visible = false;
        r.Hint_clicked = false;
        r.yes_Clicked = false;
        banner_new();
        soundFun_new();
    }
}

void Ads::prepareHintButton() {
    if (Clip* offer = onTop("watch_vid")) offer->visible = false;
    if (Clip* hint = onTop("walk_btn")) hint->onClick = [this](Clip&) { walk_fun(); };
}

void registerMenuScripts(Game& game) {
    // Music and effects switches.
    game.defineBehaviour("sound settings", [&game](Clip& settings, int frame) {
        if (frame != 1) return;
        settings.stop();
        Ads& ads = *game.ads;
        Clip* music = settings.child("bg_snd");
        Clip* effects = settings.child("e_snd");
        showSwitch(music, ads.bg_mut);
        showSwitch(effects, ads.ef_mut);
        if (music) {
            music->onClick = [&game](Clip& sw) {
                Ads& a = *game.ads;
                if (!a.bg_mut) {
                    a.bg_mut = true;
                    game.services.sound.stopAll();  // effects that are playing stop too
                    showSwitch(&sw, true);
                } else {
                    a.bg_mut = false;
                    showSwitch(&sw, false);
                    a.BgonFun();
                }
            };
        }
        if (effects) {
            effects->onClick = [&game](Clip& sw) {
                Ads& a = *game.ads;
                a.ef_mut = !a.ef_mut;
                showSwitch(&sw, a.ef_mut);
            };
        }
    });
    game.defineBehaviour("sound switch", [](Clip& sw, int) { sw.stop(); });
    game.defineBehaviour("menu close button", [&game](Clip& btn, int frame) {
        if (frame == 1) btn.onClick = [&game](Clip&) { game.ads->menuTween(); };
    });
    // The hint offer: yes opens the hint page, no goes back to the game.
    // A second press while the first is handled does nothing.
    game.defineBehaviour("hint offer", [&game](Clip& offer, int frame) {
        if (frame != 1) return;
        if (Clip* yes = offer.child("vid_Btn")) {
            yes->onClick = [&game](Clip&) {
                if (game.MyVar.yes_Clicked) return;
                game.MyVar.yes_Clicked = true;
                game.ads->playVideo();
            };
        }
        if (Clip* no = offer.child("vidNo_Btn")) {
            no->onClick = [&game](Clip&) {
                if (game.MyVar.no_Clicked) return;
                game.MyVar.no_Clicked = true;
                game.ads->playVideo();
            };
        }
    });
    game.defineBehaviour("privacy link", [&game](Clip& link, int frame) {
        if (frame == 1) link.onPress = [&game](Clip&) { game.services.urls.open(game.settings.privacyUrl); };
    });
    game.defineBehaviour("quit notice", [&game](Clip& notice, int frame) {
        if (frame != 1) return;
        if (Clip* ok = notice.child("okBtn")) ok->onClick = [&game](Clip&) { game.services.host.quit(); };
    });
}

}  // namespace kh
