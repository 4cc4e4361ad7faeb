// The visual state of 1,000 animating buildings, and 200 wandering critters
// over 1,000 steps.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_world.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "world/life/critters.h"
#include "world/map/cell_grid.h"
#include "world/looks/visual_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sets up a crowd of objects in a BenchWorld and times whole passes over it, adding up the
// microseconds by its own clock and reporting them per simulation step. Objects come from a helper
// that takes a slot from the global lists and resets the record before filling it, so a BenchWorld
// must already exist. The helper does not enter the object on the cell grid; the critter case does
// that itself, while the building case goes without.
uint16_t placeBench(uint16_t type, uint8_t owner, int x, int y) {
    const uint16_t id = objectLists->allocUnit();
    tObject& o = objectPool[id];
    resetObjectRecord(o);
    o.setType(type);
    o.player = owner;
    o.variant = kNoHero;
    o.hp = 150;
    o.xCel = o.xNext = uint8_t(x);
    o.yCel = o.yNext = uint8_t(y);
    return id;
}

void BM_VisualState(benchmark::State& state) {
    BenchWorld bench;
    // A mix of the building looks: wind-facing, phase idling, lit factories.
    const uint16_t kinds[] = {12, 24, 40, 48, 22};
    // Each kind gets only a category and full hit points, and its other fields keep the zeros of
    // BenchWorld's table. The helper's 150 hit points leave these buildings at 75 percent.
    for (uint16_t t : kinds) {
        typeInfoTable[t].kind = TYPEKIND_BUILDING;
        typeInfoTable[t].maxHp = 200;
    }
    uint16_t ids[1000];
    for (int i = 0; i < 1000; ++i) {
        // The five kinds take turns, 200 buildings each, in rows of 120. Building 999 lands at x =
        // 1 + 39 = 40, y = 1 + 8 = 9.
        ids[i] = placeBench(kinds[i % 5], uint8_t(i % 2), 1 + i % 120, 1 + i / 120);
        objectPool[ids[i]].set<uint8_t>(OFS_PERCENT_SHOWN, 100);
        objectPool[ids[i]].set<uint8_t>(OFS_ACTIVITY_BITS, uint8_t(i & 15));
    }
    double us = 0;
    int phase = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (uint16_t id : ids) updateVisualState(id, true, phase);
        us += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        // The phase runs 0 to 15 and wraps, and it moves on outside the measured span.
        phase = (phase + 1) & 15;
    }
    benchmark::DoNotOptimize(objectPool[ids[0]].parts[0].anim);
    state.counters["us_per_step"] = state.iterations() ? us / double(state.iterations()) : 0;
}
BENCHMARK(BM_VisualState)->Unit(benchmark::kMicrosecond);

void BM_Critters(benchmark::State& state) {
    BenchWorld bench;
    tTypeInfo& c = typeInfoTable[50];
    c = typeInfoTable[kBenchUnit];
    c.sight = 6;
    uint16_t ids[200];
    for (int i = 0; i < 200; ++i) {
        // Twenty columns 6 cells apart and ten rows 12 apart: the last critter stands at (118,
        // 112), inside the default 128-cell side.
        ids[i] = placeBench(50, kNeutralPlayer, 4 + (i % 20) * 6, 4 + (i / 20) * 12);
        tObject& o = objectPool[ids[i]];
        o.hp = 200;
        o.state = ST_CRITTER;
        o.order = {ORDEM_ABOMINABLE, o.xCel, o.yCel, 0, PATH_NONE};
        // Starting timers are spread over 0 to 63, so the critters do not begin in step with one
        // another.
        o.stateTimer = uint8_t(i & 63);
        cellGrid->setObjTer(o.xCel, o.yCel, ids[i]);
    }
    double us = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int step = 0; step < 1000; ++step) {
            for (uint16_t id : ids) stepCritter(id);
            // Provocation is checked on every third step, 334 times in 1,000, so the reported cost
            // per step is an average over both sorts of step.
            if (step % 3 == 0)
                for (uint16_t id : ids) checkProvoked(id);
        }
        us += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        steps += 1000;
    }
    benchmark::DoNotOptimize(objectPool[ids[0]].order);
    state.counters["us_per_step"] = steps ? us / double(steps) : 0;
}
BENCHMARK(BM_Critters)->Unit(benchmark::kMillisecond);

}  // namespace
