/*
 * Plays an optional script through a headless session, then draws the scene it leaves behind into
 * a PNG. An unreadable script returns 2, a failing one its own code, and a picture that cannot be
 * made or written 1. A missing font only costs the text.
 */
#include "desktop/screenshot.h"

#include <fstream>
#include <iostream>

#include "desktop/renderer.h"
#include "headless/session.h"
#include "platform/sim_ads.h"

namespace kh::desktop {

int screenshot(const ScreenshotOptions& o, std::ostream& out, std::ostream& err) {
    HeadlessSession session({o.contentDir, o.dataDir, o.os});
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            err << "keyhole: cannot read script " << o.script << "\n";
            return 2;
        }
        if (int rc = session.run(in, out, err); rc != 0) return rc;
    }
    std::string font = findFont();
    if (font.empty()) err << "keyhole: no font found (install fonts-dejavu-core or set KEYHOLE_FONT); text is not drawn\n";
    Scene& scene = session.game().scene;
    // A width or height of zero or less takes the stage's own, each independently, so giving just
    // one stretches the picture.
    int w = o.width > 0 ? o.width : static_cast<int>(scene.width);
    int h = o.height > 0 ? o.height : static_cast<int>(scene.height);
    DisplayOptions show{o.outlines, dynamic_cast<const SimulatedAdService*>(session.adService.get())};
    std::string why;
    SurfacePtr picture = renderPicture(scene, w, h, show, font, why);
    if (!picture || !writePng(picture.get(), o.output, why)) {
        err << "keyhole: " << why << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kh::desktop
