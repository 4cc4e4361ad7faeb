// The computer player's upkeep searches at their worst: a robot plant's site
// on a 256 x 256 map with no buildable cell near the main base (target below
// 5 ms), and the choice of an idle unit to recycle among 150 of one type
// (target below 1 ms). Counter us_per_run: microseconds per call.
#include <benchmark/benchmark.h>

#include "ai_bench_world.h"

#include <cstring>
#include <memory>

#include "ai/ia.h"
#include "battle/commands/multi.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "research_section_writer.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/player_table.h"

namespace {

constexpr int kSide = 256;
constexpr uint16_t kRobotUnit = 30, kRecycler = 45, kRobotPlant = 47;

class UpkeepWorld : public AiBenchWorld {
public:
    UpkeepWorld() : AiBenchWorld(kSide) {
        types_[kRobotUnit].kind = TYPEKIND_UNIT;
        types_[kRobotUnit].side = 1;
        types_[kRobotUnit].ground = 1;
        types_[kRobotUnit].price = 300;
        types_[kRobotUnit].maxHp = 200;
        for (uint16_t t : {kRecycler, kRobotPlant}) {
            types_[t].kind = TYPEKIND_BUILDING;
            types_[t].side = 1;
            types_[t].ground = 1;
        }
        table_->info(0)->side = 1;
        economy = economy_.get();
        loadFinishedTree(140);
        startComputer();
    }
    ~UpkeepWorld() { economy = nullptr; }
    uint16_t own(uint16_t type, int x, int y) {
        const uint16_t id = placeObject(type, 0, x, y);
        tObject& o = objectPool[id];
        o.flags |= OBJF_COMMANDABLE;
        o.hp = 200;
        grid_->setObjTer(x, y, id);
        ia_->enterUnit(id, 0, 0);
        return id;
    }

    std::unique_ptr<cEconomy> economy_ = std::make_unique<cEconomy>();
};

void perRun(benchmark::State& state) {
    state.counters["us_per_run"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Only the far corner is buildable: the rings run from the main base across
// the whole map before the first usable cell, then six more.
void BM_PlaceRobotPlant(benchmark::State& state) {
    UpkeepWorld w;
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) w.grid_->setTerrainClass(x, y, x >= 240 && y >= 240 ? 0 : 1);
    int32_t x = 8, y = 8, found = 0;
    for (auto _ : state) {
        x = 8;
        y = 8;
        found = w.ia_->placeRobotPlant(x, y);
        benchmark::DoNotOptimize(x);
    }
    if (!found || x < 240 || y < 240) state.SkipWithError("no cell found in the open corner");
    perRun(state);
}
BENCHMARK(BM_PlaceRobotPlant)->Unit(benchmark::kMicrosecond);

// 150 idle units of one type and a recycler: each run scores every unit
// (each score counts its free fellows) and sends the most overdue one.
void BM_GarbageUnits(benchmark::State& state) {
    UpkeepWorld w;
    for (int i = 0; i < 150; ++i) w.own(kRobotUnit, 10 + (i % 15) * 4, 10 + (i / 15) * 4);
    w.own(kRecycler, 100, 100);
    tDataIA& d = w.ia_->cur();
    d.mod[IAMOD_GARBAGE].st = 1;
    w.ia_->garbageModule();
    w.ia_->garbageRecycler();
    w.ia_->reqList[d.garbage.reqConstr].status = IAREQST_GRANTED;
    w.multi_->tickObjAtual = 100000;
    int64_t sent = 0;
    for (auto _ : state) {
        w.ia_->garbageUnits();
        sent += d.garbage.numWorkVeic;
        // The works are let go again so that every run chooses anew.
        while (d.garbage.numWorkVeic != 0) w.ia_->dropGarbageWork(true, 0);
    }
    if (sent != int64_t(state.iterations())) state.SkipWithError("a run sent no unit to the recycler");
    perRun(state);
}
BENCHMARK(BM_GarbageUnits)->Unit(benchmark::kMicrosecond);

}  // namespace
