// The presentation's road to a real window: SDL's offscreen driver keeps the
// window's pixels in memory, so these tests read what the window shows after
// a frame, a repaint, a new mode and a new gamma ramp. The dummy driver of
// the other tests shows nothing, and present() stops early there.
#include "platform/display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl_window.h"
#include "platform/window.h"

namespace {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;
constexpr uint16_t kBlue = 0x001F;

intptr_t displayTestProc(const plat::Message& msg) { return plat::defaultWindowProc(msg); }

bool offscreenDriverBuilt() {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        if (std::strcmp(SDL_GetVideoDriver(i), "offscreen") == 0) return true;
    return false;
}

// The window's own pixel at (x, y), as 8-bit red, green and blue.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb windowPixel(int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(plat::sdlWindow());
    if (!surface || x >= surface->w || y >= surface->h) return {-1, -1, -1};
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
    uint32_t value = 0;
    std::memcpy(&value, row + size_t(x) * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return {r, g, b};
}

// What the window shows: a scribble over it stands for a picture the
// window lost (covered by another window, or resized).
void spoilWindow() {
    SDL_Surface* surface = SDL_GetWindowSurface(plat::sdlWindow());
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 7, 7, 7));
}

// What the presentation kept of the earlier frames: a scribble over it
// stands for rows that a present must leave alone when they did not change,
// so a present that converts every row shows here.
void spoilKeptFrame() {
    SDL_Texture* texture = plat::presentationTexture();
    ASSERT_NE(texture, nullptr);
    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(SDL_LockTexture(texture, nullptr, &pixels, &pitch), 0);
    int w = 0, h = 0;
    uint32_t format = 0;
    SDL_QueryTexture(texture, &format, nullptr, &w, &h);
    SDL_PixelFormat* layout = SDL_AllocFormat(format);
    const uint32_t grey = SDL_MapRGB(layout, 7, 7, 7);
    SDL_FreeFormat(layout);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch));
        for (int x = 0; x < w; ++x) row[x] = grey;
    }
    SDL_UnlockTexture(texture);
}

void drainMessages() {
    plat::Message msg;
    while (plat::peekMessage(msg)) plat::getMessage(msg);
}

class OffscreenDisplay : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("SDL_VIDEODRIVER");
        savedDriver_ = old ? old : "";
        hadDriver_ = old != nullptr;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(plat::initVideo());
        if (!offscreenDriverBuilt() || std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0)
            GTEST_SKIP() << "this SDL has no offscreen video driver";
        ASSERT_TRUE(plat::createWindow("Veskarn", displayTestProc));
        drainMessages();
        ASSERT_TRUE(plat::setDisplayMode(kFrameWidth, kFrameHeight));
        frame_.assign(size_t(kFrameWidth) * kFrameHeight, kBlue);
    }
    void TearDown() override {
        plat::restoreDisplay();
        plat::quitVideo();
        if (hadDriver_)
            setenv("SDL_VIDEODRIVER", savedDriver_.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

    void fillRow(int y, uint16_t colour) {
        for (int x = 0; x < kFrameWidth; ++x) frame_[size_t(y) * kFrameWidth + size_t(x)] = colour;
    }

    std::vector<uint16_t> frame_;
    std::string savedDriver_;
    bool hadDriver_ = false;
};

const Rgb kShownBlue{0, 0, 255}, kShownRed{255, 0, 0}, kShownGreen{0, 255, 0};

TEST_F(OffscreenDisplay, AChangedFrameReachesTheWindowInEveryChangedRowAndNoOther) {
    plat::present(frame_.data(), kFrameWidth);
    EXPECT_EQ(windowPixel(0, 0), kShownBlue);
    EXPECT_EQ(windowPixel(kFrameWidth - 1, kFrameHeight - 1), kShownBlue);

    // Rows 10..479 change; the window must show the first and the last of
    // them, and row 9 as the presentation kept it, spoilt here: a present
    // that converted it again would show blue.
    for (int y = 10; y < kFrameHeight; ++y) fillRow(y, y == 10 || y == kFrameHeight - 1 ? kRed : kGreen);
    spoilKeptFrame();
    const uint64_t before = plat::presentedFrames();
    plat::present(frame_.data(), kFrameWidth);
    EXPECT_EQ(plat::presentedFrames(), before + 1);
    EXPECT_EQ(windowPixel(5, 9), (Rgb{7, 7, 7}));
    EXPECT_EQ(windowPixel(5, 10), kShownRed);
    EXPECT_EQ(windowPixel(5, 200), kShownGreen);
    EXPECT_EQ(windowPixel(kFrameWidth - 1, kFrameHeight - 1), kShownRed);

    // One row alone, the first of the frame; the rows below stay as kept.
    fillRow(0, kRed);
    spoilKeptFrame();
    plat::present(frame_.data(), kFrameWidth);
    EXPECT_EQ(windowPixel(3, 0), kShownRed);
    EXPECT_EQ(windowPixel(3, 1), (Rgb{7, 7, 7}));
}

TEST_F(OffscreenDisplay, AnUnchangedFrameIsNotPresentedAgain) {
    plat::present(frame_.data(), kFrameWidth);
    const uint64_t before = plat::presentedFrames();
    spoilWindow();
    plat::present(frame_.data(), kFrameWidth);
    EXPECT_EQ(plat::presentedFrames(), before);
    EXPECT_EQ(windowPixel(0, 0), (Rgb{7, 7, 7}));
}

TEST_F(OffscreenDisplay, AnExposedWindowShowsTheLastFrameAgainWithoutANewOne) {
    fillRow(100, kRed);
    plat::present(frame_.data(), kFrameWidth);
    spoilWindow();
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(plat::sdlWindow());
    ASSERT_EQ(SDL_PushEvent(&exposed), 1);
    drainMessages();
    EXPECT_EQ(windowPixel(20, 100), kShownRed);
    EXPECT_EQ(windowPixel(20, 101), kShownBlue);
}

TEST_F(OffscreenDisplay, AResizedWindowIsRepaintedWithTheFrameScaledToIt) {
    fillRow(0, kRed);
    plat::present(frame_.data(), kFrameWidth);
    SDL_SetWindowSize(plat::sdlWindow(), kFrameWidth * 2, kFrameHeight * 2);
    drainMessages();
    SDL_Surface* surface = SDL_GetWindowSurface(plat::sdlWindow());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, kFrameWidth * 2);
    // Each frame row covers two window rows now.
    EXPECT_EQ(windowPixel(10, 0), kShownRed);
    EXPECT_EQ(windowPixel(10, 1), kShownRed);
    EXPECT_EQ(windowPixel(10, 2), kShownBlue);
    EXPECT_EQ(windowPixel(kFrameWidth * 2 - 1, kFrameHeight * 2 - 1), kShownBlue);
}

