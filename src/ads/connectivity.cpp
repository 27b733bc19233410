// The no-network watch.
#include "shell/game.h"

namespace kh {

void Ads::isConnectionOn() {}
void Ads::onNetwork_ChangeHandler() { isConnectionOn(); }

}  // namespace kh
