#pragma once
// Whether the window draws with the GPU or with SDL's software renderer on
// the window's own surface. On a machine without a GPU the GL library would
// only bring its software rasteriser (tens of megabytes of compiler) to draw
// what SDL's software renderer draws as fast, so the choice is made before
// any renderer is created, from what the machine shows without loading GL.
#include <optional>
#include <string>

namespace kh::desktop {

enum class RendererKind { Hardware, Software };

// What the choice is made from.
struct RendererFacts {
    std::string wanted;          // $KEYHOLE_RENDERER: "hardware", "software"; anything else (empty, "auto") lets the machine decide
    bool glSoftwareOnly = false; // $LIBGL_ALWAYS_SOFTWARE asks GL for its software rasteriser
    std::string videoDriver;     // SDL's video driver: x11, wayland, kmsdrm, dummy, offscreen...
    bool renderNode = false;     // a GPU render node (/dev/dri/renderD*) this user may open, of a driver that draws
    std::optional<bool> dri3;    // x11: the X server offers direct rendering (DRI3); nullopt when not asked
};

struct RendererChoice {
    RendererKind kind = RendererKind::Software;
    std::string why;  // a few words for --trace
};

// The choice itself, from the facts alone.
RendererChoice chooseRenderer(const RendererFacts& facts);

// The facts of this machine for the video driver SDL opened: the environment,
// the render nodes, and for X11 one question to the X server (DISPLAY).
// wanted overrides $KEYHOLE_RENDERER when not empty.
RendererFacts machineFacts(const std::string& videoDriver, const std::string& wanted = "");

// True for the render node drivers that have no 3D engine (GL would fall back
// to its software rasteriser on them).
bool renderNodeDraws(const std::string& kernelDriver);

}  // namespace kh::desktop
