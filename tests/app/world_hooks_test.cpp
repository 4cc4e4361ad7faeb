// The running game's world hooks.
#include <gtest/gtest.h>

#include "app/world_hooks.h"
#include "world/combat/ability_handlers.h"
#include "world/economy/power_grid.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/sight/lista.h"
#include "objects/object.h"
#include "world/combat/effects.h"
#include "world/combat/impact.h"
#include "world/combat/weapons.h"
#include "world/combat/wind_fire.h"
#include "world/life/object_creation.h"
#include "world/rules/trigger_data.h"
#include "objects/type_info.h"
#include "world/combat/damage.h"
#include "world/life/map_presence.h"

namespace {

// Installs the world hooks and checks that the tables lead to the right services: some entries by
// address, some only for being filled, and others by calling them against prepared global state.
// That state (object pool, wind, type table, triggers, sight lists) is shared by the whole test
// program, so a test that alters it puts back a neutral or saved value at its end. A global
// pointer aimed at a test's local object is cleared before that object dies.
TEST(WorldHooks, TheGuardMapAsksTheCrittersOwnHostilityTest) {
    installWorldHooks();
    ASSERT_NE(listaHooks.isCritterHostileTo, nullptr);
    resetObjectRecord(objectPool[1]);
    objectPool[1].setType(50);
    objectPool[1].player = 0;
    resetObjectRecord(objectPool[2]);
    objectPool[2].player = 1;
    EXPECT_EQ(listaHooks.isCritterHostileTo(1, 2), 1) << "no player table: nobody is an ally";
    EXPECT_EQ(listaHooks.isCritterHostileTo(2, 1), 0) << "not a critter";
    EXPECT_EQ(listaHooks.isCritterHostileTo(1, 0), 0);
    resetObjectRecord(objectPool[1]);
    resetObjectRecord(objectPool[2]);
}

}  // namespace

namespace {

TEST(WorldHooks, CreationReadsTheBattlesWind) {
    installWorldHooks();
    ASSERT_NE(creationHooks.windValue, nullptr);
    // The wind is set after the install, so 37 can only come back if the hook reads the global at
    // call time.
    wind.windStrength = 37;
    EXPECT_EQ(creationHooks.windValue(), 37);
    // Back to a default wind, so that the strength of 37 does not reach later tests.
    wind = tWind{};
}

TEST(WorldHooks, TargetingAndEffectsReachTheWeaponsAndAbilities) {
    installWorldHooks();
    EXPECT_NE(listaHooks.weaponDamage, nullptr);
    EXPECT_EQ(effectHooks.endDisguise, &endDisguise);
    // A dominated unit is rated by its marker's strength counter.
    ASSERT_NE(listaHooks.effectStrength, nullptr);
    // The strength is written straight into record 300 at FXOFS_STRENGTH; the hook must read the
    // same field of the same record to give 77.
    objectPool[300].set<uint16_t>(FXOFS_STRENGTH, 77);
    EXPECT_EQ(listaHooks.effectStrength(300), 77);
    objectPool[300].set<uint16_t>(FXOFS_STRENGTH, 0);
}

TEST(WorldHooks, TheObjectPassesReachTheOrderEffectDamageAndWeaponServices) {
    // Emptied first, so that a filled entry proves this install set it and is not left from an
    // earlier test.
    passServices = {};
    installWorldHooks();
    EXPECT_NE(passServices.stepOrder, nullptr);
    EXPECT_NE(passServices.leaveOrder, nullptr);
    EXPECT_NE(passServices.startOrder, nullptr);
    EXPECT_NE(passServices.fireAt, nullptr);
    EXPECT_NE(passServices.killObject, nullptr);
    EXPECT_NE(passServices.effectTurn, nullptr);
    EXPECT_NE(passServices.effectStep, nullptr);
    EXPECT_NE(passServices.animateObject, nullptr);
}

}  // namespace

namespace {

TEST(WorldHooks, EffectsAndDamageReachOwnerChangeMapPresenceAndDeathEffects) {
    // Both tables start empty for the same reason as passServices above: what is found afterwards
    // comes from this call.
    effectHooks = {};
    damageHooks = {};
    installWorldHooks();
    EXPECT_NE(effectHooks.changeOwner, nullptr);
    EXPECT_NE(effectHooks.putOnMap, nullptr);
    EXPECT_EQ(damageHooks.spawnDeathEffect, &deathEffects);
    // The damage table reaches the same endDisguise that effectHooks.endDisguise holds, so both
    // roads end a disguise alike.
    EXPECT_EQ(damageHooks.unmaskCritter, &endDisguise);
}

TEST(WorldHooks, TheDropOffSearchWeighsEachDropOffByItsTypesPathWeight) {
    installWorldHooks();
    ASSERT_NE(moveGridHooks.dropOffWeight, nullptr);
    // The hook reads whatever table the global points at, so the old pointer is kept and put back
    // at the end.
    tTypeInfo* saved = typeInfoTable;
    // Static storage starts zeroed, so a type that is not set below, such as 12, weighs 0.
    static tTypeInfo types[kTypeCount];
    // The path weight is read from byte offset 452 of the type record: 48 stored here for type 15
    // must come back as 48.
    types[15].setU32At(452, 48);
    typeInfoTable = types;
    EXPECT_EQ(moveGridHooks.dropOffWeight(15), 48u);
    EXPECT_EQ(moveGridHooks.dropOffWeight(12), 0u);
    EXPECT_EQ(moveGridHooks.dropOffWeight(999), 0u) << "an unknown type weighs nothing";
    typeInfoTable = saved;
}

}  // namespace

