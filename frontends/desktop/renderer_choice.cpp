#include "desktop/renderer_choice.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kh::desktop {

RendererChoice chooseRenderer(const RendererFacts& f) {
    if (f.wanted == "hardware") return {RendererKind::Hardware, "asked for by KEYHOLE_RENDERER"};
    if (f.wanted == "software") return {RendererKind::Software, "asked for by KEYHOLE_RENDERER"};
    if (f.videoDriver == "dummy" || f.videoDriver == "offscreen")
        return {RendererKind::Software, "no screen to draw on"};
    if (f.glSoftwareOnly) return {RendererKind::Software, "LIBGL_ALWAYS_SOFTWARE"};
    if (!f.renderNode) return {RendererKind::Software, "no GPU render node"};
    if (f.videoDriver == "x11" && f.dri3 && !*f.dri3)
        return {RendererKind::Software, "the X server has no direct rendering"};
    return {RendererKind::Hardware, "GPU"};
}

bool renderNodeDraws(const std::string& kernelDriver) {
    // Virtual and firmware display drivers: a node, but no 3D engine behind it.
    for (const char* none : {"vgem", "vkms", "simpledrm", "efifb"})
        if (kernelDriver == none) return false;
    return true;
}

namespace {

bool truthy(const char* v) { return v && *v && std::string(v) != "0" && std::string(v) != "false"; }

bool usableRenderNode() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/dri", ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) != 0) continue;
        if (::access(entry.path().c_str(), R_OK | W_OK) != 0) continue;
        // Which kernel driver stands behind it; unknown counts as one that draws.
        fs::path driver = fs::read_symlink("/sys/class/drm/" + name + "/device/driver", ec);
        if (ec || renderNodeDraws(driver.filename().string())) return true;
    }
    return false;
}

// Asks the X server named by DISPLAY whether it offers DRI3, through the X
// library SDL's X11 driver loads anyway (nothing of GL is loaded).
std::optional<bool> serverHasDri3() {
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11) return std::nullopt;
    using Open = void* (*)(const char*);
    using Query = int (*)(void*, const char*, int*, int*, int*);
    using Close = int (*)(void*);
    auto open = reinterpret_cast<Open>(::dlsym(x11, "XOpenDisplay"));
    auto query = reinterpret_cast<Query>(::dlsym(x11, "XQueryExtension"));
    auto close = reinterpret_cast<Close>(::dlsym(x11, "XCloseDisplay"));
    std::optional<bool> has;
    if (open && query && close) {
        if (void* display = open(nullptr)) {
            int opcode = 0, event = 0, error = 0;
            has = query(display, "DRI3", &opcode, &event, &error) != 0;
            close(display);
        }
    }
    ::dlclose(x11);
    return has;
}

}  // namespace

RendererFacts machineFacts(const std::string& videoDriver, const std::string& wanted) {
    RendererFacts f;
    const char* env = std::getenv("KEYHOLE_RENDERER");
    f.wanted = !wanted.empty() ? wanted : env ? env : "";
    f.glSoftwareOnly = truthy(std::getenv("LIBGL_ALWAYS_SOFTWARE"));
    f.videoDriver = videoDriver;
    // Only what the choice still depends on is looked at.
    if (f.wanted == "hardware" || f.wanted == "software" || f.glSoftwareOnly) return f;
    if (videoDriver == "dummy" || videoDriver == "offscreen") return f;
    f.renderNode = usableRenderNode();
    if (f.renderNode && videoDriver == "x11") f.dri3 = serverHasDri3();
    return f;
}

}  // namespace kh::desktop
