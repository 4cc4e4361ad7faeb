// Damage: the arithmetic of armour, multipliers and shields, resource sites,
// the attack message throttle, the observer of hits, and the ways to death.
#include "damage_fixture.h"

#include <string>
#include <vector>

#include "base/timer_lib.h"

namespace {

using Damage = DamageFixture;

// Armour is subtracted after the multiplier, and a hit that does any damage costs at least one
// point. Teleporting gives 10 * 10 - 20 = 80; armour first would leave 1 * 10. The piercing types
// lose the full 10 where armour of 20 would have reduced it to 1.
TEST_F(Damage, ArithmeticFollowsArmourMultipliersAndPiercingTypes) {
    types_[T_TANK].armour = 20;
    struct Case {
        const char* name;
        int damage;
        uint16_t fxType;  // 0: no effect
        uint8_t state;
        bool hologramSource;
        int lost;
    };
    const Case cases[] = {
        {"armour takes its share", 50, 64, ST_GUARD, false, 30},
        {"a hit at the armour takes one point", 20, 64, ST_GUARD, false, 1},
        {"a weak hit takes one point", 5, 64, ST_GUARD, false, 1},
        {"no damage takes nothing", 0, 64, ST_GUARD, false, 0},
        {"a hologram's shot takes nothing", 50, 64, ST_GUARD, true, 0},
        {"teleporting takes ten times", 10, 64, ST_TELEPORT, false, 80},
        {"type 70 pierces armour", 10, 70, ST_GUARD, false, 10},
        {"the cloud pierces armour", 10, 93, ST_GUARD, false, 10},
        {"the burning area pierces armour", 10, 162, ST_GUARD, false, 10},
        {"the radiation pierces armour", 10, 171, ST_GUARD, false, 10},
        {"no effect still meets armour", 25, 0, ST_GUARD, false, 5},
    };
    int x = 4;
    for (const Case& c : cases) {
        const uint16_t t = unit(T_TANK, 2, x, 40);
        objectPool[t].state = c.state;
        const uint16_t s = unit(T_TANK, 1, x, 44);
        // The hologram flag sits on the unit behind the effect, so the damage code has to go from
        // the effect to its source to find it.
        if (c.hologramSource) objectPool[s].flags |= OBJF_HOLOGRAM;
        const uint16_t fx = c.fxType ? effect(c.fxType, x, 40, 0, s) : 0;
        damageObject(t, c.damage, fx);
        EXPECT_EQ(lost(t), c.lost) << c.name;
        // Every case gets fresh cells, so the units of earlier rows can stay where they are.
        x += 2;
    }
}

// A draining hit gives its source half of what the target lost, up to the maximum.
TEST_F(Damage, ADrainingHitHealsItsSourceByHalfTheDamage) {
    // The half is truncated: 41 gives 20, the same as 40. The last row would reach 990 + 20 = 1010
    // and stops at the maximum of 1000.
    struct Case {
        int sourceHp, damage, sourceAfter;
    } const cases[] = {{500, 40, 520}, {500, 41, 520}, {990, 40, 1000}};
    int x = 4;
    for (const Case& c : cases) {
        const uint16_t t = unit(T_TANK, 2, x, 40), s = unit(T_TANK, 1, x, 44);
        objectPool[s].hp = uint16_t(c.sourceHp);
        damageObject(t, c.damage, effect(83, x, 40, 0, s));
        EXPECT_EQ(lost(t), c.damage) << c.damage;
        EXPECT_EQ(objectPool[s].hp, c.sourceAfter) << c.sourceHp << " hit for " << c.damage;
        x += 2;
    }
}

TEST_F(Damage, ArmourWithBonusesSaturatesInsteadOfWrapping) {
    types_[T_TANK].armour = 250;
    const uint16_t t = unit(T_TANK, 2, 10, 10);
    // A maintenance above 100 would scale the armour past 255.
    objectPool[t].set<uint8_t>(OFS_MAINT, 200);
    // Maintenance 200 doubles the armour to 500, which is held at 255, so 300 - 255 = 45 is lost.
    // Kept in a byte, 500 would wrap to 244 and let 56 through.
    damageObject(t, 300, 0);
    EXPECT_EQ(lost(t), 45);
}

TEST_F(Damage, AClassOneBuildingUnderConstructionTakesTenTimes) {
    types_[T_BLOCK].side = 1;
    const uint16_t b = spawn(T_BLOCK, 2, 20, 20, 1000);
    objectPool[b].state = ST_INCOMPLETE;
    // The factor of ten needs both the class set above and the unfinished state: 7 becomes 70.
    damageObject(b, 7, 0);
    EXPECT_EQ(lost(b), 70);
}

// Energy pays one point of damage per whole point while the shield effect is attached. The
// leftover half point cannot absorb anything and is dropped, so the energy ends at exactly 0.
TEST_F(Damage, AShieldAbsorbsWholePointsFromEnergy) {
    const uint16_t t = unit(T_TANK, 2, 10, 10);
    objectPool[t].holdFx = effect(146, 10, 10, 0);
    objectPool[t].sp = (5 << 16) | 0x8000;
    damageObject(t, 12, 0);  // five points absorbed, seven taken
    EXPECT_EQ(lost(t), 7);
    EXPECT_EQ(int32_t(objectPool[t].sp), 0);
    EXPECT_EQ(objectPool[objectPool[t].holdFx].parts[0].anim & ANIM_INDEX, 1);  // the shield flashes
    // Now the energy covers the whole hit: 20 - 12 = 8 points remain, and the total lost stays at
    // the 7 of the first hit.
    objectPool[t].sp = 20 << 16;
    damageObject(t, 12, 0);
    EXPECT_EQ(lost(t), 7);
    EXPECT_EQ(int32_t(objectPool[t].sp), 8 << 16);
}

TEST_F(Damage, InvulnerabilityActsOnThePlayerWhoSetIt) {
    // The switch is indexed by the player who owns the object being hit, so the local player's
    // tank beside it still loses its 50.
    debugInvulnerable[2] = true;
    const uint16_t mine = unit(T_TANK, 2, 10, 10);
    const uint16_t local = unit(T_TANK, 0, 12, 10);  // the local player's
    damageObject(mine, 50, 0);
    damageObject(local, 50, 0);
    EXPECT_EQ(lost(mine), 0);
    EXPECT_EQ(lost(local), 50);
}

// Damage to a site is turned into richness instead of hit points. Each hit of 10 adds 10 * 10 =
// 100 to the accumulator, exactly one level, so two hits go from 27 to 25. The other eight must
// neither pass the floor nor pile up in the accumulator.
TEST_F(Damage, AResourceSiteLosesLevelsDownToTwentyFiveButNeverHitPoints) {
    types_[T_SITE].setU32At(419, 10);   // per damage point
    types_[T_SITE].setU32At(423, 100);  // per level
    const uint16_t site = spawn(T_SITE, 8, 20, 20, 500);
    objectPool[site].set<uint8_t>(OFS_SITE_RICHNESS, 27);
    for (int k = 0; k < 10; ++k) damageObject(site, 10, 0);
    EXPECT_EQ(objectPool[site].get<uint8_t>(OFS_SITE_RICHNESS), 25);
    EXPECT_EQ(objectPool[site].get<int32_t>(OFS_SITE_ACC), 0);
    EXPECT_EQ(+objectPool[site].hp, 500);
}

TEST_F(Damage, TheDyingAndTheStaticTakeNothing) {
    for (uint8_t state : {ST_DYING, ST_DD_STATIC, ST_FLAG, ST_BOX, ST_DD_INFRA}) {
        const uint16_t t = unit(T_TANK, 2, 10 + state % 20, 12);
        objectPool[t].state = state;
        damageObject(t, 50, 0);
        EXPECT_EQ(lost(t), 0) << int(state);
        // The hit flag must stay clear too: these states are turned away before the hit leaves any
        // trace.
        EXPECT_FALSE(objectPool[t].flags & OBJF_HIT);
    }
}

struct Shown {
    std::string text;
    int32_t sound;
};
// The hook lambda captures nothing, so it reaches the test's local vector through this pointer. It
// must be set before the first hit and reset before the vector goes away.
std::vector<Shown>* shownMessages = nullptr;

TEST_F(Damage, TheAttackMessageComesOncePer600TicksWithItsTwoTexts) {
    std::vector<Shown> shown;
    shownMessages = &shown;
    damageHooks.showMessage = [](const char* text, int32_t sound) { shownMessages->push_back({text, sound}); };
    // The time source stands still at 0; only setTicks moves this clock, which makes the interval
    // exact.
    cTimerLib clock([] { return uint32_t(0); });
    cTimerLib* savedTimer = timerLib;
    // The global now points to a local object, so the saved timer has to return before the test
    // ends.
    timerLib = &clock;
    std::snprintf(table_->info(2)->name, 32, "Alda");
    const uint16_t t = unit(T_HARVESTER, 0, 10, 10);   // the local player's
    const uint16_t ally = unit(T_TANK, 2, 12, 10);
    const uint16_t fx = effect(64, 10, 10, 5, ally, 2);
    clock.setTicks(1000);
    damageObject(t, 5, fx);
    clock.setTicks(1500);
    damageObject(t, 5, fx);  // too soon
    // 601 ticks after the first message but only 101 after the suppressed hit: the interval counts
    // from the last message shown, and a suppressed one does not restart it.
    clock.setTicks(1601);
    damageObject(t, 5, fx);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].text.find("Alda"), std::string::npos);
    EXPECT_EQ(shown[0].sound, 252);  // an ally's shot
    // A neutral player's shot gives the other text.
    stance(0, 1, STATUS_NEUTRAL);
    std::snprintf(table_->info(1)->name, 32, "Brun");
    const uint16_t other = unit(T_TANK, 1, 14, 10);
    // The clock has not moved since the ally's message, yet this one appears: the two texts are
    // throttled separately.
    damageObject(t, 5, effect(64, 10, 10, 5, other, 1));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].sound, 251);
    EXPECT_NE(shown[2].text.find("Brun"), std::string::npos);
    // Never for critters.
    const uint16_t critter = unit(50, 1, 16, 10);
    // Clears the throttle, so that the silence that follows is due to the critter and not to the
    // interval.
    resetAttackMessages();
    damageObject(t, 5, effect(64, 10, 10, 5, critter, 1));
    EXPECT_EQ(shown.size(), 3u);
    timerLib = savedTimer;
    shownMessages = nullptr;
}