#include "world/life/critters.h"
#include "world/looks/visual_state.h"

namespace {

TEST(WorldHooks, DamageProvokesCrittersAndTheLookReadsTheWind) {
    installWorldHooks();
    EXPECT_EQ(damageHooks.setCritterHostile, &provokeCritter);
    ASSERT_NE(visualStateHooks.windDirection, nullptr);
    ASSERT_NE(visualStateHooks.windStrength, nullptr);
    // Direction and strength get different values, so two hooks wired the wrong way round would
    // fail.
    wind.windDir = 5;
    wind.windStrength = 61;
    EXPECT_EQ(visualStateHooks.windDirection(), 5);
    EXPECT_EQ(visualStateHooks.windStrength(), 61);
    wind = tWind{};
}

}  // namespace

#include <memory>

#include "battle/commands/multi.h"
#include "world/economy/research_tree.h"
#include "world/life/object_timers.h"
#include "world/sight/sight_spy.h"
#include "world/sight/targeting.h"

namespace {

// The hooks whose empty answer would change a result: the running game
// installs every one of them at start-up.
TEST(WorldHooks, TheRunningGameHasTheHooksThatChangeResultsInstalled) {
    // These two tables are cleared so that their entries checked below must come from the install
    // that follows.
    multiHooks = {};
    sightSpyHooks = {};
    installWorldHooks();
    // Each hook is paired with a name, because a failed null check in the loop would not tell
    // which entry was empty.
    const struct {
        const char* name;
        const void* hook;
    } hooks[] = {{"multi.allianceChanged", (const void*)multiHooks.allianceChanged},
                 {"sightSpy.forgetGhostBuildings", (const void*)sightSpyHooks.forgetGhostBuildings},
                 {"researchTree.refineryResearchDone", (const void*)researchTreeHooks.refineryResearchDone},
                 {"timers.researchCostConstant", (const void*)timerHooks.researchCostConstant},
                 {"creation.siteVisualState", (const void*)creationHooks.siteVisualState},
                 {"visualState.triggerSwitch", (const void*)visualStateHooks.triggerSwitch}};
    for (const auto& h : hooks) EXPECT_NE(h.hook, nullptr) << h.name;
}

TEST(WorldHooks, TheBarrierPostReadsTheMapsSwitches) {
    installWorldHooks();
    // Only switch 7 is set, so 7 must read 1 and its neighbour 8 must read 0; an index shifted by
    // one would show.
    cTriggers data;
    data.sw[7] = 1;
    triggers = &data;
    EXPECT_EQ(visualStateHooks.triggerSwitch(7), 1);
    EXPECT_EQ(visualStateHooks.triggerSwitch(8), 0);
    EXPECT_EQ(visualStateHooks.triggerSwitch(300), 0) << "no such switch";
    triggers = nullptr;
    // The hook stays installed but finds no triggers and answers 0, so looks can be worked out
    // outside a battle.
    EXPECT_EQ(visualStateHooks.triggerSwitch(7), 0);
    EXPECT_EQ(timerHooks.researchCostConstant(), 0) << "no research tree outside a battle";
}

// Allied with the local player, a partner's sight and the sight its spies were
// granted count for this machine's view; broken off, they stop counting.
TEST(WorldHooks, AnAllianceSharesThePartnersSightAndItsSpyGrantsAndABreakWithdrawsThem) {
    installWorldHooks();
    auto sight = std::make_unique<cLista>();
    cSightSpy spies;
    // The global borrows the object; the unique_ptr still owns it, hence the reset to null before
    // the test returns.
    lista = sight.get();
    sightSpy = &spies;
    ASSERT_EQ(spies.grant(2, 3, 10), 1);  // no player table: the spy counts for nobody yet
    EXPECT_FALSE(lista->sightCounts(3));
    // The second argument is 1 for an alliance made and 0 for one broken. Player 2 then counts as
    // a partner, and player 3 counts through the grant made to 2 above.
    multiHooks.allianceChanged(2, 1);
    EXPECT_TRUE(lista->sightCounts(2));
    EXPECT_TRUE(lista->sightCounts(3));
    // The break must withdraw both: 2's own sight, and 3's, which counted only by way of 2.
    multiHooks.allianceChanged(2, 0);
    EXPECT_FALSE(lista->sightCounts(2));
    EXPECT_FALSE(lista->sightCounts(3));
    lista = nullptr;
    sightSpy = nullptr;
}

}  // namespace
