// Automatic abilities among many enemies, the choice of cells for the area
// shots, and a field of mines stepping every simulation step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_world.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/mines_barriers.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/orders/strike_states.h"

namespace {

// The automatic units run the quad-damage handlers on a type whose ability
// needs no research (the bench world has no research tree), so their charge
// counts as full and they weigh their enemies.
constexpr uint16_t kAutoType = 31, kBomber = 9, kFogger = 29, kMine = 79;

void defineAbilityTypes() {
    for (uint16_t id : {kAutoType, kBomber, kFogger}) {
        typeInfoTable[id] = typeInfoTable[kBenchUnit];
        typeInfoTable[id].abilityCost = 100;
        typeInfoTable[id].setU32At(613, 1 << 16);  // drain
        typeInfoTable[id].setU8At(617, 2);         // threshold
        typeInfoTable[id].range = 10;
    }
}

// Units of player 0 in a block, each with an enemy two cells to the right.
std::vector<uint16_t> deploy(uint16_t type, int columns, int rows, int spacing) {
    std::vector<uint16_t> own;
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y) {
            tUnitSpawn unit{type, 0, 10 + x * spacing, 10 + y * 2, kNoHero};
            tUnitSpawn enemy{kBenchUnit, 1, 11 + x * spacing, 10 + y * 2, kNoHero};
            own.push_back(createUnit(unit));
            createUnit(enemy);
        }
    for (uint16_t id : own) {
        objectPool[id].sp = 100 << 16;
        objectPool[id].flags |= OBJF_AUTO_ABILITIES;
        lista->addGuard(id, cLista::guardRangeOf(id), cLista::guardMinRangeOf(id));
    }
    return own;
}

template <class F>
double timeIt(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_AutoAbilities(benchmark::State& state) {
    BenchWorld bench(256);
    defineAbilityTypes();
    const std::vector<uint16_t> units = deploy(kAutoType, 40, 25, 4);
    int64_t turns = 0, switchedOn = 0;
    double spent = 0;
    for (auto _ : state) {
        spent += timeIt([&] {
            for (uint16_t id : units) {
                drainQuadDamage(id);
                autoQuadDamage(id);
                switchedOn += objectPool[id].get<uint8_t>(OFS_ABILITY_ON);
                upkeepAmplify(id);
            }
        });
        // Untimed: the charge runs out and fills again, so every turn each
        // unit weighs its enemies anew, as a battle's guards do between their
        // charges; a unit left switched on would only drain.
        for (uint16_t id : units) {
            tObject& o = objectPool[id];
            o.set<uint8_t>(OFS_ABILITY_ON, 0);
            o.flags &= ~uint32_t(OBJF_AUTO_SWITCHED);
            o.sp = 100 << 16;
        }
        ++turns;
    }
    state.counters["us_per_turn"] = spent / double(turns);
    state.counters["switched_on_per_turn"] = double(switchedOn) / double(turns);
}
BENCHMARK(BM_AutoAbilities)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_AreaOrderChoice(benchmark::State& state) {
    BenchWorld bench(256);
    defineAbilityTypes();
    std::vector<uint16_t> units = deploy(kBomber, 10, 5, 12);
    const std::vector<uint16_t> foggers = deploy(kFogger, 10, 5, 12);
    int64_t turns = 0;
    double spent = 0;
    int64_t found = 0;
    for (auto _ : state) {
        spent += timeIt([&] {
            for (uint16_t id : units) {
                tOrder o{};
                found += bestIncendiaryCell(id, o) > 0;
            }
            for (uint16_t id : foggers) {
                tOrder o{};
                found += bestFogCell(id, o) > 0;
            }
        });
        ++turns;
    }
    state.counters["us_per_turn"] = spent / double(turns);
    state.counters["cells_found"] = double(found) / double(turns);
}
BENCHMARK(BM_AreaOrderChoice)->Unit(benchmark::kMicrosecond)->Iterations(5);

void BM_Mines(benchmark::State& state) {
    BenchWorld bench(256);
    std::vector<uint16_t> mines;
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 40; ++y) {
            tFxSpawn s;
            s.type = kMine;
            s.x = uint8_t(20 + x * 2);
            s.y = uint8_t(20 + y * 2);
            s.player = 0;
            mines.push_back(createFx(s));
        }
    int64_t steps = 0;
    double spent = 0;
    for (auto _ : state) {
        spent += timeIt([&] {
            for (uint16_t fx : mines) stepHazard(fx);
        });
        ++steps;
    }
    state.counters["us_per_step"] = spent / double(steps);
    state.counters["mines"] = double(objectLists->effects());
}
BENCHMARK(BM_Mines)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