// Global because the counting lambda captures nothing; each test that uses it starts by setting it
// to 0.
int deathEffects = 0;

TEST_F(Damage, APassengerDestroyedDiesAtOnceAndLeavesItsCarrier) {
    deathEffects = 0;
    damageHooks.spawnDeathEffect = [](uint16_t) { ++deathEffects; };
    types_[T_HARVESTER].setU16At(375, 40);
    const uint16_t carrier = unit(T_TANK, 2, 10, 10);
    const uint16_t a = unit(T_HARVESTER, 2, 30, 30);
    const uint16_t b = unit(T_HARVESTER, 2, 32, 30);
    // Puts the two units in the state of passengers: off the map, with one reference each for the
    // carrier's hold on them. The destruction has to give that reference back.
    for (uint16_t p : {a, b}) {
        objectPool[p].flags |= OBJF_OFF_MAP;
        objectPool[p].addRef();
    }
    objectPool[carrier].set<uint16_t>(OFS_UNIT_KIND, a);
    // Passenger ids lie side by side, two bytes each. When the first leaves, the second must move
    // down into its slot, and 80 - 40 = 40 of the weight remains.
    objectPool[carrier].set<uint16_t>(OFS_UNIT_KIND + 2, b);
    objectPool[carrier].set<uint8_t>(OFS_CARRIED_COUNT, 2);
    objectPool[carrier].set<uint16_t>(OFS_CARRIED_WEIGHT, 80);
    destroyObject(a, 1, DEATH_DESTROYED);
    EXPECT_EQ(objectPool[a].state, ST_DYING);
    EXPECT_EQ(objectPool[a].stateTimer, kDyingTimer);
    EXPECT_EQ(orderCode(objectPool[a].order.order), ORDEM_DIE);
    EXPECT_FALSE(objectPool[a].flags & OBJF_COMMANDABLE);
    EXPECT_EQ(deathEffects, 0);
    EXPECT_EQ(objectPool[a].refCont, 0);
    EXPECT_EQ(objectPool[carrier].get<uint8_t>(OFS_CARRIED_COUNT), 1);
    EXPECT_EQ(objectPool[carrier].get<uint16_t>(OFS_UNIT_KIND), b);
    EXPECT_EQ(objectPool[carrier].get<uint16_t>(OFS_CARRIED_WEIGHT), 40);
    // Without the check for a unit already dying, this call would take a second passenger off the
    // carrier's count.
    destroyObject(a, 1, DEATH_DESTROYED);  // dying already: nothing more
    EXPECT_EQ(objectPool[carrier].get<uint8_t>(OFS_CARRIED_COUNT), 1);
}

