// Shows the game's composed 16-bit frames in the window through SDL's software
// renderer, scaled to the window. A frame that changes nothing on the screen
// is not presented; a changed one is converted only in its changed rows.
#include "platform/display.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/sdl_window.h"
#include "platform/shown_frame.h"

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
    uint16_t ramps[3][256] = {};
    bool identity = true;
    // The texture holds window pixels (32 bits in the window's own layout),
    // so that SDL scales it with its plain stretch; a 16-bit texture goes
    // through SDL's per-pixel converting blit, which cost most of a core.
    uint32_t textureFormat = SDL_PIXELFORMAT_UNKNOWN;
    // Frame pixel -> window pixel, with the ramp applied.
    std::vector<uint32_t> windowTable;
    ShownFrame shown;
    uint64_t presented = 0;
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

// The 32-bit layout of the window's pixels, or a common one when the window
// has another depth (SDL then converts once more when it shows the window).
static uint32_t windowPixelFormat(SDL_Window* window) {
    const uint32_t format = SDL_GetWindowPixelFormat(window);
    if (format != SDL_PIXELFORMAT_UNKNOWN && !SDL_ISPIXELFORMAT_INDEXED(format) &&
        SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_FOURCC(format))
        return format;
    return SDL_PIXELFORMAT_RGB888;
}

// Widens a component of `bits` bits to 8, the full value staying full.
static uint8_t widen(uint32_t value, int bits) {
    const uint32_t max = (1u << bits) - 1;
    return uint8_t((value * 255 + max / 2) / max);
}

// Maps every frame pixel to what the window shows for it: the ramp's 16-bit
// result (what presentedPixel() says) widened to the texture's layout.
static void buildWindowTable() {
    display.windowTable.clear();
    SDL_PixelFormat* format = display.textureFormat == SDL_PIXELFORMAT_UNKNOWN ? nullptr
                                                                               : SDL_AllocFormat(display.textureFormat);
    if (!format) return;
    const int greenBits = display.rgb555 ? 5 : 6;
    const int redShift = display.rgb555 ? 10 : 11;
    display.windowTable.resize(65536);
    for (uint32_t v = 0; v < 65536; ++v) {
        const uint32_t p = display.gammaTable.empty() ? v : display.gammaTable[v];
        display.windowTable[v] = SDL_MapRGB(format, widen((p >> redShift) & 31, 5),
                                            widen((p >> 5) & ((1u << greenBits) - 1), greenBits), widen(p & 31, 5));
    }
    SDL_FreeFormat(format);
    // Every pixel may show otherwise now.
    display.shown.forget();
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

// Both tables follow the ramps and the frame format.
static void buildTables() {
    buildGammaTable();
    buildWindowTable();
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
    buildTables();
}

uint16_t presentedPixel(uint16_t pixel) {
    return display.gammaTable.empty() ? pixel : display.gammaTable[pixel];
}

bool setDisplayMode(int width, int height, bool rgb555) {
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
        display.textureFormat = windowPixelFormat(window);
        display.texture = SDL_CreateTexture(display.renderer, display.textureFormat, SDL_TEXTUREACCESS_STREAMING,
                                            width, height);
        if (!display.texture) {
            display.width = display.height = 0;
            display.shown.reset(0, 0);
            return false;
        }
        display.width = width;
        display.height = height;
        display.shown.reset(width, height);
    }
    buildWindowTable();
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
    display.windowTable.clear();
    display.textureFormat = SDL_PIXELFORMAT_UNKNOWN;
    display.shown.reset(0, 0);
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

// Shows the texture, scaled and letterboxed, in the window.
static void showTexture() {
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(display.renderer);
    SDL_RenderCopy(display.renderer, display.texture, nullptr, nullptr);
    SDL_RenderPresent(display.renderer);
}

void repaintWindow() {
    if (display.texture && display.renderer && !framesReachNoScreen()) showTexture();
}

SDL_Texture* presentationTexture() { return display.texture; }

uint64_t presentedFrames() { return display.presented; }

void present(const uint16_t* pixels, int pitchPixels) {
    if (!pixels || display.width <= 0 || pitchPixels < display.width) return;
    int first = 0, last = 0;
    if (!display.shown.take(pixels, pitchPixels, first, last)) return;
    ++display.presented;
    if (!display.texture || display.windowTable.empty() || framesReachNoScreen()) return;
    // Gamma and the window's layout are applied here, so the game's buffers
    // keep their colours; only the changed rows are converted.
    const SDL_Rect rows{0, first, display.width, last - first + 1};
    void* out = nullptr;
    int outPitch = 0;
    if (SDL_LockTexture(display.texture, &rows, &out, &outPitch) != 0) {
        // The window did not get these rows: compare the next frame whole.
        display.shown.forget();
        return;
    }
    convertRows(pixels + size_t(first) * size_t(pitchPixels), pitchPixels, static_cast<uint32_t*>(out), outPitch / 4,
                display.width, rows.h, display.windowTable.data());
    SDL_UnlockTexture(display.texture);
    showTexture();
}

}  // namespace plat
