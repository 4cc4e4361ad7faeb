// Saved games: writing and reading back a full battle (256 x 256 cells, the
// object pool full, eight players), and listing a player's folder of saves.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_scratch.h"
#include "demo_maps.h"
#include "map_writer.h"
#include "objects/object_lists.h"
#include "platform/files.h"
#include "runner_world.h"
#include "save/save_control.h"
#include "save_header_writer.h"

namespace {

// A 256 x 256 map of eight players whose objects fill the pool: a start
// marker each and trees everywhere else.
bool writeFullMap(const std::string& path) {
    MapFileParts m = titledMap(256, 256, "Full");
    MapBody body;
    body.scenario = true;
    for (int p = 0; p < 8; ++p) {
        // The starts lie on the diagonal, from (16, 16) for player 0 to (212, 212) for player 7,
        // all inside the map.
        const int x = 16 + 28 * p, y = 16 + 28 * p;
        m.players.push_back(makeMapPlayer(p, PLKIND_HUMAN, p % 2, x, y));
        body.markers.push_back(placed(uint8_t(p), 137, x, y));
    }
    // The loop is bounded by the object count, two short of the pool size, not by k. Trees stand
    // 84 to a row, 3 cells apart, with 5 cells between rows: k = 83 lands at (251, 2) and k = 84
    // at (2, 7).
    for (int k = 0; int(body.objects.size()) < kObjectPoolSize - 2; ++k)
        body.objects.push_back(placed(8, uint16_t(224 + k % 3), 2 + (k % 84) * 3, 2 + (k / 84) * 5));
    setMapBody(m, body);
    return writeMapFile(path, m);
}

void BM_SaveLoad(benchmark::State& state) {
    const std::string& install = benchInstallation();
    // The map has to be in the installation's Maps folder before the runner can load it by its
    // bare name.
    if (!writeFullMap(install + "/Maps/Full.MAP")) return state.SkipWithError("cannot write the map");
    BattleRunner runner;
    std::string error;
    if (!runner.load(install, "Full.MAP", 0, error)) return state.SkipWithError(error.c_str());
    runner.runTurn();
    cSaveControl control;
    const std::string folder = install + "/BenchSaves";
    plat::createDirectories(folder);
    control.setPlayerFolder(folder);
    // Written once outside the timed loop, only to report the body's size and number of copies.
    cSaveBody probe;
    control.writeBody(probe);
    double saveMs = 0, loadMs = 0;
    for (auto _ : state) {
        // Each pass saves and loads under the same name, so the load reads what was just saved.
        // The two are timed apart because the benchmark's own time covers both together.
        saveMs += microsOf([&] { control.save("Bench"); }) / 1000.0;
        loadMs += microsOf([&] { control.load("Bench", 0); }) / 1000.0;
    }
    const double n = double(state.iterations());
    state.counters["save_ms"] = saveMs / n;
    state.counters["load_ms"] = loadMs / n;
    state.counters["body_bytes"] = double(probe.used());
    state.counters["copies"] = double(probe.copies);
    // Counted after the last load, so it tells how full the pool was in the battle measured.
    state.counters["objects"] = double(runner.objects());
}
BENCHMARK(BM_SaveLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// 100 saves of one folder, each header read and checked.
void BM_ListSaves(benchmark::State& state) {
    const std::string folder = benchScratch("saves");
    plat::createDirectories(folder);
    tGameSetup setup{};
    setup.singlePlayer = 1;
    tMapInfo map{};
    for (int k = 0; k < 100; ++k) {
        char name[32];
        // Zero padding gives names of equal length, "Save 000" to "Save 099", each used for both
        // the file and its header, so no save overwrites another.
        std::snprintf(name, sizeof name, "Save %03d", k);
        writeSaveFile(folder + "/" + name + ".SAV", makeSaveHeader(name, setup, map), 64);
    }
    size_t listed = 0;
    for (auto _ : state) {
        // The folder is listed afresh each time, and freeing the previous result is part of the
        // measured cost.
        const std::vector<tSaveListing> saves = listSaveFiles(folder, 1);
        listed = saves.size();
        benchmark::DoNotOptimize(saves.data());
    }
    // Reads 100 when every file was accepted; a lower figure means the timing covers refused
    // saves.
    state.counters["saves"] = double(listed);
}
BENCHMARK(BM_ListSaves)->Unit(benchmark::kMicrosecond);

}  // namespace