TEST_F(Damage, TheLastHitPointSpawnsTheDeathEffectOnce) {
    deathEffects = 0;
    damageHooks.spawnDeathEffect = [](uint16_t) { ++deathEffects; };
    const uint16_t t = unit(T_TANK, 2, 10, 10, 30);
    const uint16_t s = unit(T_TANK, 1, 12, 10);
    // 50 damage against 30 hit points: the rest is cut off at 0, and the death effect comes from
    // this one hit.
    damageObject(t, 50, effect(64, 10, 10, 50, s));
    EXPECT_EQ(+objectPool[t].hp, 0);
    EXPECT_EQ(deathEffects, 1);
}

namespace {
struct Struck {
    uint16_t target, source;
};
// Serves the observer lambda in the same way as the message pointer above: set for the test, null
// outside it.
std::vector<Struck>* struckSeen = nullptr;
}  // namespace

// The observer of hits names the object hit and the object behind the effect
// (not the effect itself), also for the killing hit, and 0 for a hit without
// a source; the dying and the static take no hit it would see.
TEST_F(Damage, TheHitObserverSeesTheTargetAndTheSourceOfEveryHit) {
    std::vector<Struck> seen;
    struckSeen = &seen;
    damageHooks.struck = [](uint16_t target, uint16_t source) { struckSeen->push_back({target, source}); };
    const uint16_t t = unit(T_TANK, 2, 10, 10, 30);
    const uint16_t s = unit(T_TANK, 1, 12, 10);
    const uint16_t fx = effect(64, 10, 10, 10, s);
    damageObject(t, 10, fx);
    damageObject(t, 5, 0);
    // The hit points go 30, 20, 15 and then 0, so this is the killing hit. It must still be
    // reported, while the next one finds the unit dying.
    damageObject(t, 50, fx);
    damageObject(t, 50, fx);  // dying: no hit
    ASSERT_EQ(seen.size(), 3u);
    for (const Struck& h : seen) EXPECT_EQ(h.target, t);
    EXPECT_EQ(seen[0].source, s);
    EXPECT_EQ(seen[1].source, 0);
    EXPECT_EQ(seen[2].source, s);
    struckSeen = nullptr;
}

