// The guard map, the sight grid and the cell searches under battle load:
// cell changes among standing guards, target choices by list length, the
// target search around a unit, sight following moving units, sharing a
// large army's vision, and a free-cell search on a crowded map.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "global_heap.h"
#include "base/memory_heap.h"
#include "base/random.h"
#include "guard_mask_writer.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/movement/cell_search.h"
#include "world/player_table.h"
#include "world/sight/lista.h"

namespace {

constexpr uint16_t kUnitType = 4;
constexpr uint16_t kTowerType = 18;

// A 256 x 256 battle with two players at war and the data kit's shapes.
class SpatialWorld {
public:
    SpatialWorld() {
        ensureHeap();
        grid = std::make_unique<cCellGrid>();
        grid->clear();
        cellGrid = grid.get();
        battleMapSize.set(256, 256);
        types = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        typeInfoTable = types.get();
        types[kUnitType] = unitType();
        types[kTowerType] = unitType();
        types[kTowerType].kind = TYPEKIND_BUILDING;
        types[kTowerType].footprint[3][4] = 1;
        clearObjectPool();
        lists = std::make_unique<cObjectLists>();
        objectLists = lists.get();
        table = std::make_unique<cPlayerTable>();
        table->allocate(2);
        players = table.get();
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) table->setStance(a == b ? STATUS_ALLY : STATUS_ENEMY, b, a);
        world = std::make_unique<cLista>();
        lista = world.get();
        const auto section = buildGuardMaskSection(makeGuardMasks());
        world->adoptSightShapes(section.data(), section.size());
        listaHooks.canAttackLayer = [](uint16_t, int) { return 1; };
        random.setSeed(777);
    }
    ~SpatialWorld() {
        table->release();
        lista = nullptr;
        cellGrid = nullptr;
        objectLists = nullptr;
        players = nullptr;
        typeInfoTable = nullptr;
        listaHooks = {};
    }
    static tTypeInfo unitType() {
        tTypeInfo t{};
        t.kind = TYPEKIND_UNIT;
        t.ground = 1;
        t.weaponMask[0] = 5;
        t.range = 6;
        t.sight = 8;
        return t;
    }
    // A unit of `type` on a free interior cell.
    uint16_t spawn(uint16_t type, uint8_t owner) {
        int x, y;
        do {
            x = 1 + random.nextInt(254);
            y = 1 + random.nextInt(254);
        } while (grid->objTer(x, y) != 0);
        const uint16_t id = lists->allocUnit();
        tObject& o = objectPool[id];
        o.setType(type);
        o.player = owner;
        o.techOwner = owner;
        o.variant = kNoHero;
        o.hp = uint16_t(50 + random.nextInt(100));
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        grid->setObjTer(x, y, id);
        return id;
    }
    // One step of a unit in a random free direction: leave, move, enter.
    bool step(uint16_t id, bool sight) {
        tObject& o = objectPool[id];
        const int d = random.nextInt(8);
        const int nx = o.xCel + kDirX[d], ny = o.yCel + kDirY[d];
        if (!battleMapSize.interior(nx, ny) || grid->objTer(nx, ny) != 0) return false;
        lista->objectLeavesCell(id, o.xCel, o.yCel);
        if (sight) lista->removeSight(o.xCel, o.yCel, o.yMem, d);
        grid->setObjTer(o.xCel, o.yCel, 0);
        grid->setObjTer(nx, ny, id);
        o.xCel = o.xNext = uint8_t(nx);
        o.yCel = o.yNext = uint8_t(ny);
        if (sight) lista->addSight(nx, ny, o.yMem, d);
        lista->objectEntersCell(id, nx, ny);
        return true;
    }

    cRandom random;
    std::unique_ptr<cCellGrid> grid;
    std::unique_ptr<tTypeInfo[]> types;
    std::unique_ptr<cObjectLists> lists;
    std::unique_ptr<cPlayerTable> table;
    std::unique_ptr<cLista> world;
};

