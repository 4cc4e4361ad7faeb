// Presenting a 640x480 RGB565 frame in a 1024x768 window of 32-bit pixels:
// the road the window takes now (convert the changed rows through a table,
// then SDL's same-layout stretch), SDL's converting scaled blit of the 16-bit
// frame (the road before), both in one run with their ratio, and the check
// that finds an unchanged frame, which is all an idle screen pays.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/shown_frame.h"

namespace {

constexpr int kFrameW = 640, kFrameH = 480, kWindowW = 1024, kWindowH = 768;

std::vector<uint16_t> testFrame() {
    std::vector<uint16_t> frame(size_t(kFrameW) * kFrameH);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t(i * 2654435761u >> 16);
    return frame;
}

// Frame pixel -> XRGB8888, as the window's table holds it without a ramp.
std::vector<uint32_t> windowTable(SDL_PixelFormat* format) {
    std::vector<uint32_t> table(65536);
    for (uint32_t v = 0; v < table.size(); ++v)
        table[v] = SDL_MapRGB(format, uint8_t(((v >> 11) & 31) * 255 / 31), uint8_t(((v >> 5) & 63) * 255 / 63),
                              uint8_t((v & 31) * 255 / 31));
    return table;
}

double secondsOf(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration presents the whole frame both ways; counters give each
// road's microseconds a frame and SDL's time over ours.
void BM_PresentFrameScaledToTheWindow(benchmark::State& state) {
    std::vector<uint16_t> frame = testFrame();
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, kWindowW, kWindowH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* narrow = SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), kFrameW, kFrameH, 16, kFrameW * 2,
                                                             SDL_PIXELFORMAT_RGB565);
    if (!window || !wide || !narrow) {
        state.SkipWithError("no SDL surfaces");
        return;
    }
    const std::vector<uint32_t> table = windowTable(window->format);
    SDL_Rect whole{0, 0, kWindowW, kWindowH};
    double ours = 0, sdl = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        plat::convertRows(frame.data(), kFrameW, static_cast<uint32_t*>(wide->pixels), wide->pitch / 4, kFrameW,
                          kFrameH, table.data());
        SDL_BlitScaled(wide, nullptr, window, &whole);
        ours += secondsOf(start);
        start = std::chrono::steady_clock::now();
        SDL_BlitScaled(narrow, nullptr, window, &whole);
        sdl += secondsOf(start);
        benchmark::DoNotOptimize(window->pixels);
    }
    const double n = double(state.iterations());
    state.counters["ours_us"] = ours * 1e6 / n;
    state.counters["sdl_converting_us"] = sdl * 1e6 / n;
    state.counters["sdl_over_ours"] = ours > 0 ? sdl / ours : 0;
    SDL_FreeSurface(narrow);
    SDL_FreeSurface(wide);
    SDL_FreeSurface(window);
}
BENCHMARK(BM_PresentFrameScaledToTheWindow)->Unit(benchmark::kMicrosecond);

// What an idle screen pays for a frame that looks as the last one shown.
void BM_PresentFrameUnchanged(benchmark::State& state) {
    const std::vector<uint16_t> frame = testFrame();
    plat::ShownFrame shown;
    shown.reset(kFrameW, kFrameH);
    int first = 0, last = 0;
    shown.take(frame.data(), kFrameW, first, last);
    for (auto _ : state) benchmark::DoNotOptimize(shown.take(frame.data(), kFrameW, first, last));
}
BENCHMARK(BM_PresentFrameUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
