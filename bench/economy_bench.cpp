// One turn of money for 8 players with 2,000 units: upkeep charged per unit
// and collected per player, a credit and a debit per unit, counting in and
// the history windows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "global_heap.h"
#include "base/memory_heap.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/economy/maintenance.h"
#include "world/player_table.h"

namespace {

// Units occupy pool records 1 to kUnits directly, without an object list; record 0 is left alone.
constexpr int kUnits = 2000;

// 8 players, 2,000 units of eight types (both classes), maintenance levels
// 100 down to 30; player 7 has no credits and pays by shortfall.
class MoneyWorld {
public:
    MoneyWorld() {
        ensureHeap();
        table_ = std::make_unique<cPlayerTable>();
        table_->allocate(kMaxPlayers);
        players = table_.get();
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        typeInfoTable = types_.get();
        // Types 2 to 9 cost 200 to 900, and the alternating side gives both classes.
        for (uint16_t t = 2; t < 10; ++t) {
            types_[t].price = uint16_t(100 * t);
            types_[t].side = t % 2;
        }
        for (int id = 1; id <= kUnits; ++id) {
            tObject& o = objectPool[id];
            resetObjectRecord(o);
            // Type and player come from the same remainder, so each player owns 250 units of one
            // type: ids 3, 11, 19 and so on belong to player 3 and have type 5 at price 500.
            o.setType(uint16_t(2 + id % 8));
            o.player = uint8_t(id % kMaxPlayers);
            o.state = ST_GUARD;
            o.set<uint8_t>(OFS_MAINT, 100);
        }
        for (int p = 0; p < kMaxPlayers; ++p) {
            players->info(p)->credits = p == 7 ? 0 : 1000000;
            players->state(p)->maint = 100 - 10 * p;
        }
    }
    // The object pool outlives this world, so its records are reset here. The globals are put back
    // before the members free the tables they pointed to.
    ~MoneyWorld() {
        for (int id = 1; id <= kUnits; ++id) resetObjectRecord(objectPool[id]);
        typeInfoTable = savedTypes_;
        players = savedPlayers_;
    }

private:
    // These initializers run before the constructor's body, so both pointers hold the globals as
    // they were before the body replaces them.
    cPlayerTable* savedPlayers_ = players;
    tTypeInfo* savedTypes_ = typeInfoTable;
    std::unique_ptr<cPlayerTable> table_;
    std::unique_ptr<tTypeInfo[]> types_;
};

void BM_MoneyTurn(benchmark::State& state) {
    MoneyWorld world;
    cEconomy eco;
    cEconomy* savedEconomy = economy;
    // The local economy is the global one only for the run; the earlier pointer returns after the
    // loop.
    economy = &eco;
    cMaintenance upkeep;
    tMaintenanceTuning tuning;
    tuning.divisor = 1000;
    tuning.upwardPeriod = 10;
    tuning.downwardPeriod = 5;
    tuning.surchargeClass0 = 4;
    tuning.surchargeClass1 = 4;
    upkeep.setTuning(tuning);
    for (auto _ : state) {
        eco.tickHistory();
        upkeep.tick();
        // Every unit is charged before collect, which then settles the turn per player.
        for (int id = 1; id <= kUnits; ++id) upkeep.chargeUnit(uint16_t(id));
        upkeep.collect();
        for (int id = 1; id <= kUnits; ++id) {
            // Each player's 250 units bring 750 and cost 500, so the turn adds 250 before upkeep.
            eco.credit(id % kMaxPlayers, 3, CRED_INCOME);
            eco.debit(id % kMaxPlayers, 2, CRED_UNIT);
        }
        for (int step = 0; step < 3; ++step) eco.countUp();
        benchmark::DoNotOptimize(eco.available(0));
    }
    // Items are units, so the reported rate is units handled per second.
    state.SetItemsProcessed(state.iterations() * kUnits);
    economy = savedEconomy;
}
BENCHMARK(BM_MoneyTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
