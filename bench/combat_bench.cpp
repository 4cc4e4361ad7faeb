// Combat under battle load: lingering impacts of each family over an army
// with direct hits beside them, and a forest fire spreading in a strong wind.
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
#include "world/combat/damage.h"
#include "world/combat/impact.h"
#include "world/combat/wind_fire.h"
#include "world/map/cell_grid.h"
#include "world/player_table.h"
#include "world/sight/lista.h"

namespace {

// Times combat routines on a crowded map with two cases: effects and direct hits on an army, and
// fire spreading through a forest. CombatWorld owns the battle's parts and points the engine's
// globals at them, so it must outlive every call the case makes. Each iteration runs the measured
// calls, then pauses the benchmark's timer to refill hit points and remove effects, which keeps
// the load from drifting. Costs are also summed by a separate clock and reported as counters.
constexpr uint16_t kUnitType = 4;
constexpr uint16_t kTreeType = 230;
// Close to the 65,535 limit of a 16-bit value, so the small hits of one step hardly dent a target
// before its hit points are refilled.
constexpr uint16_t kTough = 60000;

// A 256 x 256 battle with two players at war, the data kit's shapes and
// effect types that make no sound.
class CombatWorld {
public:
    // Each global is set once its object exists, and the pool is cleared before the lists that
    // hand out its slots are made.
    CombatWorld() {
        ensureHeap();
        grid = std::make_unique<cCellGrid>();
        grid->clear();
        cellGrid = grid.get();
        battleMapSize.set(256, 256);
        types = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        typeInfoTable = types.get();
        types[kUnitType].kind = TYPEKIND_UNIT;
        types[kUnitType].ground = 1;
        types[kUnitType].maxHp = kTough;
        types[kUnitType].armour = 2;
        types[kTreeType].kind = TYPEKIND_OTHER;
        types[kTreeType].ground = 1;
        types[kTreeType].maxHp = kTough;
        // The range covers every effect type that BM_ImpactFamilies passes in, 93 to 190.
        for (int t = 64; t <= 208; ++t) {
            types[t].kind = TYPEKIND_OTHER;
            types[t].fxSound = 0xFFFF;
        }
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
        // The global rnd points into this object, so the world has to stay where it was built. The
        // fixed seed repeats the same random sequence in every run.
        random.setSeed(777);
        rnd = &random;
    }
    // The player table is released and the globals are cleared while the members still exist; the
    // unique_ptrs free them only after this body.
    ~CombatWorld() {
        table->release();
        lista = nullptr;
        cellGrid = nullptr;
        objectLists = nullptr;
        players = nullptr;
        typeInfoTable = nullptr;
        rnd = nullptr;
    }
    // Unlike lingering(), this also writes the id to the grid cell, so code that looks objects up
    // by cell can find it.
    uint16_t place(uint16_t type, uint8_t owner, int x, int y, uint8_t state) {
        const uint16_t id = lists->allocUnit();
        tObject& o = objectPool[id];
        resetObjectRecord(o);
        o.setType(type);
        o.player = owner;
        o.techOwner = owner;
        o.variant = kNoHero;
        o.hp = kTough;
        o.state = state;
        o.set<uint8_t>(OFS_MAINT, 100);
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        grid->setObjTer(x, y, id);
        return id;
    }
    // Fills in an effect record by hand with a damage of 3, owned by player 0 and thus hostile to
    // the army of player 1.
    uint16_t lingering(uint16_t type, int x, int y, int radius) {
        const uint16_t id = lists->allocFx();
        tObject& e = objectPool[id];
        resetObjectRecord(e);
        e.setType(type);
        e.player = 0;
        e.set<uint16_t>(FXOFS_DAMAGE, 3);
        e.set<uint8_t>(FXOFS_CELL_X, uint8_t(x));
        e.set<uint8_t>(FXOFS_CELL_Y, uint8_t(y));
        e.set<uint16_t>(FXOFS_RADIUS, uint16_t(radius));
        // The spread follows the radius in five steps: 10 gives 48, 11 gives 96, 14 gives 240, and
        // 15 is back at 48.
        e.set<uint16_t>(FXOFS_SPREAD, uint16_t(48 + 48 * (radius % 5)));
        // Type 112 gets its radius as heading, which varies the direction from one effect to the
        // next; other types keep 0.
        e.set<uint8_t>(FXOFS_HEADING, uint8_t(type == 112 ? radius : 0));
        return id;
    }
    // Collects the ids first and frees them afterwards, so the list does not change under the
    // walk. An id of 0 ends the walk. Effects made by lingering() go too, so ids a caller still
    // holds are stale.
    void freeEffects() {
        std::vector<uint16_t> ids;
        lists->beginFxWalk();
        for (uint16_t id = lists->nextFx(); id; id = lists->nextFx()) ids.push_back(id);
        for (uint16_t id : ids) lists->freeFx(id);
    }

