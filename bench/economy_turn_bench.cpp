// A turn of a busy economy on the 96 x 96 demo map: 300 gatherers working
// scrap heaps beside 40 drop-offs, 60 factories with full production lists,
// 30 sites under construction and a recycler with every repair bay taken;
// and the gatherers' search for a site inside their sight.
#include <benchmark/benchmark.h>

#include <vector>

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/player_table.h"
#include "runner_world.h"
#include "world/economy/economy.h"
#include "world/works/gathering_bays.h"
#include "world/life/object_creation.h"
#include "world/orders/order_start.h"

namespace {

enum : int32_t { T_ENGINEER = 0, T_HARVESTER = 1, T_TROOPER = 2, T_FACTORY = 13, T_DEPOT = 15, T_STALKER = 26,
                 T_RECYCLER = 45, T_HEAP = 256 };

struct tEconomyCounts {
    int gatherers = 0, dropOffs = 0, factories = 0, constructions = 0, bay = 0;
};

tScriptedOrder orderFor(uint16_t unit, tOrder order) {
    tScriptedOrder o;
    o.turn = 2;
    o.player = 0;
    o.order = order;
    o.units = {unit};
    return o;
}

// Drop-offs in four rows with a scrap heap beside each; the gatherers in a
// block below them, each sent to a heap.
void addGathering(std::vector<tScriptedOrder>& orders, tEconomyCounts& n) {
    std::vector<uint16_t> heaps;
    for (int k = 0; k < 40; ++k) {
        const int x = 2 + 9 * (k % 10), y = 12 + 4 * (k / 10);
        n.dropOffs += createBuilding(T_DEPOT, 0, x, y, true) != 0;
        const uint16_t heap = createSite(T_HEAP, 8, x + 4, y, 1000000, uint8_t(k % 3), uint8_t(k % 3), false);
        if (heap) heaps.push_back(heap);
    }
    for (int k = 0; k < 300 && !heaps.empty(); ++k) {
        tUnitSpawn s{T_HARVESTER, 0, 2 + k % 75, 36 + k / 75, 15};
        const uint16_t id = createUnit(s);
        if (!id) continue;
        ++n.gatherers;
        const uint16_t heap = heaps[size_t(k) % heaps.size()];
        orders.push_back(orderFor(id, tOrder{ORDEM_GATHER, objectPool[heap].xCel, objectPool[heap].yCel, heap, PATH_NONE}));
    }
}

// Factories in four rows, each with six troopers on its list.
void addFactories(tEconomyCounts& n) {
    for (int k = 0; k < 60; ++k) {
        const uint16_t id = createBuilding(T_FACTORY, 0, 2 + 6 * (k % 15), 70 + 4 * (k / 15), true);
        if (!id) continue;
        ++n.factories;
        for (int i = 0; i < 6; ++i) {
            tOrder make{ORDEM_MAKE, 0, 0, T_TROOPER, PATH_NONE};
            startOrder(id, make);
        }
    }
}

// Engineers each raising a drop-off on its own site.
void addConstructions(std::vector<tScriptedOrder>& orders, tEconomyCounts& n) {
    for (int k = 0; k < 30; ++k) {
        const int x = 2 + 4 * (k % 8), y = 42 + 4 * (k / 8);
        tUnitSpawn s{T_ENGINEER, 0, x, y + 3, 15};
        const uint16_t id = createUnit(s);
        if (!id) continue;
        ++n.constructions;
        orders.push_back(orderFor(id, tOrder{ORDEM_BUILD, uint8_t(x), uint8_t(y), T_DEPOT, PATH_NONE}));
    }
}

// A recycler of the second player with damaged units in all its bays.
void addFullBay(tEconomyCounts& n) {
    const uint16_t recycler = createBuilding(T_RECYCLER, 1, 86, 40, true);
    for (int k = 0; recycler && k < kBaySlots; ++k) {
        tUnitSpawn s{T_STALKER, 1, 84 + k, 44, 15};
        const uint16_t id = createUnit(s);
        if (!id) continue;
        objectPool[id].hp = 50;
        n.bay += repairArrive(recycler, id);
    }
}

void BM_EconomyTurn(benchmark::State& state) {
    auto runner = loadBenchBattle("Crossroads.MAP");
    if (!runner) return state.SkipWithError("the demo installation did not load");
    for (int p = 0; p < 2; ++p) economy->credit(p, 50000000, CRED_NONE);
    tEconomyCounts n;
    std::vector<tScriptedOrder> orders;
    addGathering(orders, n);
    addFactories(n);
    addConstructions(orders, n);
    addFullBay(n);
    runner->setOrders(orders);
    for (int t = 0; t < 3; ++t) runner->runTurn();  // the orders are given and started
    double us = 0;
    for (auto _ : state) us += microsOf([&] { benchmark::DoNotOptimize(runner->runTurn()); });
    state.counters["us_per_turn"] = us / double(state.iterations());
    state.counters["gatherers"] = n.gatherers;
    state.counters["drop_offs"] = n.dropOffs;
    state.counters["factories"] = n.factories;
    state.counters["constructions"] = n.constructions;
    state.counters["bay"] = n.bay;
    state.counters["objects"] = runner->objects();
}
BENCHMARK(BM_EconomyTurn)->Unit(benchmark::kMicrosecond)->Iterations(60);

// A gatherer with sight 10 searching its disc among heaps, its own
// extractors and other buildings.
void BM_FindGatherSite(benchmark::State& state) {
    auto runner = loadBenchBattle("Crossroads.MAP");
    if (!runner) return state.SkipWithError("the demo installation did not load");
    for (int k = 0; k < 40; ++k) createBuilding(T_DEPOT, 0, 2 + 9 * (k % 10), 12 + 4 * (k / 10), true);
    // Heaps only at the disc's rim, so the whole disc is scanned before the nearest is known.
    createSite(T_HEAP, 8, 30, 30, 1000000, 2, 2, false);
    tUnitSpawn s{T_HARVESTER, 0, 30, 20, 15};
    const uint16_t unit = createUnit(s);
    if (!unit) return state.SkipWithError("the gatherer was not placed");
    const uint8_t sight = typeInfoTable[T_HARVESTER].sight;
    typeInfoTable[T_HARVESTER].sight = 10;
    double us = 0;
    int64_t calls = 0;
    for (auto _ : state) {
        us += microsOf([&] {
            for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(findGatherSite(unit, 30, 20));
        });
        calls += 100;
    }
    state.counters["us_per_call"] = us / double(calls);
    state.counters["found"] = findGatherSite(unit, 30, 20) != 0;
    typeInfoTable[T_HARVESTER].sight = sight;
}
BENCHMARK(BM_FindGatherSite)->Unit(benchmark::kMicrosecond);

}  // namespace
