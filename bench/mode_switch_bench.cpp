// BM_ModeSwitch: the demo skirmish on the dummy display switched 640x480 to
// 1024x768 to 800x600; the time of both switches and the longest time the
// session goes without a protocol pump across a switch, from the battle
// loop's last pump before it to its first after it (max_pump_gap_ms, target 150).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench_scratch.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "battle/frame/battle_interface.h"
#include "battle/screen/battle_screen.h"
#include "battle/frame/display_switch.h"
#include "demo_installation.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "base/timer_lib.h"
#include "platform/window.h"
#include "sim/battle_runner.h"
#include "world/map/battle_map.h"
#include "world/player_table.h"

namespace {

void BM_ModeSwitch(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const std::string dir = benchScratch("mode_switch");
    std::string error;
    if (!writeDemoInstallation(dir, error)) return state.SkipWithError(error.c_str());
    BattleRunner runner;
    if (!runner.load(dir, "Skirmish.MAP", 0, error)) return state.SkipWithError(error.c_str());
    if (!plat::initVideo() || !plat::createWindow("bench", plat::defaultWindowProc))
        return state.SkipWithError("no headless display");
    cGraphicsLib lib;
    cFontLib fonts;
    cHotspotLib hotspots;
    cConstTable table;
    cTimerLib timer;
    lib.init(cGraphicsLib::MODE_PRIMARY_ONLY);
    lib.setDisplayMode(640, 480, 16);
    lib.loadSpriteBank(dir + "/Veskarn.dat", "[GRAPH_SPR]");
    graphicsLib = &lib, fontLib = &fonts, hotspotLib = &hotspots, constants = &table;
    hotspots.init(&lib, nullptr, &fonts, &timer);
    dataFilePath = dir + "/Veskarn.dat";
    appState.displayMode = 0;
    const int32_t side = players->info(PLAYER_LOCAL)->side;
    const bool ok = setUpBattleInterface({dataFilePath, side, 0}, {&lib, &fonts, nullptr, &hotspots, &table}) &&
                    openBattleScreenFrom({dataFilePath, battleMap->terrainSet, &lib, side}, error);
    int32_t maxGap = 0;
    if (ok) {
        // The battle loop pumps the session right before and right after the
        // pass in which the game menu switches the mode.
        const auto switchTo = [&maxGap](int32_t mode) {
            pumpSession();
            switchDisplayMode(mode);
            pumpSession();
            maxGap = std::max(maxGap, lastSwitchPumpGapMs());
        };
        for (auto _ : state) {
            switchTo(2);
            switchTo(1);
            state.PauseTiming();
            switchDisplayMode(0);
            state.ResumeTiming();
        }
        state.counters["max_pump_gap_ms"] = maxGap;
    }
    closeBattleScreen();
    graphicsLib = nullptr, fontLib = nullptr, hotspotLib = nullptr, constants = nullptr;
    hotspots.release();
    lib.release();
    plat::destroyWindow();
    plat::quitVideo();
    if (!ok) state.SkipWithError(error.empty() ? "the battle interface did not open" : error.c_str());
}

}  // namespace

BENCHMARK(BM_ModeSwitch)->Unit(benchmark::kMillisecond)->Iterations(3);
