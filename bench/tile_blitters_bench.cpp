// BM_Blitters: cells per second of each battle-screen blitter over a whole
// 1024x768 16-bit buffer, beside memcpy of the same bytes row by row;
// ours_over_memcpy is our time over memcpy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "battle/screen/tile_blitters.h"

namespace {

// Times one blitter per benchmark argument by covering the buffer with it, then copies the same
// cells with memcpy as the yardstick. runOnce has to come first in each pass, because it sets the
// row size and row count that memcpyOnce works with. The buffers are built once and shared by all
// the runs, and each memcpy pass refills the covered cells of the screen from the back buffer.
constexpr int kW = 1024, kH = 768, kPitch = kW * 2;

// kBlitters is the count, so a new blitter goes before it, with its name at the same position in
// kNames and its own case in runOnce; without a case it would run copyBlockWH.
enum { TILE, MIRRORED, FOG, COPY_48X24, COPY_32, COPY_WH, kBlitters };
const char* const kNames[kBlitters] = {"blitTile", "blitTileMirrored", "blitFogCell",
                                       "copyBlock48x24", "copyBlock32", "copyBlockWH"};

struct Buffers {
    std::vector<uint8_t> screen = std::vector<uint8_t>(size_t(kPitch) * kH);
    std::vector<uint8_t> back = std::vector<uint8_t>(size_t(kPitch) * kH);
    std::vector<uint8_t> tile = std::vector<uint8_t>(kTileWidth * kTileHeight);
    std::vector<uint8_t> mask = std::vector<uint8_t>(kFogMaskColumns * kTileHeight);
    std::vector<uint16_t> palette = std::vector<uint16_t>(256);
    Buffers() {
        // The fixed seed gives the same data in each run, as long as the order of the fills stays
        // the same.
        std::mt19937 r(7);
        for (uint8_t& b : tile) b = uint8_t(r());
        for (uint8_t& b : mask) b = uint8_t(r() % kFogLevels);
        for (uint16_t& c : palette) c = uint16_t(r());
        for (uint8_t& b : back) b = uint8_t(r());
        blitFogCell(nullptr, nullptr, 0);
    }
};

// One blitter over every cell of the buffer (32 x 32 blocks for copyBlock32);
// returns the number of cells and the bytes per cell row.
int runOnce(int which, Buffers& b, int& rowBytes, int& rows) {
    const bool square = which == COPY_32;
    const int cw = square ? 32 : kTileWidth, ch = square ? 32 : kTileHeight;
    rowBytes = cw * 2;
    rows = ch;
    // Set before the loop because copyBlockWH takes no size arguments. The width is in bytes, the
    // height in rows.
    copyBlockWidth = rowBytes;
    copyBlockHeight = ch;
    int cells = 0;
    // Only whole cells are visited, so no write passes the buffer's end and a partial column at
    // the right stays untouched. Blocks of 32 x 32 give 32 * 24 = 768 cells.
    for (int y = 0; y + ch <= kH; y += ch)
        for (int x = 0; x + cw <= kW; x += cw, ++cells) {
            uint8_t* dest = b.screen.data() + y * kPitch + x * 2;
            const uint8_t* src = b.back.data() + y * kPitch + x * 2;
            switch (which) {
            case TILE: blitTile(b.tile.data(), dest, b.palette.data(), kPitch); break;
            case MIRRORED: blitTileMirrored(b.tile.data(), dest, b.palette.data(), kPitch); break;
            case FOG: blitFogCell(b.mask.data(), dest, kPitch); break;
            case COPY_48X24: copyBlock48x24(src, dest, kPitch, kPitch); break;
            case COPY_32: copyBlock32(src, dest, kPitch, kPitch); break;
            // Unlike the other copies, this one is given the gap from the end of one row to the
            // start of the next, not the full pitch.
            default: copyBlockWH(src, dest, kPitch - rowBytes, kPitch - rowBytes); break;
            }
        }
    return cells;
}

// memcpy of the same rows of the same cells.
void memcpyOnce(Buffers& b, int rowBytes, int rows) {
    const int cw = rowBytes / 2;
    for (int y = 0; y + rows <= kH; y += rows)
        for (int x = 0; x + cw <= kW; x += cw)
            for (int r = 0; r < rows; ++r)
                std::memcpy(b.screen.data() + (y + r) * kPitch + x * 2, b.back.data() + (y + r) * kPitch + x * 2,
                            size_t(rowBytes));
}

double seconds(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Blitters(benchmark::State& state) {
    static Buffers b;
    const int which = int(state.range(0));
    int rowBytes = 0, rows = 0, cells = 0;
    double ours = 0, copy = 0;
    for (auto _ : state) {
        ours += seconds([&] { cells = runOnce(which, b, rowBytes, rows); });
        benchmark::ClobberMemory();
        // The memcpy pass stays out of the library's time, which cells_per_s is divided by; the
        // ratio uses the two sums from seconds() instead.
        state.PauseTiming();
        copy += seconds([&] { memcpyOnce(b, rowBytes, rows); });
        benchmark::ClobberMemory();
        state.ResumeTiming();
    }
    state.SetLabel(kNames[which]);
    state.counters["cells_per_s"] = benchmark::Counter(double(cells) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ours_over_memcpy"] = copy > 0 ? ours / copy : 0;
}
BENCHMARK(BM_Blitters)->DenseRange(0, kBlitters - 1);

}  // namespace
