// Rasterises SVG pictures the way the window does (SDL2_image), for artists
// and for the check that the window and the browser draw the same picture.
//   keyhole_svg_png IN.svg OUT.png [WIDTH HEIGHT]
// Without a size the picture is drawn at its viewBox size.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <stb_image_write.h>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s IN.svg OUT.png [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    int w = argc == 5 ? std::atoi(argv[3]) : 0, h = argc == 5 ? std::atoi(argv[4]) : 0;
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    if (!rw) {
        std::fprintf(stderr, "%s: cannot read: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!s) {
        std::fprintf(stderr, "%s: not a picture SDL2_image can draw: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!rgba || !stbi_write_png(argv[2], rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    SDL_FreeSurface(rgba);
    return 0;
}
