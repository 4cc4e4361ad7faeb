// The computer player's site choice over a full list of remembered sites and
// its count of an enemy's forces over 4,000 units: microseconds per run
// (us_per_run), each to stay under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/ia.h"
#include "bench_world.h"
#include "world/economy/economy.h"

namespace {

// Times chooseNewSite() and surveyPlayerForces() by calling them directly in a prepared world with
// one computer player and one human enemy. Each benchmark builds its own fixture, fills the state
// that its search reads and only then enters the timed loop. The fixture points the globals ia and
// economy at its own objects for as long as it lives. The last result goes into a counter beside
// the time, which shows whether the search had anything to work on.
constexpr int32_t kScoutBenchPlayer = 0, kScoutBenchEnemy = 1;

class ScoutGatherBenchWorld : public BenchWorld {
public:
    ScoutGatherBenchWorld() : BenchWorld(256) {
        savedIa_ = ia;
        savedEconomy_ = economy;
        world.table.info(kScoutBenchPlayer)->kind = PLKIND_COMPUTER;
        world.table.info(kScoutBenchEnemy)->kind = PLKIND_HUMAN;
        economy_ = std::make_unique<cEconomy>();
        economy = economy_.get();
        ai_ = std::make_unique<cIA>();
        ai_->init();
        ai_->curIa = kScoutBenchPlayer;
        ai_->dataIA[kScoutBenchPlayer].agLev = IALEVEL_EXPANSIONIST;
        ai_->dataIA[kScoutBenchPlayer].mainX = 128;
        ai_->dataIA[kScoutBenchPlayer].mainY = 128;
        ia = ai_.get();
    }
    // This body runs before the members are destroyed, so the globals have left ai_ and economy_
    // by the time those are freed.
    ~ScoutGatherBenchWorld() {
        ia = savedIa_;
        economy = savedEconomy_;
    }
    // The type's ground flag picks the grid layer, so its typeInfoTable entry has to be filled in
    // before the call. Coordinates must lie in 0..255 to survive the casts.
    uint16_t spawn(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = world.lists.allocUnit();
        tObject& o = objectPool[id];
        resetObjectRecord(o);
        o.setType(type);
        o.player = owner;
        o.techOwner = owner;
        o.variant = kNoHero;
        o.hp = 100;
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        if (typeInfoTable[type].ground) world.grid->setObjTer(x, y, id);
        else world.grid->setObjAer(x, y, id);
        return id;
    }
    std::unique_ptr<cIA> ai_;
    std::unique_ptr<cEconomy> economy_;

private:
    cIA* savedIa_ = nullptr;
    cEconomy* savedEconomy_ = nullptr;
};

void reportMicroseconds(benchmark::State& state) {
    // Rate and inversion together give seconds / (iterations * 1e-6): 2,000 iterations in 1 s are
    // 0.002 per second, inverted 500 µs per run.
    state.counters["us_per_run"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 48 free remembered sites spread over the map, each scored in full (four
// approach cells, the sector value and the block survey); a human enemy
// owning sites sets the cap.
void BM_ChooseNewSite(benchmark::State& state) {
    ScoutGatherBenchWorld w;
    tPlayerState& s = *w.world.table.state(kScoutBenchPlayer);
    for (int i = 0; i < kOreSites; ++i) {
        // Eight columns 30 cells apart and rows 40 apart: site 47 lands at x = 12 + 7 * 30 = 222,
        // y = 12 + 5 * 40 = 212, still within a byte.
        const int x = 12 + (i % 8) * 30, y = 12 + (i / 8) * 40;
        const uint16_t id = w.spawn(kBenchSite, 8, x, y);
        objectPool[id].set<uint8_t>(OFS_SITE_KIND, uint8_t(i % 3));
        objectPool[id].set<uint8_t>(OFS_SITE_RICHNESS, uint8_t(40 + i));
        // The remembered entry repeats the object's owner, position, kind and richness; change
        // both together.
        s.oreList[s.numOreList++] = tOreSite{0, 0, kBenchSite, 8, uint8_t(x), uint8_t(y), uint8_t(i % 3), uint8_t(40 + i)};
    }
    tPlayerState& e = *w.world.table.state(kScoutBenchEnemy);
    e.oreList[e.numOreList++] = tOreSite{0, 0, 16, uint8_t(kScoutBenchEnemy), 200, 200, 0, 200};
    w.ai_->difficulty = 1;
    int32_t chosen = -1;
    for (auto _ : state) {
        chosen = w.ai_->chooseNewSite();
        benchmark::DoNotOptimize(chosen);
    }
    state.counters["chosen"] = chosen;
    reportMicroseconds(state);
}
BENCHMARK(BM_ChooseNewSite)->Unit(benchmark::kMicrosecond);

// 4,000 armed units of the enemy, ground and air, both weapon slots.
void BM_SurveyPlayerForces(benchmark::State& state) {
    ScoutGatherBenchWorld w;
    // Must precede the spawning below, which reads the ground flag. Only type 8 flies, so 1,000 of
    // the 4,000 units go to the air layer.
    for (uint16_t t : {2, 8, 9, 10}) {
        tTypeInfo& info = typeInfoTable[t];
        info.kind = TYPEKIND_UNIT;
        info.ground = t == 8 ? 0 : 1;
        info.weaponDamage[0] = info.weaponDamage[1] = 20;
        info.reloadDelay[0] = info.reloadDelay[1] = 5;
        info.weaponMask[0] = TARGET_GROUND;
        info.weaponMask[1] = TARGET_AIR;
    }
    const uint16_t kinds[4] = {2, 8, 9, 10};
    for (int k = 0; k < 4000; ++k) {
        // Every unit gets a cell of its own: 250 to a row, rows 8 apart, so k = 3999 stands at x =
        // 251, y = 15 * 8 + 2 = 122.
        const uint16_t id = w.spawn(kinds[k % 4], uint8_t(kScoutBenchEnemy), k % 250 + 2, k / 250 * 8 + 2);
        objectPool[id].set<uint8_t>(OFS_MAINT, 100);
    }
    for (auto _ : state) {
        w.ai_->surveyPlayerForces(kScoutBenchEnemy);
        const int32_t counted = w.ai_->dataIA[kScoutBenchPlayer].recon.damTer[kScoutBenchEnemy];
        benchmark::DoNotOptimize(counted);
    }
    state.counters["damTer"] = w.ai_->dataIA[kScoutBenchPlayer].recon.damTer[kScoutBenchEnemy];
    reportMicroseconds(state);
}
BENCHMARK(BM_SurveyPlayerForces)->Unit(benchmark::kMicrosecond);

}  // namespace
