#pragma once
// Reading back what a renderer drew: one pixel of a 32-bit surface.
#include <cstdlib>

#include <SDL.h>

namespace kh::test {

struct Rgb {
    int r, g, b;
    bool near(const Rgb& o, int tol = 6) const {
        return std::abs(r - o.r) <= tol && std::abs(g - o.g) <= tol && std::abs(b - o.b) <= tol;
    }
};

inline Rgb pixel(SDL_Surface* s, int x, int y) {
    Uint32 v = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}

}  // namespace kh::test
