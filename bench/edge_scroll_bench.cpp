// BM_EdgeScroll: frames per second while the view edge-scrolls at scroll
// speed 5 over a 256x256 map with objects, per display mode (0 640x480,
// 1 800x600, 2 1024x768): the scroll step and the frame it marks whole.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "battle/commands/bat_info.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/screen_composition.h"
#include "battle/screen/view_scroll.h"
#include "bench_world.h"
#include "data_file_writer.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "platform/window.h"
#include "test_support.h"
#include "tileset_writer.h"
#include "world/map/cell_grid.h"

namespace {

// Width and height by display mode. The benchmark's argument is the index, and the same number
// selects the interface cells written to the data file.
constexpr int kModeSize[3][2] = {{640, 480}, {800, 600}, {1024, 768}};

// A headless display for one mode that also publishes its own hotspots through the global
// hotspotLib. Only one may exist at a time, since the destructor clears that pointer rather than
// restoring an earlier one.
struct ScrollDisplay {
    testsupport::TempDir dir;
    cGraphicsLib lib;
    cHotspotLib hotspots;
    bool ok = false;
    explicit ScrollDisplay(int mode) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ok = plat::initVideo() && plat::createWindow("bench", plat::defaultWindowProc) &&
             lib.init(cGraphicsLib::MODE_PRIMARY_ONLY) && lib.setDisplayMode(kModeSize[mode][0], kModeSize[mode][1], 16);
        DataFileWriter data;
        data.addSection("[TERRAIN_FOREST]", buildTerrainSection(makeDemoTileset(1)));
        data.addSection("[FOG_MSK]", buildFogMaskSection(makeDemoFogMasks()));
        data.addSection(interfaceCellsTag(0, mode), demoInterfaceCells(mode));
        ok = ok && data.write(dir.file("data.dat"));
        tHotspotSection section;
        // One terminator is the whole text pool; all the hotspots share it through their offset 0.
        section.pool.push_back('\0');
        // The three lists run in parallel: entry n of each belongs to hotspot n, so they must grow
        // together.
        for (int n = 0; n < kEdgeHotspots; ++n) {
            section.hotspots.emplace_back();
            section.textAt.push_back(0);
            section.editAt.push_back(-1);
        }
        hotspots.loadSection(std::move(section));
        hotspotLib = &hotspots;
    }
    ~ScrollDisplay() {
        // Cleared first, so that the global never points at the hotspots member once it is
        // destroyed.
        hotspotLib = nullptr;
        lib.release();
        plat::destroyWindow();
        plat::quitVideo();
    }
};

void populateRows(BenchWorld& w, int count) {
    tTypeInfo& unit = typeInfoTable[kBenchUnit];
    unit.partCount = 1;
    unit.parts[0] = {0, 0, 0, 24, 20, 9000, uint16_t(PARTF_VISIBLE)};
    for (int i = 0; i < count; ++i) {
        const int x = 2 + (i * 7) % 250, y = 2 + (i * 13) % 250;
        // A taken cell is passed over before a record is allocated, so no unit is left without a
        // place on the map. `count` is therefore an upper limit.
        if (w.world.grid->object(LAYER_GROUND, x, y)) continue;
        const uint16_t id = w.world.lists.allocUnit();
        if (id == 0) break;
        tObject& o = objectPool[id];
        o.setType(kBenchUnit);
        o.player = uint8_t(i % 2);
        o.xCel = uint8_t(x), o.yCel = uint8_t(y);
        o.xPix = o.xPixOld = int16_t(x * 48 + 8), o.yPix = o.yPixOld = int16_t(y * 24 + 2);
        o.hp = 150;
        o.flags = 0xF0u;
        w.world.grid->setObject(LAYER_GROUND, x, y, id);
        w.world.grid->set(x, y, cCellGrid::anchorBit(LAYER_GROUND));
    }
}

// Scrolls the view back and forth between the left and right limits, drawing a frame after each
// step. The clock covers the whole loop, so the frame rate includes the scroll step as well as the
// drawing.
void BM_EdgeScroll(benchmark::State& state) {
    const int mode = int(state.range(0));
    BenchWorld w(256);
    ScrollDisplay d(mode);
    if (!d.ok) return state.SkipWithError("no headless display");
    std::memset(w.world.sight.sightGrid, 1, sizeof w.world.sight.sightGrid);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) w.world.grid->setTerrain(x, y, uint16_t((x * 7 + y * 13) % DEMO_TILE_COUNT));
    populateRows(w, 4000);
    std::string error;
    if (!openBattleScreenFrom({d.dir.file("data.dat"), 1, &d.lib}, error)) return state.SkipWithError(error.c_str());
    cVideoControl& video = *battleScreen();
    // Column 1 is also where the loop turns right again, so the run starts at the left end of its
    // path.
    video.scrollTo(1, 100);
    // The scroll state is shared between runs. It is reset here and again at the end, so that no
    // mode inherits the speed or progress of another.
    viewScroll().reset();
    viewScroll().setSpeed(5);
    // The first full picture is drawn before the clock starts.
    drawBattleScreenWith(w.world.sight);
    int edge = 3;  // right, then left at the limit, and back
    int64_t frames = 0, moved = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The turn is decided before the step, so a view already at its limit moves back in this
        // same frame. The comparisons are >= and <=, so a step that passes the limit still turns.
        if (edge == 3 && video.scrollCellX >= viewScroll().limitX()) edge = 9;
        if (edge == 9 && video.scrollCellX <= 1) edge = 3;
        const int before = video.scrollCellX;
        viewScroll().scrollView(edge);
        // Steps to the left are negative, so the size of the move is counted: from column 40 to 38
        // adds 2.
        moved += std::abs(video.scrollCellX - before);
        drawBattleScreenWith(w.world.sight);
        ++frames;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Both guards avoid a division by zero. As an example, 600 frames in 2 s give 300 fps.
    if (s > 0) state.counters["fps"] = double(frames) / s;
    if (frames > 0) state.counters["cells_per_frame"] = double(moved) / double(frames);
    viewScroll().reset();
    // Closed while d still holds the graphics library that the screen draws with.
    closeBattleScreen();
}
BENCHMARK(BM_EdgeScroll)->DenseRange(0, 2)->ArgName("display_mode")->Unit(benchmark::kMillisecond);

}  // namespace
