// Trigger evaluation on a full scenario: 255 triggers for 8 players with three
// conditions each, over 40 distinct 64 x 64 locations, 4,000 objects.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/map/locations.h"
#include "world/rules/trigger_data.h"

namespace {

// Builds one world by hand, then times trig.evaluate() alone. placeObjects writes units straight
// into the object pool and the cell grid, and buildTriggers lays locations and conditions over the
// same map. Both run once before the timed loop.
constexpr int kSide = 256, kObjects = 4000, kLocations = 40, kTriggers = 255;

void placeObjects(BattleWorld& w) {
    for (int k = 0; k < kObjects; ++k) {
        // Distinct cells spread over the map: a stride coprime with the grid.
        const int cell = (k * 9973) % (kSide * kSide);
        // The remainders keep x and y in 1 to 254: k = 7 gives cell 4275, so x = 212 and y = 17.
        // Folding 256 columns into 254 can bring two cells together, so a taken one is skipped
        // next.
        const int x = 1 + cell % (kSide - 2), y = 1 + (cell / kSide) % (kSide - 2);
        if (w.grid->objTer(x, y)) continue;
        const uint16_t id = w.lists.allocUnit();
        tObject& o = objectPool[id];
        o.setType(kBenchUnit);
        o.player = uint8_t(k % 8);
        o.variant = kNoHero;
        o.trigGroup = kNoTrigGroup;
        o.xCel = uint8_t(x);
        o.yCel = uint8_t(y);
        w.grid->setObjTer(x, y, id);
        w.grid->set(x, y, CELL_GROUND_ANCHOR);
    }
}

void buildTriggers(BattleWorld& w) {
    // Starts stay within 1 to 190, so 64 cells always fit on the map: k = 6 starts at 33, 129.
    for (int k = 0; k < kLocations; ++k) w.locs.add((k * 37) % (kSide - 66) + 1, (k * 53) % (kSide - 66) + 1, 64, 64);
    w.trig.allocate(kTriggers, kTriggers * 3);
    for (int t = 0; t < kTriggers; ++t) {
        const uint16_t trig = w.trig.addTrigger(0xFF);
        tItemFields bring;
        bring.kind = TRIGCOND_BRING;
        bring.playersA = TRIGPL_EVENT_PLAYER;
        bring.location = uint8_t(t % kLocations + 1);
        bring.selector = SEL_ANY;
        bring.encode(w.trig.itemPool[w.trig.addCondition(trig)].body);
        tItemFields most = bring;
        most.kind = TRIGCOND_MOST_AT;
        // Never the bring condition's location: the two differ by 6t + 13, which is odd and so no
        // multiple of 40. Trigger 0 pairs 1 with 14.
        most.location = uint8_t((t * 7 + 13) % kLocations + 1);
        most.selector = kBenchUnit;
        most.encode(w.trig.itemPool[w.trig.addCondition(trig)].body);
        // A switch that stays off: every condition is tested at every evaluation.
        tItemFields off;
        off.kind = TRIGCOND_SWITCH;
        off.value = 200;
        off.valueByte = 1;
        off.encode(w.trig.itemPool[w.trig.addCondition(trig)].body);
    }
}

void BM_TriggerEvaluate(benchmark::State& state) {
    BenchWorld bench(kSide);
    BattleWorld& w = bench.world;
    w.table.release();
    // Eight entries, because placeObjects deals units to players 0 to 7.
    w.table.allocate(8);
    w.map.width = w.map.height = kSide;
    placeObjects(w);
    buildTriggers(w);
    for (auto _ : state) {
        w.trig.evaluate();
        benchmark::DoNotOptimize(w.trig.fired[1][0]);
    }
    state.counters["triggers"] = kTriggers;
    // Read from the lists, since skipped cells can leave fewer than kObjects.
    state.counters["objects"] = double(w.lists.units());
}
BENCHMARK(BM_TriggerEvaluate)->Unit(benchmark::kMicrosecond);

}  // namespace
