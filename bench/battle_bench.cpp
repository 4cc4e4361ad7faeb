// A scripted battle through set-up, the battle loop and close, headless at
// full speed: turns per second and how many times faster than real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "battle/battle_loop.h"

#include "demo_installation.h"
#include "demo_maps.h"
#include "map_writer.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"

namespace {

// The demo installation, with the plain melee (the armies alone, without the
// demo map's own game: its builders, buildings, rules and money would add
// work of their own) at full size and at the smaller sizes of the scaling
// case (Melee<units>.MAP).
const std::string& installation() {
    static const std::string folder = [] {
        const std::string dir = benchScratch("battle");
        std::string error;
        writeDemoInstallation(dir, error);
        for (const int side : {4, 8, 16})
            writeMapFile(dir + "/Maps/Melee" + std::to_string(8 * side * side) + ".MAP", plainMeleeMap(side));
        return dir;
    }();
    return folder;
}

// The stream the melee goldens play: every army moves to the middle.
std::vector<tScriptedOrder> meleeStream() {
    std::vector<tScriptedOrder> orders;
    std::string error;
    parseOrderStream(meleeOrders(), orders, error);
    return orders;
}

// Every player's units move to the map's middle from turn 2 on.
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

enum Stream { STREAM_DEMO, STREAM_MIDDLE, STREAM_MELEE, STREAM_NONE };

std::vector<tScriptedOrder> ordersOf(Stream stream) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    switch (stream) {
    case STREAM_DEMO: parseOrderStream(demoBattleOrders(), orders, error); break;
    case STREAM_MIDDLE: orders = pushToTheMiddle(8, 96); break;
    case STREAM_MELEE: orders = meleeStream(); break;
    case STREAM_NONE: break;
    }
    return orders;
}

// The synchronisation checksum that every turn measures, timed on the world
// the battle has reached (its largest): microseconds per turn.
double syncChecksumMicros() {
    constexpr int kRepeats = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepeats; ++i) benchmark::DoNotOptimize(worldSyncHash());
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRepeats;
}

// Turns, units alive summed over the turns, and the turns' time, over all
// iterations.
struct Played {
    double turns = 0;
    double unitTurns = 0;
    double micros = 0;
    int objects = 0;
    double checksumMicros = 0;
};

void report(benchmark::State& state, const Played& played) {
    state.counters["turns_per_s"] = benchmark::Counter(played.turns, benchmark::Counter::kIsRate);
    // A turn is 200 ms of game time at the normal speed.
    state.counters["x_real_time"] = benchmark::Counter(0.2 * played.turns, benchmark::Counter::kIsRate);
    state.counters["us_per_unit_turn"] = played.unitTurns > 0 ? played.micros / played.unitTurns : 0.0;
    state.counters["objects"] = played.objects;
    state.counters["sync_checksum_us_per_turn"] = played.checksumMicros;
}

void BM_Battle(benchmark::State& state, const char* map, int gameType, Stream stream, int turns) {
    std::string error;
    Played played;
    for (auto _ : state) {
        state.PauseTiming();
        BattleRunner runner;
        if (!runner.load(installation(), map, gameType, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        runner.setOrders(ordersOf(stream));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int t = 0; t < turns; ++t) {
            benchmark::DoNotOptimize(runner.advanceTurn());
            played.unitTurns += objectLists->units();
        }
        played.micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        played.turns += turns;
        played.objects = runner.objects();
        state.PauseTiming();
        played.checksumMicros = syncChecksumMicros();
        state.ResumeTiming();
    }
    report(state, played);
}

BENCHMARK_CAPTURE(BM_Battle, skirmish_2_players, "Skirmish.MAP", 0, STREAM_DEMO, 500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Battle, crossroads_standard_start, "Crossroads.MAP", 2, STREAM_MIDDLE, 500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Battle, melee_8_players, "Melee2048.MAP", 0, STREAM_MELEE, 500)->Unit(benchmark::kMillisecond)->Iterations(2);
// The floor under every battle: 2,048 units standing with no orders.
BENCHMARK_CAPTURE(BM_Battle, idle_8_players, "Melee2048.MAP", 0, STREAM_NONE, 500)->Unit(benchmark::kMillisecond)->Iterations(2);

// The melee at 128, 512 and 2,048 units: the cost per unit and turn should
// not grow much with the crowd.
void BM_BattleScaling(benchmark::State& state) {
    const std::string map = "Melee" + std::to_string(state.range(0)) + ".MAP";
    BM_Battle(state, map.c_str(), 0, STREAM_MELEE, 500);
}
BENCHMARK(BM_BattleScaling)
    ->Name("BM_Battle/melee_scaling")
    ->Arg(128)
    ->Arg(512)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
