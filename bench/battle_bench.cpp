// A scripted battle through set-up, the battle loop and close, headless at
// full speed: turns per second and how many times faster than real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "battle/battle_loop.h"

#include "demo_installation.h"
#include "demo_maps.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"

namespace {

const std::string& installation() {
    static const std::string folder = [] {
        const std::string dir = "/tmp/veskarn_bench_battle";
        std::string error;
        writeDemoInstallation(dir, error);
        return dir;
    }();
    return folder;
}

// Every player's units attack-move to the map's middle from turn 2 on.
std::vector<tScriptedOrder> pushToTheMiddle(int players, int side) {
    std::vector<tScriptedOrder> orders;
    for (int p = 0; p < players; ++p) {
        tScriptedOrder o;
        o.turn = 2;
        o.player = p;
        o.order = tOrder{ORDEM_MOVE, uint8_t(side / 2), uint8_t(side / 2), 0, PATH_NONE};
        o.allUnits = true;
        orders.push_back(o);
    }
    return orders;
}

// The synchronisation checksum that every turn measures, timed on the world
// the battle has reached (its largest): microseconds per turn.
double syncChecksumMicros() {
    constexpr int kRepeats = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepeats; ++i) benchmark::DoNotOptimize(syncChecksum());
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRepeats;
}

void BM_Battle(benchmark::State& state, const char* map, int gameType, int turns) {
    std::string error;
    int objects = 0;
    double checksumMicros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BattleRunner runner;
        if (!runner.load(installation(), map, gameType, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (std::string(map) == "Skirmish.MAP") {
            std::vector<tScriptedOrder> orders;
            parseOrderStream(demoBattleOrders(), orders, error);
            runner.setOrders(orders);
        } else {
            runner.setOrders(pushToTheMiddle(8, std::string(map) == "Melee.MAP" ? 128 : 96));
        }
        state.ResumeTiming();
        for (int t = 0; t < turns; ++t) benchmark::DoNotOptimize(runner.advanceTurn());
        objects = runner.objects();
        state.PauseTiming();
        checksumMicros = syncChecksumMicros();
        state.ResumeTiming();
    }
    state.counters["turns_per_s"] = benchmark::Counter(double(turns) * double(state.iterations()), benchmark::Counter::kIsRate);
    // A turn is 200 ms of game time at the normal speed.
    state.counters["x_real_time"] =
        benchmark::Counter(0.2 * double(turns) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = objects;
    state.counters["sync_checksum_us_per_turn"] = checksumMicros;
}

BENCHMARK_CAPTURE(BM_Battle, skirmish_2_players, "Skirmish.MAP", 0, 500)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Battle, crossroads_standard_start, "Crossroads.MAP", 2, 500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Battle, melee_8_players, "Melee.MAP", 0, 500)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
