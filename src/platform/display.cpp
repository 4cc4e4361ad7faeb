#include "platform/display.h"

#include <SDL.h>

#include "platform/sdl_window.h"
#include "platform/window.h"

namespace plat {

namespace {

struct DisplayState {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

DisplayState display;

bool isGameMode(int width, int height) {
    return (width == 640 && height == 480) || (width == 800 && height == 600) ||
           (width == 1024 && height == 768);
}

SDL_Renderer* makeRenderer(SDL_Window* window) {
    // Headless runs have no GPU; the software renderer draws into the dummy
    // driver's framebuffer. No vsync: the game paces its frames itself.
    if (!isHeadless()) {
        if (SDL_Renderer* accelerated = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
            return accelerated;
        }
    }
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

bool hasDisplayMode(int width, int height, int bpp) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && bpp == 16 && isGameMode(width, height);
}

bool setDisplayMode(int width, int height) {
    SDL_Window* window = sdlWindow();
    if (!window || width <= 0 || height <= 0) return false;
    if (!display.renderer) {
        display.renderer = makeRenderer(window);
        if (!display.renderer) return false;
    }
    if (!display.texture || display.width != width || display.height != height) {
        if (display.texture) SDL_DestroyTexture(display.texture);
        // Nearest-neighbour keeps the pixel art sharp when the desktop is
        // larger than the game's mode.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        display.texture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_RGB565,
                                            SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!display.texture) {
            display.width = display.height = 0;
            return false;
        }
        display.width = width;
        display.height = height;
    }
    // Letterboxed to the window, whatever the desktop's size.
    SDL_RenderSetLogicalSize(display.renderer, width, height);
    return true;
}

void restoreDisplay() {
    if (display.texture) SDL_DestroyTexture(display.texture);
    if (display.renderer) SDL_DestroyRenderer(display.renderer);
    display = DisplayState{};
}

void present(const uint16_t* pixels, int pitchPixels) {
    if (!display.texture || !pixels || pitchPixels < display.width) return;
    SDL_UpdateTexture(display.texture, nullptr, pixels, pitchPixels * 2);
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(display.renderer);
    SDL_RenderCopy(display.renderer, display.texture, nullptr, nullptr);
    SDL_RenderPresent(display.renderer);
}

}  // namespace plat