// 300 standing guards (ranges 6..15, 50 of them buildings) and 1,500 units
// walking 2,000 steps: the cost of one cell change (leave + enter).
void BM_GuardCellChange(benchmark::State& state) {
    SpatialWorld w;
    for (int i = 0; i < 300; ++i) {
        const uint16_t g = w.spawn(i < 50 ? kTowerType : kUnitType, 0);
        w.world->addGuard(g, 6 + i % 10, i % 3);
    }
    std::vector<uint16_t> movers;
    for (int i = 0; i < 1500; ++i) movers.push_back(w.spawn(kUnitType, 1));
    // Each unit steps every 16th game step, as walking units cross cells.
    int64_t changes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int s = 0; s < 2000; ++s)
            for (size_t m = size_t(s % 16); m < movers.size(); m += 16) changes += w.step(movers[m], false);
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    state.counters["cell_changes"] = double(changes);
    state.counters["ns_per_cell_change"] = double(ns.count()) / double(changes ? changes : 1);
    state.counters["node_high_water"] = double(w.world->nodeHighWater());
    state.counters["refused_inserts"] = double(w.world->refusedInserts());
}
BENCHMARK(BM_GuardCellChange)->Unit(benchmark::kMillisecond)->Iterations(1);

// pickBestTarget over in-range lists of 10, 100 and 400 enemies.
void BM_PickBestTarget(benchmark::State& state) {
    SpatialWorld w;
    const uint16_t g = w.spawn(kUnitType, 0);
    for (int i = 0; i < state.range(0); ++i) w.world->listInsert(w.world->listaGuard[g], w.spawn(kUnitType, 1));
    for (auto _ : state) benchmark::DoNotOptimize(w.world->pickBestTarget(g));
}
BENCHMARK(BM_PickBestTarget)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// searchTargetAround at radius 15 from each unit of side 0 in turn, with 200
// and 3,000 units a side spread over the map (the crowded case reads most
// cells of the disc; units by the map's edge take the cut runs).
void BM_SearchTargetAround(benchmark::State& state) {
    SpatialWorld w;
    std::vector<uint16_t> searchers;
    for (int i = 0; i < state.range(0); ++i) {
        searchers.push_back(w.spawn(kUnitType, 0));
        w.spawn(kUnitType, 1);
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.world->searchTargetAround(searchers[next], 15, 2));
        next = next + 1 == searchers.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_SearchTargetAround)->Arg(200)->Arg(3000)->Unit(benchmark::kNanosecond);

// 1,000 units with sight 8..15 walking: the cost of one cell crossing with
// its guard notifications and its sight edges.
void BM_SightCellCrossing(benchmark::State& state) {
    SpatialWorld w;
    std::vector<uint16_t> movers;
    for (int i = 0; i < 1000; ++i) {
        const uint16_t id = w.spawn(kUnitType, 0);
        objectPool[id].yMem = uint8_t(8 + i % 8);  // the bench keeps the radius here
        w.world->addSight(objectPool[id].xCel, objectPool[id].yCel, objectPool[id].yMem, kFullDisc);
        movers.push_back(id);
    }
    int64_t crossings = 0;
    size_t next = 0;
    for (auto _ : state) {
        crossings += w.step(movers[next], true);
        next = (next + 1) % movers.size();
    }
    state.counters["crossings"] = double(crossings);
}
BENCHMARK(BM_SightCellCrossing)->Unit(benchmark::kNanosecond);

// Sharing (and unsharing) the vision of a player with 2,000 units.
void BM_ShareVision(benchmark::State& state) {
    SpatialWorld w;
    for (int i = 0; i < 2000; ++i) w.spawn(kUnitType, 1);
    for (auto _ : state) {
        w.world->shareVision(1);
        w.world->unshareVision(1);
    }
}
BENCHMARK(BM_ShareVision)->Unit(benchmark::kMicrosecond);

// findFreeGroundCell from the middle of a 95%-full map whose free cells lie
// farthest from it: the worst case a placement can meet.
void BM_FindFreeGroundCellCrowded(benchmark::State& state) {
    SpatialWorld w;
    std::vector<uint8_t> freed(65536, 0);
    int left = 254 * 254 / 20;
    for (int k = 127; k >= 1 && left > 0; --k)  // the outermost rings stay free
        for (int i = 0; i < 8 * k && left > 0; ++i) {
            int x, y;
            ringCell(128, 128, k, i, x, y);
            if (battleMapSize.interior(x, y)) freed[size_t(x * 256 + y)] = 1, --left;
        }
    for (int x = 1; x < 255; ++x)
        for (int y = 1; y < 255; ++y)
            if (!freed[size_t(x * 256 + y)]) w.grid->set(x, y, CELL_RESERV_TER);
    for (auto _ : state) {
        int x = 128, y = 128;
        findFreeGroundCell(x, y);
        benchmark::DoNotOptimize(x + y);
    }
}
BENCHMARK(BM_FindFreeGroundCellCrowded)->Unit(benchmark::kMicrosecond);

}  // namespace
