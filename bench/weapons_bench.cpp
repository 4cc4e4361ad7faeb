// Two armies in a fire fight: every unit aims at its target, fires when
// loaded, and the projectiles fly, hit and deal damage.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_world.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "world/combat/object_actions_effects.h"
#include "world/combat/weapons.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/looks/sprite_parts.h"

namespace {

// Times fightStep on a battle that deploy sets up once. Each step counts down reloads, turns and
// attacks with every shooter, then advances the effects found in objectLists. The armies are not
// redeployed between passes, so effects and damage carry over.
constexpr uint16_t kTough = 60000;

// Paired by index: attackers[i] fires at targets[i], so both lists must keep the same order.
struct Armies {
    std::vector<uint16_t> attackers, targets;
};

// 1,000 attackers of player 0 in a 40 x 25 block, each facing its own target
// of player 1 six cells to the right.
Armies deploy() {
    tTypeInfo& t = typeInfoTable[kBenchUnit];
    t.maxHp = kTough;
    t.range = 8;
    t.partCount = 1;
    t.aimPart[0] = 0;
    t.aimPart[1] = kNoPart;
    for (auto& row : t.fireAnim)
        for (uint8_t& a : row) a = kNoAnim;
    t.reloadDelay[0] = 10;
    t.weaponFx[0] = kBenchShell;
    t.weaponDamage[0] = 5;
    typeInfoTable[kBenchShell].fxFlightTime = 40;
    Armies a;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 25; ++y) {
            // Shooters take even columns and targets odd ones, so no two share a cell: x = 1, y =
            // 2 gives 22, 26 and 23, 27.
            tUnitSpawn shooter{kBenchUnit, 0, 20 + x * 2, 20 + y * 3, kNoHero};
            tUnitSpawn target{kBenchUnit, 1, 20 + x * 2 + 1, 21 + y * 3, kNoHero};
            a.attackers.push_back(createUnit(shooter));
            a.targets.push_back(createUnit(target));
        }
    for (uint16_t id : a.attackers) objectPool[id].hp = kTough;
    // The damage_dealt counter is kTough minus hp, so targets must start at exactly kTough.
    for (uint16_t id : a.targets) objectPool[id].hp = kTough;
    return a;
}

void fightStep(const Armies& a) {
    for (size_t i = 0; i < a.attackers.size(); ++i) {
        tObject& o = objectPool[a.attackers[i]];
        if (o.reload[0] != 0) --o.reload[0];
        turnPart(o, 0);
        attackStep(a.attackers[i], a.targets[i], false);
    }
    // Ids are gathered before any effect is stepped, so the walk is over if a step changes the
    // list; isFx then drops an id that is no longer an effect.
    std::vector<uint16_t> effects;
    objectLists->beginFxWalk();
    for (uint16_t fx = objectLists->nextFx(); fx != 0; fx = objectLists->nextFx()) effects.push_back(fx);
    for (uint16_t fx : effects)
        if (objectLists->isFx(fx)) effectStepAction(fx);
}

void BM_ArmiesFight(benchmark::State& state) {
    BenchWorld bench(256);
    // passServices is global, so the old value is put back at the end.
    const tPassServices saved = passServices;
    installPassServices();
    const Armies armies = deploy();
    int64_t steps = 0;
    double spent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < 100; ++s) fightStep(armies);
        spent += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        steps += 100;
    }
    state.counters["us_per_step"] = spent / double(steps);
    state.counters["effects_alive"] = double(objectLists->effects());
    double damage = 0;
    for (uint16_t id : armies.targets) damage += kTough - objectPool[id].hp;
    state.counters["damage_dealt"] = damage;
    passServices = saved;
}
// Three fixed passes make 300 steps, so damage_dealt covers the same stretch of battle in each
// run.
BENCHMARK(BM_ArmiesFight)->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace
