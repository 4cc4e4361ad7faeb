// BM_DrawFrame: one 1024x768 battle frame over a world with 1,000 objects in
// view, with every cell marked and with nothing marked (ms per frame: median
// and p99, the all-marked median as ms_per_frame). BM_Minimap: dots and
// composition for 4,000 objects on a 256x256 map, and the per-frame draw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/screen/battle_screen.h"
#include "battle/screen/minimap.h"
#include "battle/screen/screen_composition.h"
#include "bench_world.h"
#include "data_file_writer.h"
#include "engine/graphics_lib.h"
#include "platform/window.h"
#include "test_support.h"
#include "tileset_writer.h"
#include "world/map/cell_grid.h"

namespace {

// Places `count` objects of the bench unit over the rectangle of cells.
void populate(BenchWorld& w, int count, int x0, int y0, int cols, int rows) {
    tTypeInfo& unit = typeInfoTable[kBenchUnit];
    unit.partCount = 1;
    unit.parts[0] = {0, 0, 0, 24, 20, 9000, uint16_t(PARTF_VISIBLE)};
    unit.barClass = 0;
    unit.minimapMode = 1;
    for (int i = 0; i < count; ++i) {
        // Cells fill row by row and wrap after cols * rows. With 21 x 32 = 672 cells, object 672
        // lands on the first cell again, so 1,000 objects put a second one on the first 328 cells.
        const int x = x0 + i % cols, y = y0 + (i / cols) % rows;
        const uint16_t id = w.world.lists.allocUnit();
        // An id of 0 means that no unit was allocated; the world then simply holds fewer than
        // `count`.
        if (id == 0) break;
        tObject& o = objectPool[id];
        o.setType(kBenchUnit);
        o.player = uint8_t(i % 2);
        o.xCel = uint8_t(x), o.yCel = uint8_t(y);
        // A cell is 48 x 24 pixels, so cell (10, 10) gives pixel (488, 242). The old position
        // starts equal to the new one, so the object begins at rest.
        o.xPix = o.xPixOld = int16_t(x * 48 + 8), o.yPix = o.yPixOld = int16_t(y * 24 + 2);
        o.hp = 150;
        o.parts[0].pose = 1u << 13;
        o.parts[0].anim = o.parts[0].anim2 = 15;
        o.flags = 0xF0u;
        // The second object on a cell goes to the air layer because the ground is taken. A third
        // would replace the air entry, so `count` should stay within two per cell.
        const int layer = w.world.grid->object(LAYER_GROUND, x, y) ? LAYER_AIR : LAYER_GROUND;
        w.world.grid->setObject(layer, x, y, id);
        w.world.grid->set(x, y, cCellGrid::anchorBit(layer));
    }
}

// A headless display and a small data file to open the battle screen from. A failed set-up is
// reported only through `ok`, which the caller must test before using the rest.
struct Display {
    testsupport::TempDir dir;
    cGraphicsLib lib;
    bool ok = false;
    Display() {
        // The last argument 0 keeps a driver that the environment already names. This has to run
        // before initVideo, when SDL picks its driver.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // Each step needs the one before it, so the chain stops at the first failure.
        ok = plat::initVideo() && plat::createWindow("bench", plat::defaultWindowProc) &&
             lib.init(cGraphicsLib::MODE_PRIMARY_ONLY) && lib.setDisplayMode(1024, 768, 16);
        DataFileWriter data;
        data.addSection("[TERRAIN_FOREST]", buildTerrainSection(makeDemoTileset(1)));
        data.addSection("[FOG_MSK]", buildFogMaskSection(makeDemoFogMasks()));
        data.addSection(interfaceCellsTag(0, 2), demoInterfaceCells(2));
        ok = ok && data.write(dir.file("data.dat"));
    }
    ~Display() {
        // Released in the reverse order of the set-up; the temporary directory goes last, as a
        // member, after this body.
        lib.release();
        plat::destroyWindow();
        plat::quitVideo();
    }
};

// Leaves the samples sorted in the caller's vector, which BM_DrawFrame relies on to read the
// median again. For 200 samples the median is entry 100 and the p99 is entry 198; a single sample
// serves as both.
void report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_DrawFrame(benchmark::State& state) {
    const bool allDirty = state.range(0) != 0;
    BenchWorld w(128);
    Display d;
    if (!d.ok) return state.SkipWithError("no headless display");
    std::memset(w.world.sight.sightGrid, 1, sizeof w.world.sight.sightGrid);
    for (int x = 0; x < 128; ++x)
        for (int y = 0; y < 128; ++y) w.world.grid->setTerrain(x, y, uint16_t((x * 7 + y * 13) % DEMO_TILE_COUNT));
    // The rectangle starts at the cell the view scrolls to and measures 21 * 48 = 1008 by 32 * 24
    // = 768 pixels, about the size of the display.
    populate(w, 1000, 10, 10, 21, 32);
    std::string error;
    if (!openBattleScreenFrom({d.dir.file("data.dat"), 1, &d.lib}, error)) return state.SkipWithError(error.c_str());
    cVideoControl& video = *battleScreen();
    video.scrollTo(10, 10);
    // One frame is drawn before the timing, so that the run with nothing marked starts from a
    // finished picture.
    drawBattleScreenWith(w.world.sight);
    std::vector<double> ms;
    for (auto _ : state) {
        if (allDirty) video.markWholeView();
        // Each frame is timed by itself because a median and a p99 need the single samples. The
        // marking above stays outside this measure.
        const auto t0 = std::chrono::steady_clock::now();
        drawBattleScreenWith(w.world.sight);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    report(state, ms);
    if (allDirty && !ms.empty()) state.counters["ms_per_frame"] = ms[ms.size() / 2];
    // The screen was opened on d's graphics library, so it must close before d is destroyed.
    closeBattleScreen();
}
BENCHMARK(BM_DrawFrame)->Arg(1)->Arg(0)->ArgName("all_dirty")->Unit(benchmark::kMillisecond);

void BM_Minimap(benchmark::State& state) {
    const bool drawOnly = state.range(0) != 0;
    BenchWorld w(256);
    std::memset(w.world.sight.sightGrid, 1, sizeof w.world.sight.sightGrid);
    // At 254 cells to a row, 4,000 objects take 15 full rows and 190 cells of the next, one object
    // per cell and all on the ground.
    populate(w, 4000, 1, 1, 254, 254);
    cMinimap m;
    m.layout(256, 256, 128, 128, 880, 4, 2);
    // Two bytes per pixel, which makes the 2048 bytes per row passed to draw.
    std::vector<uint8_t> screen(size_t(1024) * 768 * 2);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!drawOnly) {
            m.collectDots();
            m.compose(w.world.sight, true, true);
        } else {
            m.draw(screen.data(), 2048, 1024, 768);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    report(state, ms);
    state.counters["dots"] = m.dotCount(2);
}
BENCHMARK(BM_Minimap)->Arg(0)->Arg(1)->ArgName("draw_only")->Unit(benchmark::kMicrosecond);

}  // namespace
