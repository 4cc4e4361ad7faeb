// Workers waiting at a build site: 50 workers retry a creation that fails
// every step (the footprint leaves the map) among 4,000 objects, so each
// retry counts the player's buildings again.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_world.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "world/works/construction_states.h"
#include "world/economy/economy.h"
#include "world/orders/order_handlers.h"
#include "world/looks/sprite_parts.h"

namespace {

constexpr int kObjects = 4000;
constexpr int kWorkers = 50;
constexpr uint16_t kBuilding = 13;

void BM_BuildLimitWait(benchmark::State& state) {
    BenchWorld bench;
    tTypeInfo& b = typeInfoTable[kBuilding];
    b.kind = TYPEKIND_BUILDING;
    b.ground = 1;
    b.maxHp = 400;
    b.price = 100;
    b.buildTime = 20;
    b.footprint[3][4] = b.footprint[4][4] = 1;
    cEconomy money;
    economy = &money;
    money.credit(0, 1000000, CRED_NONE);
    uint16_t workers[kWorkers];
    for (int i = 0; i < kObjects; ++i) {
        const uint16_t id = objectLists->allocUnit();
        tObject& o = objectPool[id];
        const bool worker = i < kWorkers;
        o.setType(worker ? kBenchUnit : i % 3 == 0 ? kBuilding : kBenchUnit);
        o.player = uint8_t(i % 2);
        o.variant = kNoHero;
        o.xCel = o.xNext = uint8_t(1 + i % 120);
        o.yCel = o.yNext = uint8_t(1 + i / 120);
        if (!worker) continue;
        o.state = ST_INIT_BUILD;
        o.player = 0;
        // The anchor on the last column: the footprint's second cell is off the map.
        o.order = {ORDEM_BUILD, 127, 10, kBuilding, 255};
        o.set<uint8_t>(OFS_WORK_X, 127);
        o.set<uint8_t>(OFS_WORK_Y, 10);
        setPartHeading(o, 0, kWorkHeading[workQuadrant(o.xCel, o.yCel, 127, 10)]);
        workers[i] = id;
    }
    using Clock = std::chrono::steady_clock;
    double us = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (uint16_t w : workers) stepInitBuild(w);
        us += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
    benchmark::DoNotOptimize(objectPool[workers[0]].state);
    state.counters["us_per_step"] = state.iterations() ? us / double(state.iterations()) : 0;
    economy = nullptr;
}
BENCHMARK(BM_BuildLimitWait)->Unit(benchmark::kMicrosecond);

}  // namespace
