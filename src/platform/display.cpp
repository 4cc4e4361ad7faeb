// Shows the game's composed 16-bit frames in the window through SDL's software
// renderer, scaled to the window.
#include "platform/display.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/sdl_window.h"

namespace plat {

namespace {

struct DisplayState {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool rgb555 = false;
    // Frame pixel -> shown pixel; empty while the ramp is the identity.
    std::vector<uint16_t> gammaTable;
    std::vector<uint16_t> staging;
    uint16_t ramps[3][256] = {};
    bool identity = true;
};

DisplayState display;

bool isGameMode(int width, int height) {
    return (width == 640 && height == 480) || (width == 800 && height == 600) ||
           (width == 1024 && height == 768);
}

// The frame is drawn and scaled on the processor and handed to the window's
// own surface (shared memory under X), with no GL context. A GL driver may run
// threads of its own on the display connection; when the window is taken from
// outside, such a thread can die with the lost connection before the game's
// X error handler ends the game cleanly, leaving its lock behind. A 16-bit
// frame of at most 1024x768 costs the processor little to scale.
SDL_Renderer* makeRenderer(SDL_Window* window) {
    // Without this, SDL backs the window's surface with a GL texture of its
    // own. No vsync: the game paces its frames itself.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// SDL's dummy driver shows nothing and keeps nothing that anyone reads, yet
// uploading and rendering a frame for it costs most of a headless run's time.
// The frame the game composed stays in its own buffers either way.
bool framesReachNoScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") == 0;
}

}  // namespace

bool hasDisplayMode(int width, int height, int bpp) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && bpp == 16 && isGameMode(width, height);
}

// Builds the lookup table that maps every 16-bit pixel through the ramps.
static void buildGammaTable() {
    display.gammaTable.clear();
    if (display.identity) return;
    const int greenBits = display.rgb555 ? 5 : 6;
    const int redShift = display.rgb555 ? 10 : 11;
    const int greenMax = (1 << greenBits) - 1;
    display.gammaTable.resize(65536);
    for (uint32_t v = 0; v < 65536; ++v) {
        const uint32_t r5 = (v >> redShift) & 31, g = (v >> 5) & uint32_t(greenMax), b5 = v & 31;
        // Component -> 8 bits -> ramp -> back to the component's width.
        const uint32_t r = display.ramps[0][(r5 * 255) / 31] >> 11;
        const uint32_t gg = display.ramps[1][(g * 255) / uint32_t(greenMax)] >> (16 - greenBits);
        const uint32_t bb = display.ramps[2][(b5 * 255) / 31] >> 11;
        display.gammaTable[v] = uint16_t((r << redShift) | (gg << 5) | bb);
    }
}

int frameWidth() { return display.width; }
int frameHeight() { return display.height; }

void setGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
    display.identity = true;
    if (red && green && blue) {
        const uint16_t* in[3] = {red, green, blue};
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i) {
                display.ramps[c][i] = in[c][i];
                if (in[c][i] != uint16_t(i * 257)) display.identity = false;
            }
        }
    }
    buildGammaTable();
}

uint16_t presentedPixel(uint16_t pixel) {
    return display.gammaTable.empty() ? pixel : display.gammaTable[pixel];
}

bool setDisplayMode(int width, int height, bool rgb555) {
    if (display.rgb555 != rgb555 && display.texture) {
        SDL_DestroyTexture(display.texture);
        display.texture = nullptr;
    }
    display.rgb555 = rgb555;
    buildGammaTable();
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
        display.texture = SDL_CreateTexture(display.renderer, rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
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
    display.renderer = nullptr;
    display.texture = nullptr;
    display.width = display.height = 0;
    display.gammaTable.clear();
    display.identity = true;
}

bool frameToWindow(int x, int y, int& windowX, int& windowY) {
    if (!display.renderer || display.width <= 0) return false;
    SDL_RenderLogicalToWindow(display.renderer, float(x), float(y), &windowX, &windowY);
    // SDL turns a window point back into frame pixels by truncating, so the
    // point that SDL rounded down may land on the pixel before: the next one
    // does not, at every scale of 1 or more.
    float frameX = 0, frameY = 0;
    SDL_RenderWindowToLogical(display.renderer, windowX, windowY, &frameX, &frameY);
    if (int(frameX) < x) ++windowX;
    if (int(frameY) < y) ++windowY;
    return true;
}

void present(const uint16_t* pixels, int pitchPixels) {
    if (!display.texture || !pixels || pitchPixels < display.width || framesReachNoScreen()) return;
    if (display.gammaTable.empty()) {
        SDL_UpdateTexture(display.texture, nullptr, pixels, pitchPixels * 2);
    } else {
        // Gamma is applied here, so the game's buffers keep their colours.
        const size_t count = size_t(display.width) * size_t(display.height);
        display.staging.resize(count);
        for (int y = 0; y < display.height; ++y) {
            const uint16_t* in = pixels + size_t(y) * size_t(pitchPixels);
            uint16_t* out = display.staging.data() + size_t(y) * size_t(display.width);
            for (int x = 0; x < display.width; ++x) out[x] = display.gammaTable[in[x]];
        }
        SDL_UpdateTexture(display.texture, nullptr, display.staging.data(), display.width * 2);
    }
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(display.renderer);
    SDL_RenderCopy(display.renderer, display.texture, nullptr, nullptr);
    SDL_RenderPresent(display.renderer);
}

}  // namespace plat
