// The computer player's searches on a full 256 x 256 map: a building site
// when only the far corner is buildable, a flying route from corner to corner
// under anti-air fire, and the main base among 100 bases. Each must stay well
// below 2 ms per call (µs per call shown).
#include <benchmark/benchmark.h>

#include "ai_bench_world.h"

#include <cstring>
#include <memory>

#include "ai/ia.h"
#include "base/random.h"
#include "battle/commands/multi.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/player_table.h"

namespace {

// Times three computer-player calls on a world built fresh for each case: AiSearchWorld fills in
// three types on top of the shared base and starts player 0's computer, then the case shapes the
// terrain, sectors or bases the call will read. That setup stays outside the timed loop. After the
// loop each case checks the result and reports an error, so a search that gave up early cannot
// pass for a fast one.
constexpr int kSide = 256;
constexpr uint16_t kFlyer = 9, kFactory = 13, kBuilder = 0;

class AiSearchWorld : public AiBenchWorld {
public:
    // The base constructor leaves the type table zeroed, so the three entries are filled in before
    // startComputer() runs.
    AiSearchWorld() : AiBenchWorld(kSide) {
        types_[kFlyer].kind = TYPEKIND_UNIT;
        types_[kBuilder].kind = TYPEKIND_UNIT;
        types_[kBuilder].ground = 1;
        types_[kFactory].kind = TYPEKIND_BUILDING;
        types_[kFactory].ground = 1;
        startComputer();
    }
    // placeObject() only fills in the record and leaves the grid alone; enterUnit() then makes the
    // object known to the computer player.
    uint16_t own(uint16_t type, int x, int y) {
        const uint16_t id = placeObject(type, 0, x, y);
        ia_->enterUnit(id, 0, 0);
        return id;
    }
    tPlayerState& state(int32_t p) { return *table_->state(p); }

    cRandom random_;
};

void BM_SearchSite(benchmark::State& state) {
    AiSearchWorld w;
    // Class 0 goes to the 16 x 16 cells of the far corner, 256 of the 65,536 on the map; the rest
    // get class 1.
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) w.grid_->setTerrainClass(x, y, x >= 240 && y >= 240 ? 0 : 1);
    int32_t x = 8, y = 8;
    for (auto _ : state) {
        // The search overwrites x and y with the site it found, so without this reset a second
        // pass would start in the open corner.
        x = 8;
        y = 8;
        w.ia_->searchSite(x, y, kFactory);
        benchmark::DoNotOptimize(x);
    }
    if (x < 240 || y < 240) state.SkipWithError("no site found in the open corner");
}
BENCHMARK(BM_SearchSite)->Unit(benchmark::kMicrosecond);

void BM_FlyingRoute(benchmark::State& state) {
    AiSearchWorld w;
    w.random_.setSeed(7);
    // The fixed seed gives the sectors the same fire values in every run, which keeps timings
    // comparable.
    for (int bx = 0; bx < 32; ++bx)
        for (int by = 0; by < 32; ++by) w.state(0).sectors[bx][by].hostileFireAir = int16_t(w.random_.nextInt(400));
    const uint16_t flyer = w.own(kFlyer, 3, 3);
    for (auto _ : state) w.ia_->moveUnit(flyer, 252, 252, false, false);
    if (w.queue_->count() < 2) state.SkipWithError("no route given");
}
BENCHMARK(BM_FlyingRoute)->Unit(benchmark::kMicrosecond);

void BM_FindMainBase(benchmark::State& state) {
    AiSearchWorld w;
    w.random_.setSeed(11);
    tPlayerState& s = w.state(0);
    uint16_t node = 1;
    for (int i = 0; i < kBases; ++i) {
        tBase& b = s.baseList[i];
        b.xMed = uint8_t(w.random_.nextInt(kSide));
        b.yMed = uint8_t(w.random_.nextInt(kSide));
        // New nodes go in at the head of the base's chain. Base 0 takes nodes 1 to 8 and ends with
        // ptConstr 8, from which the links lead back 8, 7, 6 down to 1. The bound on node keeps
        // the writes inside the shared node table.
        for (int k = 0; k < 8 && node < kBaseNodes; ++k, ++node) {
            w.table_->nodes()[node] = tBaseNode{0, uint16_t(12 + w.random_.nextInt(37)), b.xMed, b.yMed, b.ptConstr};
            b.ptConstr = node;
            ++b.numConstr;
        }
    }
    s.numBases = kBases;
    // The comparison stores 1 or 0, so roughly one sector in four holds a hostile building.
    for (int bx = 0; bx < 32; ++bx)
        for (int by = 0; by < 32; ++by) s.sectors[bx][by].hostileBuildings = uint8_t(w.random_.nextInt(4) == 0);
    w.own(kFactory, 100, 100);  // a base building: the bases decide
    for (auto _ : state) {
        w.ia_->findMainBase(0);
        benchmark::DoNotOptimize(w.ia_->cur().mainBase);
    }
    if (w.ia_->cur().mainBase == IA_NO_BASE) state.SkipWithError("no main base chosen");
}
BENCHMARK(BM_FindMainBase)->Unit(benchmark::kMicrosecond);

}  // namespace
