// The defence module's pass on a 256 x 256 map with a base of 150 buildings:
// the base flood, the enemy sums, the critter check, every tower work
// searching the whole edge of the base for its best cell, the mine works,
// the troop survey and the ladder. Counter us_per_call: microseconds per pass.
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

constexpr int kDefSide = 256;
constexpr uint16_t kFactory = 13, kTower = 18, kBuilderType = 0;

class DefenceWorld : public AiBenchWorld {
public:
    DefenceWorld() : AiBenchWorld(kDefSide) {
        for (uint16_t t : {kFactory, kTower}) {
            types_[t].kind = TYPEKIND_BUILDING;
            types_[t].ground = 1;
            for (int k = 2; k <= 4; ++k)
                for (int i = 3; i <= (t == kTower ? 3 : 5); ++i) types_[t].footprint[k][i] = 1;
        }
        types_[kBuilderType].kind = TYPEKIND_UNIT;
        types_[kBuilderType].ground = 1;
        types_[kBuilderType].setU16At(613, 40);
        table_->info(1)->startX = 240;
        table_->info(1)->startY = 240;
        table_->state(0)->met[1] = 1;
        for (auto& column : table_->state(0)->baseRegion)
            for (uint8_t& r : column) r = 255;
        economy = economy_.get();
        economy_->credit(0, 4 * 5000, CRED_INCOME);
        for (int t = 0; t < 4 * kHistoryWindowTurns; ++t) economy_->tickHistory();
        loadFinishedTree(152);
        startComputer();
        ia_->difficulty = 2;
        // 150 factories in a 15 x 10 block of the map, 6 cells apart.
        for (int i = 0; i < 150; ++i) own(kFactory, 40 + (i % 15) * 6, 40 + (i / 15) * 6);
        ia_->cur().mod[IAMOD_DEF].st = 1;
        ia_->defModule();
    }
    ~DefenceWorld() { economy = nullptr; }
    void own(uint16_t type, int x, int y) {
        const uint16_t id = placeObject(type, 0, x, y);
        objectPool[id].hp = 200;
        for (int k = 0; k < kFootprintColumns; ++k)
            for (int i = 0; i < kFootprintRows; ++i)
                if (types_[type].footprint[k][i]) grid_->setObjTer(x + k - 3, y + i - 4, id);
        ia_->enterUnit(id, 0, 0);
    }
    // The works idle again, so that every pass searches anew.
    void idleWorks() {
        tDataIA& d = ia_->cur();
        while (d.mod[IAMOD_DEF].ptReq != 0) ia_->removeRequest(0, IAMOD_DEF, d.mod[IAMOD_DEF].ptReq);
        for (tIaTurretWork& w : d.def.turretWork) w = {0, 1, 0};
        for (tIaMineWork& w : d.def.mineWork) w = {0, 1, 0, 0};
    }

    std::unique_ptr<cEconomy> economy_ = std::make_unique<cEconomy>();
};

void BM_DefModule(benchmark::State& state) {
    DefenceWorld w;
    int64_t filed = 0;
    for (auto _ : state) {
        w.idleWorks();
        w.ia_->defModule();
        filed += w.ia_->cur().mod[IAMOD_DEF].numReq;
    }
    // Three tower works and two mine works (a worker and a credit request each).
    if (filed != 7 * int64_t(state.iterations())) state.SkipWithError("a pass did not file every work's requests");
    state.counters["us_per_call"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DefModule)->Unit(benchmark::kMicrosecond);

}  // namespace
