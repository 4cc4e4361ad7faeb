// The power grid under random join/remove sequences of 1,000 buildings (the
// property test's fixture): microseconds per join and per removal, with the
// invariants checked after every step outside the timed part.
#include <benchmark/benchmark.h>

#include <chrono>

#include "../tests/world/power_grid_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Args: map size, largest power radius. 64/12 runs the link pool out; 200/5
// keeps every link.
void BM_PowerGridJoinRemove(benchmark::State& state) {
    const int mapSize = int(state.range(0));
    const int maxRadius = int(state.range(1));
    constexpr int kBuildings = 1000;
    constexpr int kSteps = 3000;
    powertest::PowerWorld world;
    double joinNs = 0, removeNs = 0;
    int64_t joins = 0, removals = 0, broken = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        cPowerGrid grid;
        if (!grid.init()) {
            state.SkipWithError("no link pool");
            return;
        }
        powertest::PowerSequence seq(world, grid, kBuildings, mapSize, maxRadius, seed++);
        for (int step = 0; step < kSteps; ++step) {
            const bool grow = seq.present() < kBuildings / 2 || seq.next() % 2 == 0;
            const auto t0 = Clock::now();
            const bool joined = grow && seq.join();
            if (!joined) seq.removeOne();
            const double ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
            (joined ? joinNs : removeNs) += ns;
            ++(joined ? joins : removals);
            state.PauseTiming();
            if (!powertest::checkPowerInvariants(grid, seq.members(), seq.idsRanOut()).empty()) ++broken;
            state.ResumeTiming();
        }
        state.PauseTiming();
        while (seq.present() > 0) seq.removeOne();
        state.ResumeTiming();
    }
    state.counters["join_us"] = joins ? joinNs / double(joins) / 1000.0 : 0;
    state.counters["remove_us"] = removals ? removeNs / double(removals) / 1000.0 : 0;
    state.counters["invariant_failures"] = double(broken);
}
BENCHMARK(BM_PowerGridJoinRemove)->Args({64, 12})->Args({200, 5})->Unit(benchmark::kMillisecond);

}  // namespace
