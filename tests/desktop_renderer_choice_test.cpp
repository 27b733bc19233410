// Which renderer the window draws with: the GPU where the machine has one
// that draws, else SDL's software renderer (so GL's own software rasteriser is
// never loaded), and the override both ways.
#ifdef KEYHOLE_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "desktop/renderer_choice.h"

namespace kh::desktop {
namespace {

// Feeds made-up machine facts to chooseRenderer, so the result does not depend on the machine
// running the tests. In order they are the wish, whether GL is told to use software, the video
// driver, whether there is a render node, and whether the X server offers direct rendering, with
// nullopt for not asked.
TEST(RendererChoice, TheGpuOnlyWhereOneDrawsAndTheOverrideBothWays) {
    constexpr auto HW = RendererKind::Hardware;
    constexpr auto SW = RendererKind::Software;
    struct Case {
        const char* what;
        RendererFacts facts;
        RendererKind kind;
    };
    // A wish for "hardware" or "software" beats all other facts. Otherwise one fact against the
    // GPU is enough for software, but an unasked X server does not count against it.
    const Case cases[] = {
        {"GPU on X with direct rendering", {"", false, "x11", true, true}, HW},
        {"GPU on X, server not asked", {"", false, "x11", true, std::nullopt}, HW},
        {"GPU on Wayland", {"", false, "wayland", true, std::nullopt}, HW},
        {"GPU on the console", {"", false, "kmsdrm", true, std::nullopt}, HW},
        {"no render node (a server without a GPU)", {"", false, "x11", false, std::nullopt}, SW},
        {"no render node on Wayland", {"", false, "wayland", false, std::nullopt}, SW},
        {"an X server without DRI3 (a virtual one on a GPU machine)", {"", false, "x11", true, false}, SW},
        {"GL told to rasterise in software", {"", true, "x11", true, true}, SW},
        {"no screen at all", {"", false, "dummy", true, true}, SW},
        {"offscreen", {"", false, "offscreen", true, true}, SW},
        {"asked for the GPU without one", {"hardware", false, "x11", false, false}, HW},
        {"asked for the GPU with GL in software", {"hardware", true, "x11", false, false}, HW},
        {"asked for software with a GPU", {"software", false, "x11", true, true}, SW},
        {"auto is the machine's choice", {"auto", false, "x11", true, true}, HW},
        {"an unknown wish is the machine's choice", {"fast", false, "x11", false, std::nullopt}, SW},
    };
    for (const Case& c : cases) {
        RendererChoice choice = chooseRenderer(c.facts);
        EXPECT_EQ(c.kind, choice.kind) << c.what;
        EXPECT_FALSE(choice.why.empty()) << c.what << ": --trace says why";
    }
}

// Such drivers can be present on a machine without a GPU, so the driver's name has to be looked at
// too.
TEST(RendererChoice, RenderNodesWithoutA3dEngineDoNotCount) {
    for (const char* none : {"vgem", "vkms", "simpledrm", "efifb"}) EXPECT_FALSE(renderNodeDraws(none)) << none;
    for (const char* gpu : {"i915", "amdgpu", "nouveau", "virtio_gpu", "msm"}) EXPECT_TRUE(renderNodeDraws(gpu)) << gpu;
}

TEST(RendererChoice, TheOverrideComesFromTheOptionElseTheEnvironment) {
    setenv("KEYHOLE_RENDERER", "software", 1);
    EXPECT_EQ("software", machineFacts("x11").wanted);
    EXPECT_EQ("hardware", machineFacts("x11", "hardware").wanted) << "the option wins";
    // Cleared before the GL variable is tried: a wish for software left in place would give the
    // same Software result below and hide what that variable does.
    unsetenv("KEYHOLE_RENDERER");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EXPECT_TRUE(machineFacts("x11").glSoftwareOnly);
    EXPECT_EQ(RendererKind::Software, chooseRenderer(machineFacts("x11")).kind);
    // The value counts, not just the presence of the variable: "0" leaves the GPU allowed.
    setenv("LIBGL_ALWAYS_SOFTWARE", "0", 1);
    EXPECT_FALSE(machineFacts("x11").glSoftwareOnly);
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    // With no screen the answer is software on any machine. For "x11" with both variables cleared
    // it would depend on the hardware, so that is not checked here.
    EXPECT_EQ(RendererKind::Software, chooseRenderer(machineFacts("dummy")).kind);
}

}  // namespace
}  // namespace kh::desktop
#endif