// The hit takes the unit from 100 to 70, below its limit of 80, which marks it as retreated and
// its status as changed.
TEST_F(Damage, AHurtUnitRetreatsOnce) {
    const uint16_t t = unit(T_TANK, 2, 10, 10, 100);
    objectPool[t].order.order = ORDEM_GUARD;
    objectPool[t].retreatHp = 80;
    damageObject(t, 30, 0);
    EXPECT_TRUE(objectPool[t].flags & OBJF_RETREATED);
    EXPECT_TRUE(objectPool[t].flags & OBJF_STATUS_DIRTY);
}


// The comparison is strict: 100 - 20 = 80 equals the limit and the unit stays, 100 - 21 = 79 sends
// it back.
TEST_F(Damage, AUnitRetreatsOnlyBelowItsRetreatHitPoints) {
    struct Case {
        int damage;
        bool retreats;
    };
    int x = 10;
    for (const Case c : {Case{20, false}, Case{21, true}}) {
        const uint16_t t = unit(T_TANK, 2, x, 10, 100);
        x += 2;
        objectPool[t].order.order = ORDEM_GUARD;
        objectPool[t].retreatHp = 80;
        damageObject(t, c.damage, 0);
        ASSERT_EQ(+objectPool[t].hp, 100 - c.damage);
        EXPECT_EQ(bool(objectPool[t].flags & OBJF_RETREATED), c.retreats) << c.damage;
    }
}

}  // namespace
