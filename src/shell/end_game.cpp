// The end of the game and the final page.
#include "shell/game.h"

namespace kh {

void Ads::allremovedfuns() {}
void Ads::AdEndFun() {}
void Ads::finalPageEntry() { top().stop(); }
void Ads::playNow() {}

}  // namespace kh
