// The computer player's work choice over a full request pool, and the search
// for an unloading spot around a place ringed by closed ground: microseconds
// per call, each to stay under 2 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/ia.h"
#include "bench_world.h"
#include "world/economy/economy.h"
#include "world/movement/move_grid.h"

namespace {

constexpr int32_t kIaBenchPlayer = 0;

class IaBenchWorld : public BenchWorld {
public:
    IaBenchWorld() : BenchWorld(256) {
        savedIa_ = ia;
        savedEconomy_ = economy;
        savedMoveGrid_ = moveGrid;
        world.table.info(kIaBenchPlayer)->kind = PLKIND_COMPUTER;
        economy_ = std::make_unique<cEconomy>();
        economy = economy_.get();
        economy_->credit(kIaBenchPlayer, 1000000, CRED_NONE);
        moveGrid_ = std::make_unique<cMoveGrid>();
        moveGrid_->rebuildBlockMasks(256, 256);
        moveGrid = moveGrid_.get();
        ai_ = std::make_unique<cIA>();
        ai_->init();
        ai_->curIa = kIaBenchPlayer;
        ia = ai_.get();
    }
    ~IaBenchWorld() {
        ia = savedIa_;
        economy = savedEconomy_;
        moveGrid = savedMoveGrid_;
    }
    uint16_t spawn(uint16_t type, int x, int y) {
        const uint16_t id = world.lists.allocUnit();
        tObject& o = objectPool[id];
        resetObjectRecord(o);
        o.setType(type);
        o.player = kIaBenchPlayer;
        o.variant = kNoHero;
        o.hp = 100;
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        if (types(type).ground) world.grid->setObjTer(x, y, id);
        else world.grid->setObjAer(x, y, id);
        return id;
    }
    static tTypeInfo& types(uint16_t type) { return typeInfoTable[type]; }

    std::unique_ptr<cIA> ai_;
    std::unique_ptr<cEconomy> economy_;
    std::unique_ptr<cMoveGrid> moveGrid_;

private:
    cIA* savedIa_ = nullptr;
    cEconomy* savedEconomy_ = nullptr;
    cMoveGrid* savedMoveGrid_ = nullptr;
};

// 4,000 waiting requests in one batch per module over 12 modules, asking
// for factories and workers of types whose 1,000 units are all busy, and
// one credit request per module to be chosen.
void BM_StartWork(benchmark::State& state) {
    IaBenchWorld w;
    cIA& ai = *w.ai_;
    for (uint16_t t = 0; t < 10; ++t) {
        w.types(t).kind = TYPEKIND_UNIT;
        w.types(t).ground = 1;
        w.types(t).price = 100;
    }
    for (int k = 0; k < 1000; ++k) {
        const uint16_t id = w.spawn(uint16_t(k % 10), 10 + k % 200, 10 + k / 200 * 2);
        ai.enterUnit(id, kIaBenchPlayer, 0);
        ai.objList[id].alloc = 1;
    }
    std::vector<uint16_t> creditRequests;
    for (int32_t k = 1; k <= 12; ++k) {
        tIaModule& m = ai.dataIA[kIaBenchPlayer].mod[k];
        m.st = 1;
        m.prior = 10 + 7 * k;
        for (int n = 0; n < 333; ++n) {
            tIaStep t{};
            t.request = n % 2 ? IAREQ_FACTORY : IAREQ_WORKER;
            t.num = 1;
            t.tipo = uint16_t(n % 10);
            ai.addRequest(kIaBenchPlayer, k, t);
        }
        tIaStep c{};
        c.request = IAREQ_CREDITS;
        c.num = 1;
        c.credits = uint16_t(10 * k);
        creditRequests.push_back(ai.addRequest(kIaBenchPlayer, k, c));
    }
    for (auto _ : state) {
        ai.startWork();
        // The granted credit request waits again, so every call chooses anew.
        for (uint16_t r : creditRequests) ai.reqList[r].status = IAREQST_WAITING;
        ai.dataIA[kIaBenchPlayer].commitCred = 0;
    }
    state.counters["requests"] = double(ai.totalReq);
}
BENCHMARK(BM_StartWork)->Unit(benchmark::kMicrosecond);

// The place sits in a square of closed ground of the given half-width; the
// spot lies beyond it, `rings` rings out.
void BM_UnloadSpot(benchmark::State& state) {
    IaBenchWorld w;
    const int half = int(state.range(0));
    for (int x = 128 - half; x <= 128 + half; ++x)
        for (int y = 128 - half; y <= 128 + half; ++y) w.world.grid->setTerrainClass(x, y, 1);
    w.moveGrid_->rebuildBlockMasks(256, 256);
    w.types(8).kind = TYPEKIND_UNIT;
    w.types(8).ground = 0;
    const uint16_t transport = w.spawn(8, 20, 128);
    int32_t rings = 0;
    for (auto _ : state) {
        int32_t x = 128, y = 128;
        benchmark::DoNotOptimize(w.ai_->unloadSpot(transport, x, y));
        rings = std::max(std::abs(x - 128), std::abs(y - 128));
    }
    state.counters["rings"] = rings;
}
BENCHMARK(BM_UnloadSpot)->Arg(4)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
