// The object passes on a battle-sized world: 2 x 150 combat units, 40
// buildings, 1,000 trees (some burning) and 300 effects, loaded through the
// headless battle runner; and 300 units at war in melee calling for help.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "demo_installation.h"
#include "objects/object_lists.h"
#include "platform/files.h"
#include "sim/battle_runner.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/life/object_timers.h"
#include "world/player_table.h"
#include "world/life/unit_step.h"

namespace {

// The demo installation, written once per run.
const std::string& installation() {
    static const std::string folder = [] {
        const std::string dir = benchScratch("passes");
        std::string error;
        writeDemoInstallation(dir, error);
        return dir;
    }();
    return folder;
}

// The fixture: the 96 x 96 demo map (standard start) with the armies, buildings, trees and
// effects added in a fixed pattern.
std::unique_ptr<BattleRunner> battleWorld(int unitsPerSide, int buildings, int trees, int effects,
                                          bool melee = false) {
    auto runner = std::make_unique<BattleRunner>();
    std::string error;
    if (!runner->load(installation(), "Crossroads.MAP", 2, error)) return nullptr;
    // The standard start leaves the two sides neutral: in melee they are at war.
    if (melee) players->setStance(STATUS_ENEMY, 1, 0), players->setStance(STATUS_ENEMY, 0, 1);
    static const int32_t kHuman[] = {0, 2, 3, 4, 5, 6, 7};
    static const int32_t kRobot[] = {25, 26, 27, 28, 29, 30};
    for (int k = 0; k < unitsPerSide; ++k) {
        tUnitSpawn a{kHuman[k % 7], 0, 30 + k % 15, 30 + k / 15, 15};
        // Apart, the armies face each other; in melee their rows interleave.
        tUnitSpawn b{kRobot[k % 6], 1, melee ? 30 + k % 15 : 50 + k % 15, melee ? 30 + 10 + k / 15 : 30 + k / 15, 15};
        createUnit(a);
        createUnit(b);
    }
    for (int k = 0; k < buildings; ++k) createBuilding(k % 2 ? 42 : 18, k % 2, 10 + (k % 10) * 8, 70 + (k / 10) * 5, true);
    for (int k = 0; k < trees; ++k) {
        const uint16_t id = createDoodad(224 + k % 3, 8, 2 + k % 92, 2 + (k / 92) * 2 % 26, 0);
        if (id != 0 && k % 10 == 0) objectPool[id].hp = 0;  // starts to burn on its first turn
    }
    for (int k = 0; k < effects; ++k) {
        tFxSpawn s;
        s.type = uint16_t(98 + k % 3);
        s.player = 8;
        s.x = uint8_t(5 + k % 80);
        s.y = uint8_t(5 + k / 80);
        createFx(s);
    }
    return runner;
}

void reportTimes(benchmark::State& state, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) sum += m;
    state.counters["mean_us"] = micros.empty() ? 0 : sum / double(micros.size());
    state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
}

template <class F>
double timed(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_UpdateObjectTimers(benchmark::State& state) {
    auto world = battleWorld(150, 40, 1000, 300);
    if (!world) return state.SkipWithError("the demo installation did not load");
    std::vector<double> micros;
    int32_t turn = 0;
    for (auto _ : state) {
        micros.clear();
        for (int t = 0; t < 300; ++t) micros.push_back(timed([&] { updateObjectTimers(++turn); }));
    }
    reportTimes(state, micros);
    state.counters["objects"] = world->objects();
}
BENCHMARK(BM_UpdateObjectTimers)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UpdateObjectActions(benchmark::State& state) {
    auto world = battleWorld(150, 40, 1000, 300);
    if (!world) return state.SkipWithError("the demo installation did not load");
    std::vector<double> micros;
    for (auto _ : state) {
        micros.clear();
        for (int s = 0; s < 900; ++s) micros.push_back(timed([] { updateObjectActions(); }));
    }
    reportTimes(state, micros);
    state.counters["objects"] = world->objects();
}
BENCHMARK(BM_UpdateObjectActions)->Unit(benchmark::kMillisecond)->Iterations(1);

// 300 units of two players at war in two blocks that touch, each choosing
// its target and calling its friends, as the per-turn pass does. The calls
// come while the front lines form: once every unit fights, none is left to
// answer, so each iteration times the first four turns of a new world.
void BM_CallForHelpMelee(benchmark::State& state) {
    std::unique_ptr<BattleRunner> world;
    int64_t calls = 0, skipped = 0, cells = 0, turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.reset();
        world = battleWorld(150, 0, 0, 0, true);
        if (!world) return state.SkipWithError("the demo installation did not load");
        helpStats = {};
        state.ResumeTiming();
        for (int t = 0; t < 4; ++t) world->advanceTurn();
        calls += helpStats.calls;
        skipped += helpStats.skipped;
        cells += helpStats.cells;
        turns += 4;
    }
    const double steps = double(turns) * BattleRunner::kStepsPerTurn;
    state.counters["help_calls_per_step"] = double(calls) / steps;
    state.counters["cells_per_step"] = double(cells) / steps;
    state.counters["skipped_calls_per_step"] = double(skipped) / steps;
}
BENCHMARK(BM_CallForHelpMelee)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