    std::unique_ptr<cCellGrid> grid;
    std::unique_ptr<tTypeInfo[]> types;
    std::unique_ptr<cObjectLists> lists;
    std::unique_ptr<cPlayerTable> table;
    std::unique_ptr<cLista> world;
    cRandom random;
};

using Clock = std::chrono::steady_clock;
double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// 50 lingering effects of one family (radius 10..15) over 300 units, and 300
// direct hits, per step.
void BM_ImpactFamilies(benchmark::State& state) {
    const uint16_t family = uint16_t(state.range(0));
    CombatWorld w;
    std::vector<uint16_t> army;
    // Twenty columns by fifteen rows with a gap of one cell, covering x 60 to 98 and y 60 to 88.
    for (int k = 0; k < 300; ++k) army.push_back(w.place(kUnitType, 1, 60 + (k % 20) * 2, 60 + (k / 20) * 2, ST_GUARD));
    std::vector<uint16_t> fx;
    // The multipliers scatter the centres over the army's area. Effect 7 sits at x = 60 + 49 % 40
    // = 69, y = 60 + 77 % 30 = 77, with radius 10 + 1 = 11.
    for (int k = 0; k < 50; ++k) fx.push_back(w.lingering(family, 60 + (k * 7) % 40, 60 + (k * 11) % 30, 10 + k % 6));
    double impactUs = 0, damageUs = 0;
    int64_t impacts = 0, hits = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (uint16_t id : fx) impactEffect(id);
        const auto t1 = Clock::now();
        // The direct hits land on units the effects have just struck, as the refill waits until
        // both spans are measured.
        for (uint16_t id : army) damageObject(id, 5, 0);
        const auto t2 = Clock::now();
        impactUs += microseconds(t1 - t0);
        damageUs += microseconds(t2 - t1);
        impacts += int64_t(fx.size());
        hits += int64_t(army.size());
        state.PauseTiming();
        for (uint16_t id : army) objectPool[id].hp = kTough;
        w.freeEffects();  // the fires and fragments the step made
        // The old ids were freed just above, so the list is emptied and built again with the same
        // formulas, giving every iteration the same starting layout.
        fx.clear();
        for (int k = 0; k < 50; ++k)
            fx.push_back(w.lingering(family, 60 + (k * 7) % 40, 60 + (k * 11) % 30, 10 + k % 6));
        state.ResumeTiming();
    }
    // These are averages per call: an iteration adds 50 impacts and 300 hits to the divisors.
    state.counters["us_per_impactEffect"] = impacts ? impactUs / double(impacts) : 0;
    state.counters["us_per_damageObject"] = hits ? damageUs / double(hits) : 0;
}
BENCHMARK(BM_ImpactFamilies)->Arg(93)->Arg(112)->Arg(162)->Arg(171)->Arg(172)->Arg(190);

// 2,000 burning trees in a forest of 3,000 at wind strength 60: one odd turn
// spreads fire from every burning tree.
void BM_ForestFire(benchmark::State& state) {
    CombatWorld w;
    // The wind is a global that CombatWorld does not set, so it starts from defaults here.
    // Strength and goal are equal, leaving no gap to close.
    wind = tWind{};
    wind.windStrength = wind.windStrengthGoal = 60;
    wind.windDir = 3;
    std::vector<uint16_t> burning;
    for (int k = 0; k < 3000; ++k) {
        // Two trees in three burn. Rows are 60 long, a multiple of 3, so the unburnt ones line up
        // in columns at x = 22, 25, 28 and so on, each with burning trees beside it.
        const bool burns = k % 3 != 2;
        const uint16_t id = w.place(kTreeType, kNeutralPlayer, 20 + k % 60, 20 + k / 60, burns ? ST_TREE_BURNING : ST_TREE);
        if (burns) burning.push_back(id);
    }
    double us = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The list is fixed before the loop, so every iteration spreads from the same 2,000 trees,
        // whatever else has caught fire.
        for (uint16_t id : burning) spreadFire(id);
        us += microseconds(Clock::now() - t0);
        state.PauseTiming();
        w.freeEffects();
        // Walks the pool from slot 1, since 0 means no object, and refills every tree, as trees
        // are allocated as units here.
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            if (w.lists->isUnit(id)) objectPool[id].hp = kTough;
        state.ResumeTiming();
    }
    // The figure is for one pass over the 2,000 burning trees together, not for a single tree.
    state.counters["us_per_odd_turn"] = state.iterations() ? us / double(state.iterations()) : 0;
}
BENCHMARK(BM_ForestFire)->Unit(benchmark::kMicrosecond);

}  // namespace