TEST_F(OffscreenDisplay, ANewModeShowsItsFirstFrameWholeScaledToTheWindow) {
    plat::present(frame_.data(), kFrameWidth);
    constexpr int kBigWidth = 800, kBigHeight = 600;
    ASSERT_TRUE(plat::setDisplayMode(kBigWidth, kBigHeight));
    std::vector<uint16_t> big(size_t(kBigWidth) * kBigHeight, kGreen);
    for (int x = 0; x < kBigWidth; ++x) big[size_t(kBigHeight - 1) * kBigWidth + size_t(x)] = kRed;
    plat::present(big.data(), kBigWidth);
    EXPECT_EQ(plat::frameWidth(), kBigWidth);
    // 800x600 scaled into the 640x480 window: the frame's last row is the
    // window's last.
    EXPECT_EQ(windowPixel(0, 0), kShownGreen);
    EXPECT_EQ(windowPixel(kFrameWidth / 2, kFrameHeight / 2), kShownGreen);
    EXPECT_EQ(windowPixel(kFrameWidth / 2, kFrameHeight - 1), kShownRed);
}

TEST_F(OffscreenDisplay, AGammaRampShowsTheSameFrameInItsNewColoursAndTheIdentityBringsThemBack) {
    frame_[0] = 0xFFFF;
    plat::present(frame_.data(), kFrameWidth);
    EXPECT_EQ(windowPixel(0, 0), (Rgb{255, 255, 255}));
    // Halve every component: the unchanged frame must be shown again.
    uint16_t ramp[256];
    for (int i = 0; i < 256; ++i) ramp[i] = uint16_t(i * 257 / 2);
    plat::setGammaRamp(ramp, ramp, ramp);
    const uint64_t before = plat::presentedFrames();
    plat::present(frame_.data(), kFrameWidth);
    EXPECT_EQ(plat::presentedFrames(), before + 1);
    const Rgb dimmed = windowPixel(0, 0);
    EXPECT_GT(dimmed.r, 100);
    EXPECT_LT(dimmed.r, 140);
    EXPECT_EQ(dimmed.r, dimmed.b);
    EXPECT_LT(windowPixel(5, 5).b, 140);
    plat::setGammaRamp(nullptr, nullptr, nullptr);
    plat::present(frame_.data(), kFrameWidth);
    EXPECT_EQ(windowPixel(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(windowPixel(5, 5), kShownBlue);
}

}  // namespace
