// Sound for the whole app, the in-game menu, the hint button and the links.
#include <memory>
#include <vector>

#include "shell/menu.h"

#include "planner/planner.h"
#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {
namespace {
constexpr double kMenuShownY = 0;
constexpr double kMenuHiddenY = -590;
constexpr const char* kMusic = "bgSound";

// The puzzle the planner's next step serves, from the wall the player stands
// on; 0 when none is found (the way is blocked).
int nextPuzzle(const Game& game, const planner::Planner& p) {
    auto next = p.next(game.record, game.scene.root().currentLabel(), {});
    return next ? p.puzzleServed(*next->step) : 0;
}

// A switch shows frame 1 when on and frame 2 when muted.
void showSwitch(Clip* sw, bool muted) {
    if (sw) sw->gotoAndStop(muted ? 2 : 1);
}
}  // namespace

std::string Menu::hintPage() {
    std::vector<int> solved;
    for (int p = 1; p <= kPuzzleHintMax; ++p)
        if (rec().PuzzleArr.saysDone(static_cast<std::size_t>(p))) solved.push_back(p);
    int next = 0;
    try {
        if (!planner_) planner_ = std::make_shared<const planner::Planner>(game_.scene.content());
        next = nextPuzzle(game_, *planner_);
    } catch (const std::exception&) {
        next = 0;  // content the planner cannot read: the page opens at the first puzzle to do
    }
    return withNextStep(game_.settings.walkthroughUrl, next, solved);
}

void Menu::playEffect(const std::string& name) {
    if (!effectsMuted) game_.services.sound.playOnce(name);
}

void Menu::resumeMusic() {
    if (!game_.gameClock.running || game_.gameClock.heldAway || rec().monVal || rec().Hint_clicked || musicMuted) return;
    game_.services.sound.stopAll();
    game_.services.sound.playLoop(kMusic);
}

void Menu::startMusic() { game_.services.sound.playLoop(kMusic); }

void Menu::openMenu() {
    playEffect("Button");
    if (Clip* n = onTop("ntxt")) n->gotoAndStop("end");
    game_.gameClock.paused = true;
    if (Clip* menu = onTop("menubg")) {
        menu->y = kMenuShownY;
        top().bringToFront(*menu);
    }
}

void Menu::closeMenu() {
    playEffect("Button");
    game_.gameClock.paused = false;
    if (Clip* menu = onTop("menubg")) menu->y = kMenuHiddenY;
}

void Menu::openHint() {
    rec().yes_Clicked = true;
    rec().Hint_clicked = true;
    game_.services.sound.stopAll();
    if (Clip* offer = onTop("watch_vid")) offer->visible = false;
    answerHintOffer();
}

void Menu::answerHintOffer() {
    GameRecord& r = rec();
    if (r.yes_Clicked) {
        r.yes_Clicked = false;
        if (r.Hint_clicked) {
            r.Hint_clicked = false;
            game_.services.urls.open(hintPage());
        }
        if (Clip* offer = onTop("watch_vid")) offer->visible = false;
    }
    if (r.no_Clicked) {
        r.no_Clicked = false;
        if (Clip* offer = onTop("watch_vid")) offer->visible = false;
        r.Hint_clicked = false;
        r.yes_Clicked = false;
        game_.adverts.renewBanner();
        resumeMusic();
    }
}

void Menu::armHintButton() {
    if (Clip* offer = onTop("watch_vid")) offer->visible = false;
    if (Clip* hint = onTop("walk_btn")) hint->onClick = [this](Clip&) { openHint(); };
}

void registerMenuScripts(Game& game) {
    // Music and effects switches.
    game.defineBehaviour("sound settings", [&game](Clip& settings, int frame) {
        if (frame != 1) return;
        settings.stop();
        Menu& menu = game.menu;
        Clip* music = settings.child("bg_snd");
        Clip* effects = settings.child("e_snd");
        showSwitch(music, menu.musicMuted);
        showSwitch(effects, menu.effectsMuted);
        if (music) {
            music->onClick = [&menu](Clip& sw) {
                if (!menu.musicMuted) {
                    menu.musicMuted = true;
                    menu.game().services.sound.stopAll();  // effects that are playing stop too
                    showSwitch(&sw, true);
                } else {
                    menu.musicMuted = false;
                    showSwitch(&sw, false);
                    menu.startMusic();
                }
            };
        }
        if (effects) {
            effects->onClick = [&menu](Clip& sw) {
                menu.effectsMuted = !menu.effectsMuted;
                showSwitch(&sw, menu.effectsMuted);
            };
        }
    });
    game.defineBehaviour("sound switch", [](Clip& sw, int) { sw.stop(); });
    game.defineBehaviour("menu close button", [&game](Clip& btn, int frame) {
        if (frame == 1) btn.onClick = [&game](Clip&) { game.menu.closeMenu(); };
    });
    // The hint offer: yes opens the hint page, no goes back to the game.
    // A second press while the first is handled does nothing.
    game.defineBehaviour("hint offer", [&game](Clip& offer, int frame) {
        if (frame != 1) return;
        if (Clip* yes = offer.child("vid_Btn")) {
            yes->onClick = [&game](Clip&) {
                if (game.record.yes_Clicked) return;
                game.record.yes_Clicked = true;
                game.menu.answerHintOffer();
            };
        }
        if (Clip* no = offer.child("vidNo_Btn")) {
            no->onClick = [&game](Clip&) {
                if (game.record.no_Clicked) return;
                game.record.no_Clicked = true;
                game.menu.answerHintOffer();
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
