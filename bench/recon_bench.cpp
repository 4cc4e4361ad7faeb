// The sector reconnaissance and the base regions: 8 players scanning a full
// 256 x 256 map of 4,000 objects for 2,000 turns (mean and worst turn, the
// worst being a pass-end rebuild), and a 200-building region merged and split.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_world.h"
#include "world/economy/base_regions.h"
#include "world/intel/reconnaissance.h"

namespace {

using Clock = std::chrono::steady_clock;

class ReconWorld : public BenchWorld {
public:
    ReconWorld() : BenchWorld(256) {
        world.table.release();
        world.table.allocate(8);
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b) world.table.setStance(a == b || (a ^ b) == 1 ? STATUS_ALLY : STATUS_ENEMY, b, a);
        reconHooks.currentTick = [] { return int32_t(1); };
    }
    ~ReconWorld() { reconHooks = {}; }
    void populate(int objects) {
        for (int k = 0; k < objects; ++k) {
            int x, y;
            do {
                x = 1 + world.random.nextInt(254);
                y = 1 + world.random.nextInt(254);
            } while (world.grid->objTer(x, y));
            const uint16_t id = world.lists.allocUnit();
            tObject& o = objectPool[id];
            resetObjectRecord(o);
            o.setType(kBenchUnit);
            o.player = uint8_t(k % 8);
            o.techOwner = o.player;
            o.variant = kNoHero;
            o.hp = 150;
            o.xCel = o.xNext = uint8_t(x);
            o.yCel = o.yNext = uint8_t(y);
            world.grid->setObjTer(x, y, id);
        }
    }
};

void BM_SectorScan(benchmark::State& state) {
    ReconWorld w;
    w.populate(4000);
    constexpr int kTurns = 2000;
    double totalNs = 0, worstNs = 0;
    int64_t turns = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            const auto t0 = Clock::now();
            for (int32_t p = 0; p < 8; ++p) scanSectors(p);
            const double ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
            totalNs += ns;
            worstNs = ns > worstNs ? ns : worstNs;
            ++turns;
        }
    }
    state.counters["mean_us_per_turn"] = totalNs / double(turns) / 1000.0;
    state.counters["max_us_per_turn"] = worstNs / 1000.0;
}
BENCHMARK(BM_SectorScan)->Unit(benchmark::kMillisecond)->Iterations(1);

// Two bases of 100 buildings each, in sectors 0..4 and 6..10 of a row band,
// joined by a building in sector 5 and split again when it goes.
void BM_BaseRegions(benchmark::State& state) {
    ReconWorld w;
    uint16_t id = 1;
    for (int k = 0; k < 100; ++k) addBaseBuilding(id++, 12, k % 40, 8 + k / 40 * 2, 0);
    for (int k = 0; k < 100; ++k) addBaseBuilding(id++, 12, 48 + k % 40, 8 + k / 40 * 2, 0);
    int64_t cycles = 0;
    for (auto _ : state) {
        addBaseBuilding(id, 12, 44, 8, 0);
        removeBaseBuilding(44, 8, 0);
        ++cycles;
    }
    const tPlayerState& s = *w.world.table.state(0);
    state.counters["regions"] = s.numBases;
    state.SetItemsProcessed(cycles);
}
BENCHMARK(BM_BaseRegions);

}  // namespace
