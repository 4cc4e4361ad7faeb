// The computer players' share of a turn: eight of them (difficulty 2) on
// Crossroads.MAP with the standard start, measured call by call from turn
// 3,000 on. Counters: µs per call (mean, p99, max) and the share of a
// 100 ms turn of game speed 4 that their calls take.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "ai/ia.h"
#include "runner_world.h"

namespace {

constexpr int kAiTickStartTurn = 3000;
// Job 103 fills 8 of the 15 slots of the step cycle and a turn holds three
// steps: 1.6 calls of the computer player per turn.
constexpr double kAiCallsPerTurn = 3.0 * 8.0 / 15.0;
constexpr double kFastTurnMicros = 100000.0;

void BM_AiTick(benchmark::State& state) {
    auto runner = std::make_unique<BattleRunner>();
    std::string error;
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = 0xFF;
    slots.difficulty = 2;
    if (!runner->load(benchInstallation(), "Crossroads.MAP", 2, error, slots)) {
        state.SkipWithError(error.c_str());
        return;
    }
    while (runner->turn() < kAiTickStartTurn)
        if (!runner->advanceTurn()) {
            state.SkipWithError("the battle ended before turn 3,000");
            return;
        }
    std::vector<double> calls;
    for (auto _ : state) {
        state.PauseTiming();
        const bool going = runner->advanceTurn();
        state.ResumeTiming();
        if (!going || !ia) {
            state.SkipWithError("the battle ended");
            return;
        }
        calls.push_back(microsOf([] { ia->tick(); }));
    }
    if (calls.empty()) return;
    double sum = 0;
    for (double c : calls) sum += c;
    const double mean = sum / double(calls.size());
    std::vector<double> sorted = calls;
    std::sort(sorted.begin(), sorted.end());
    state.counters["us_per_call"] = mean;
    state.counters["us_per_call_p99"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["us_per_call_max"] = sorted.back();
    state.counters["turn_share"] = mean * kAiCallsPerTurn / kFastTurnMicros;
}
BENCHMARK(BM_AiTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
