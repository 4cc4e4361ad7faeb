// The attack module's heavy calls on a full 256 x 256 map: one strategy
// score over 32 positions (strategies 0, 2, 3 and 4) and the search for
// attack positions among 4,000 hostile units (µs per call).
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

// Gives 32 x 32 blocks of 8 cells, the count that the loops in attackPositions rely on.
constexpr int kAttackSide = 256;
constexpr uint16_t kAttackTank = 4, kAttackTower = 18;

class StrategyBenchWorld : public AiBenchWorld {
public:
    StrategyBenchWorld() : AiBenchWorld(kAttackSide) {
        types_[kAttackTank].kind = TYPEKIND_UNIT;
        types_[kAttackTank].ground = 1;
        types_[kAttackTank].maxHp = 200;
        types_[kAttackTower].kind = TYPEKIND_BUILDING;
        types_[kAttackTower].ground = 1;
        types_[kAttackTower].maxHp = 500;
        // The global generator is this object's own, set before startComputer so that it is there
        // for any draw, and cleared by the destructor because random_ dies with the object.
        rnd = &random_;
        startComputer();
        ia_->difficulty = 2;
    }
    ~StrategyBenchWorld() { rnd = nullptr; }
    // Puts an object with 100 hp on the map, whatever its type's maximum, and enters it in the
    // ground layer of the grid.
    uint16_t place(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = placeObject(type, owner, x, y);
        objectPool[id].techOwner = owner;
        objectPool[id].hp = 100;
        grid_->setObjTer(x, y, id);
        return id;
    }
    // 32 positions spread over the map, the enemy met everywhere, towers in
    // the defended blocks.
    void attackPositions() {
        // Fills the knowledge of player 0 about player 1. The draws come in a fixed order from the
        // seeded generator, so adding, dropping or moving one changes the whole scene; the seed
        // must be set before this call.
        tPlayerState& own = *table_->state(0);
        own.met[1] = 1;
        for (int bx = 0; bx < 32; ++bx)
            for (int by = 0; by < 32; ++by) {
                tReconSector& s = own.sectors[bx][by];
                s.lastSurvey = 1;
                s.ownersMet = 1 << 1;
                s.hostileUnits = uint8_t(random_.nextInt(4));
                s.hostileDefences = uint8_t(random_.nextInt(3) == 0);
                s.hostileGround = int16_t(random_.nextInt(3000));
                s.hostileFireGround = int16_t(random_.nextInt(200));
                s.hostileDefenceFireGround = int16_t(random_.nextInt(100));
                // The tower stands inside its own block: block 31 gives 31 * 8 + 3 = 251, still on
                // the map.
                if (s.hostileDefences) place(kAttackTower, 1, bx * 8 + 3, by * 8 + 3);
            }
        tIaAttackData& a = ia_->cur().attack;
        for (int i = 0; i < 32; ++i) {
            tAttackPos& p = a.posAttack[i];
            // Eight columns 30 cells apart and four rows 60 apart, from (8, 8) to (218, 188). With
            // 4 cells to each side, all boxes stay on the map and within a byte.
            p.xMed = uint8_t(8 + (i % 8) * 30);
            p.yMed = uint8_t(8 + (i / 8) * 60);
            p.xMin = uint8_t(p.xMed - 4);
            p.xMax = uint8_t(p.xMed + 4);
            p.yMin = uint8_t(p.yMed - 4);
            p.yMax = uint8_t(p.yMed + 4);
            p.numEntryTer = p.numEntryAer = 4;
        }
        a.numPos = 32;
        // The start of each of the four tactic rows is viewed as a tTacticBasic to set its ratio.
        for (int k = 0; k < 4; ++k)
            reinterpret_cast<tTacticBasic*>(&a.tactic[k][0])->ratio = 2;
    }

    cRandom random_;
};

void BM_ScoreStrategy(benchmark::State& state) {
    StrategyBenchWorld w;
    w.random_.setSeed(5);
    w.attackPositions();
    w.ia_->cur().attack.curStrat = int32_t(state.range(0));
    for (auto _ : state) {
        // The buffer is cleared before every call so that no score carries over; this clearing is
        // part of the measured time.
        std::memset(w.ia_->attackScoreBuffer, 0, sizeof w.ia_->attackScoreBuffer);
        benchmark::DoNotOptimize(w.ia_->scoreStrategy(w.ia_->attackScoreBuffer, 1));
    }
}
BENCHMARK(BM_ScoreStrategy)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_FindAttackPositions(benchmark::State& state) {
    StrategyBenchWorld w;
    w.random_.setSeed(9);
    w.table_->state(0)->met[1] = 1;
    // Coordinates are drawn from 1 upwards to keep off the map's first row and column. A cell can
    // be drawn twice.
    for (int i = 0; i < 4000; ++i) w.place(kAttackTank, 1, 1 + w.random_.nextInt(254), 1 + w.random_.nextInt(254));
    for (auto _ : state) benchmark::DoNotOptimize(w.ia_->findAttackPositions());
    // Checked once after the timing: with fewer than 32 positions the run would have measured a
    // lighter search than intended.
    if (w.ia_->cur().attack.numPos != 32) state.SkipWithError("the hostile units gave no 32 positions");
}
BENCHMARK(BM_FindAttackPositions)->Unit(benchmark::kMicrosecond);

}  // namespace
