// Unit abilities: toggles draining energy, charges refilling at the unit's
// maintenance, the launch charges, the automatic threshold rule, teleport,
// nova, disguise and the teleport-home destination.
#include "weapons_fixture.h"

#include <vector>

#include "test_support.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/effects.h"
#include "world/combat/object_actions_effects.h"
#include "world/life/map_presence.h"
#include "world/movement/route_table.h"
#include "world/life/object_creation.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/economy/fast_work.h"

namespace {

// Calls the ability handlers one at a time on units and buildings set up by hand, so no turn loop
// runs between a call and its check. Most tests write rates, costs and capacities into the type
// record at byte offsets, create the object, set its energy or charge, call the handler and read
// the object back from the pool. Energy and charge are fixed point with 65536 to one point, while
// the costs and some capacities in the type records are whole points. The hooks, the route table
// and the fast-work mask are shared globals, so tests that change them put them back or set them
// afresh.
constexpr int32_t kHandlerPoint = 65536;

enum : uint16_t { T_PLANE = 8, T_SPY = 26, T_DISGUISED = 51, T_NOVA = 27, T_PORTER = 32, T_SILO = 36 };

// Puts a plain set of unit types, one building type and a few effect types on top of the weapons
// fixture, and records the text numbers that handlers show to the player.
class AbilityHandlersTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        // The hooks outlive a test, so they are saved before being emptied. TearDown puts them
        // back; otherwise the recording lambda would stay installed for whatever runs next.
        savedHooks_ = behaviourHooks;
        behaviourHooks = {};
        shown_.clear();
        behaviourHooks.showText = [](int32_t text, int32_t, bool) { shown_.push_back(text); };
        for (uint16_t id : {T_PLANE, T_SPY, T_DISGUISED, T_NOVA, T_PORTER}) {
            tTypeInfo& t = types_[id];
            t.kind = TYPEKIND_UNIT;
            t.ground = 1;
            t.maxHp = 200;
            t.sight = 6;
            t.abilityCost = 0xFFFF;
            noAiming(t);
        }
        types_[T_SILO].kind = TYPEKIND_BUILDING;
        types_[T_SILO].maxHp = 500;
        // The disguise test depends on these sprite offsets: changing type must shift the pixel
        // position by the difference of the two origins, here 4 - 10 = -6 across and -6 down.
        types_[T_SPY].originX = 10;
        types_[T_DISGUISED].originX = 4;
        types_[T_DISGUISED].originY = -6;
        // Type 144 is the flash counted after a teleport, 190 to 192 are the shards counted after
        // a nova.
        for (uint16_t fx : {144, 190, 191, 192}) {
            types_[fx].kind = TYPEKIND_OTHER;
            types_[fx].fxSound = 0xFFFF;
        }
        useResearch();
    }
    void TearDown() override {
        behaviourHooks = savedHooks_;
        WeaponsFixture::TearDown();
    }
    static uint8_t on(uint16_t id) { return objectPool[id].get<uint8_t>(OFS_ABILITY_ON); }

    // Static because the showText lambda captures nothing and so cannot reach a fixture instance.
    // It therefore keeps its contents from one test to the next, and SetUp has to clear it.
    static inline std::vector<int32_t> shown_;
    tBehaviourHooks savedHooks_;
};

// Each drain takes its rate from the type record, 3 points here, and subtracts it once per call.
// When less than a full drain is left, the energy goes to 0 rather than below it and the ability
// switches off in the same call: 3 points less one unit of fraction already counts as running dry.
TEST_F(AbilityHandlersTest, DrainsSpendEnergyAndSwitchOffTheSameTurnWhenItRunsOut) {
    types_[T_GUNNER].setU32At(614, 3 * kHandlerPoint);    // nitro
    types_[T_ROCKET].setU32At(614, 3 * kHandlerPoint);    // fast repeat
    types_[T_STEALTH].setU32At(613, 3 * kHandlerPoint);   // stealth
    types_[T_STEALTH].setU8At(617, 9);             // its cool-down
    struct Case {
        const char* name;
        uint16_t type;
        void (*drain)(uint16_t);
        bool moving;
        int32_t sp;
        int32_t spAfter;
        uint8_t onAfter;
    };
    const Case cases[] = {
        {"nitro while moving", T_GUNNER, drainNitro, true, 10 * kHandlerPoint, 7 * kHandlerPoint, 1},
        {"nitro standing still costs nothing", T_GUNNER, drainNitro, false, 10 * kHandlerPoint, 10 * kHandlerPoint, 1},
        {"nitro runs dry", T_GUNNER, drainNitro, true, 2 * kHandlerPoint, 0, 0},
        {"fast repeat", T_ROCKET, drainFastRepeat, false, 10 * kHandlerPoint, 7 * kHandlerPoint, 1},
        {"fast repeat runs dry", T_ROCKET, drainFastRepeat, false, 3 * kHandlerPoint - 1, 0, 0},
        {"stealth runs dry", T_STEALTH, drainStealth, false, kHandlerPoint, 0, 0},
    };
    for (const Case& c : cases) {
        const uint16_t id = unit(c.type, 0, 10, 10);
        objectPool[id].set<uint8_t>(OFS_ABILITY_ON, 1);
        // Nitro is paid for only in the moving state; the second row keeps all its 10 points
        // though the ability stays on.
        objectPool[id].stMoveGuard = c.moving ? ST_MOVE : ST_GUARD_WAITING;
        objectPool[id].sp = c.sp;
        c.drain(id);
        EXPECT_EQ(+objectPool[id].sp, c.spAfter) << c.name;
        EXPECT_EQ(on(id), c.onAfter) << c.name;
        // Holds for the dry rows too, where the toggle itself is already 0: the copy is taken
        // before the drain can switch the ability off.
        EXPECT_EQ(objectPool[id].abilityBytes[1], 1) << c.name << ": the panel saw the toggle before the drain";
        if (c.type == T_STEALTH) {
            EXPECT_EQ(+objectPool[id].reload[1], 9) << "the weapons cool down after stealth";
        }
        // The next case spawns on the same cell, so the cell's occupant entry is cleared by hand
        // along with the unit.
        lists_->freeUnit(id);
        cellGrid->setObjTer(10, 10, 0);
    }
}

// The amplifier pays its drain first; what is left below one more drain is
// dropped and the amplifier switches off.
TEST_F(AbilityHandlersTest, TheAmplifierPaysItsDrainAndSwitchesOffWhenLessThanADrainIsLeft) {
    types_[T_SHIELDER].setU32At(617, 4 * kHandlerPoint);  // drain per turn
    struct Case { int32_t charge, after; uint8_t on; };
    // With a drain of 4: 12 leaves 8 and 8 leaves 4, which is exactly one more drain, so both stay
    // on. 6 leaves 2, too little for another turn, and the rest is dropped; 3 cannot pay even once
    // and ends at 0, not below. Naming Case in the first entry is enough to give the list its
    // element type.
    for (const Case c : {Case{12 * kHandlerPoint, 8 * kHandlerPoint, 1}, {8 * kHandlerPoint, 4 * kHandlerPoint, 1}, {6 * kHandlerPoint, 0, 0},
                         {3 * kHandlerPoint, 0, 0}}) {
        const uint16_t id = unit(T_SHIELDER, 0, 10, 10);
        objectPool[id].set<uint8_t>(OFS_ABILITY_ON, 1);
        // The amplifier lives on a charge field of its own, not on the unit's energy, so sp plays
        // no part here.
        objectPool[id].set<int32_t>(OFS_AMPLIFY_CHARGE, c.charge);
        upkeepAmplify(id);
        EXPECT_EQ(objectPool[id].get<int32_t>(OFS_AMPLIFY_CHARGE), c.after) << c.charge / kHandlerPoint;
        EXPECT_EQ(on(id), c.on) << c.charge / kHandlerPoint;
        lists_->freeUnit(id);
        cellGrid->setObjTer(10, 10, 0);
    }
}

// The volley takes its targets in id order after the last one, also when
// that one has meanwhile gone: its id only marks the place in the order.
TEST_F(AbilityHandlersTest, TheVolleyGoesOnAfterItsLastTargetEvenWhenThatOneIsGone) {
    tTypeInfo& v = types_[28];
    v.kind = TYPEKIND_UNIT;
    v.ground = 1;
    v.maxHp = 200;
    v.sight = 6;
    noAiming(v);
    v.weaponMask[1] = 5;
    v.weaponFx[1] = 66;
    researchTree->setResearchState(114, RSTATE_ALLOW, 0);
    researchTree->setResearchState(114, RSTATE_COMPLETE, 0);  // the volley
    const uint16_t gun = unit(28, 0, 10, 10);
    const uint16_t first = unit(T_TARGET, 1, 12, 10);
    const uint16_t gone = unit(T_TARGET, 1, 13, 10);
    const uint16_t third = unit(T_TARGET, 1, 14, 10);
    lista->addGuard(gun, 6, 0);
    // The guard list is filled by hand and leaves out the middle unit, so the volley can choose
    // only between the first and the third target.
    for (uint16_t t : {first, third}) lista->listInsert(lista->listaGuard[gun], t);
    ASSERT_NE(lista->isGuard(gun), 0);
    // Freed only after the third target exists, so that the third cannot be given this id. The
    // test needs the three ids in rising order with a gap in the middle.
    lists_->freeUnit(gone);
    cellGrid->setObjTer(13, 10, 0);
    objectPool[gun].set<uint16_t>(OFS_VOLLEY_TARGET, gone);
    autoVolley(gun);
    // Starting again from the head of the list would pick the first target; looking for the
    // vanished id in the list would not find it. Only a comparison by id order leads to the third.
    EXPECT_EQ(objectPool[gun].get<uint16_t>(OFS_VOLLEY_TARGET), third);
}

TEST_F(AbilityHandlersTest, AnOrderedFastRepeatSwitchesOnTheByteThatItsDrainSpends) {
    types_[T_ROCKET].setU32At(614, 3 * kHandlerPoint);
    const uint16_t id = unit(T_ROCKET, 0, 10, 10);
    objectPool[id].sp = 10 * kHandlerPoint;
    tOrder order{ORDEM_FAST_REPEAT, 0, 0, 0, PATH_NONE};
    // Goes through the order instead of writing the toggle byte directly as the drain test does,
    // so order and upkeep are checked to agree on the same byte.
    startOrder(id, order);
    EXPECT_EQ(on(id), 1) << "the order switches the ability on";
    drainFastRepeat(id);
    EXPECT_EQ(+objectPool[id].sp, 7 * kHandlerPoint) << "and the upkeep pays for it";
}

TEST_F(AbilityHandlersTest, ChargesRefillByRateTimesMaintenanceUpToTheirCapacity) {
    // The odd unit shows the rounding and the order of the arithmetic: 655361 * 50 / 100 gives
    // 327680, exactly 5 points. Dividing first would give 6553 * 50 = 327650 and fall short.
    types_[T_PLANE].setU32At(618, 10 * kHandlerPoint + 1);
    const uint16_t plane = unit(T_PLANE, 0, 10, 10);
    objectPool[plane].set<uint8_t>(OFS_MAINT, 50);
    chargeAirstrike(plane);
    EXPECT_EQ(objectPool[plane].get<int32_t>(OFS_STRIKE_CHARGE), 5 * kHandlerPoint);  // half, truncated
    // Another 5 points would make 103, so this call has to stop at the capacity of 100.
    objectPool[plane].set<int32_t>(OFS_STRIKE_CHARGE, 98 * kHandlerPoint);
    chargeAirstrike(plane);
    EXPECT_EQ(objectPool[plane].get<int32_t>(OFS_STRIKE_CHARGE), 100 * kHandlerPoint);
    objectPool[plane].set<int32_t>(OFS_STRIKE_CHARGE, 0);
    // A frozen unit gains nothing, whatever its rate and maintenance.
    objectPool[plane].freeze = 2;
    chargeAirstrike(plane);
    EXPECT_EQ(objectPool[plane].get<int32_t>(OFS_STRIKE_CHARGE), 0);
    objectPool[plane].freeze = 0;
    fastWorkPlayers = 1;  // the owner's fast switch: 16 times the rate
    // At full maintenance the plain rate adds only about 10 points; sixteen times that passes 100
    // in a single call, so a full charge proves the switch was applied.
    objectPool[plane].set<uint8_t>(OFS_MAINT, 100);
    chargeAirstrike(plane);
    EXPECT_EQ(objectPool[plane].get<int32_t>(OFS_STRIKE_CHARGE), 100 * kHandlerPoint);

    // Type 6's armour charge is empty without research 42.
    types_[T_ARMOUR].setU16At(613, 40);
    // The rate is fixed point while the capacity at 613 is in whole points. At 50 points a turn
    // against room for 40, one call fills the charge and is cut off there.
    types_[T_ARMOUR].setU32At(615, 50 * kHandlerPoint);
    const uint16_t armour = unit(T_ARMOUR, 0, 12, 10);
    fastWorkPlayers = 0;
    chargeArmour(armour);
    EXPECT_EQ(objectPool[armour].get<int32_t>(OFS_ARMOUR_CHARGE), 0);
    // Nothing else changes between the two calls, so the research alone opens the capacity.
    complete(42);
    chargeArmour(armour);
    EXPECT_EQ(objectPool[armour].get<int32_t>(OFS_ARMOUR_CHARGE), 40 * kHandlerPoint);
}

// Follows the link between launcher and missile: the launch order stores the missile's id in the
// launcher, a stored id blocks charging, and the missile clears it when it starts to fall, not
// when it is finally removed.
TEST_F(AbilityHandlersTest, TheLauncherRechargesOnlyOnceItsMissileHasFallen) {
    types_[T_REFINERY].abilityValue = 30 * kHandlerPoint;
    // Matches the two effect turns run below, after which the missile must have left its waiting
    // state.
    types_[T_REFINERY].missileTime = 2;
    types_[110].kind = TYPEKIND_OTHER;
    types_[110].fxSound = 0xFFFF;
    const uint16_t launcher = createBuilding(T_REFINERY, 0, 20, 20, false);
    ASSERT_NE(launcher, 0);
    objectPool[launcher].set<int32_t>(OFS_MISSILE_CHARGE, 100 * kHandlerPoint);
    tOrder order{ORDEM_ICBM, 40, 40, 0, PATH_NONE};
    startOrder(launcher, order);
    const uint16_t missile = objectPool[launcher].get<uint16_t>(OFS_LAUNCHED_MISSILE);
    ASSERT_NE(missile, 0) << "the launcher records its missile";
    EXPECT_EQ(+objectPool[missile].tipo, 110);
    chargeMissile(launcher);
    // Zero shows two things at once: the launch spent the whole 100 points, and this call added
    // none of its 30.
    EXPECT_EQ(objectPool[launcher].get<int32_t>(OFS_MISSILE_CHARGE), 0) << "no charge while it flies";
    effectTurnAction(missile);
    effectTurnAction(missile);
    ASSERT_NE(objectPool[missile].state, FXST_MISSILE_WAIT) << "the missile falls";
    EXPECT_EQ(objectPool[launcher].get<uint16_t>(OFS_LAUNCHED_MISSILE), 0);
    chargeMissile(launcher);
    EXPECT_EQ(objectPool[launcher].get<int32_t>(OFS_MISSILE_CHARGE), 30 * kHandlerPoint);
}

// At 30 points a turn the charge runs 30, 60, 90 and then 100 instead of 120. The fifth call finds
// it full and must not show the text again.
TEST_F(AbilityHandlersTest, TheMissileChargeStopsAtExactlyOneHundredAndTellsTheLocalOwnerOnce) {
    types_[T_REFINERY].abilityValue = 30 * kHandlerPoint;
    const uint16_t launcher = createBuilding(T_REFINERY, 0, 20, 20, false);
    ASSERT_NE(launcher, 0);
    for (int turn = 0; turn < 5; ++turn) chargeMissile(launcher);
    EXPECT_EQ(objectPool[launcher].get<int32_t>(OFS_MISSILE_CHARGE), 100 * kHandlerPoint);
    EXPECT_EQ(shown_, std::vector<int32_t>{454});

    // While its missile flies the launcher charges nothing; once it ends it does.
    {
        testsupport::AllowEmptyHook news("creation.aiEvent");
        objectPool[launcher].set<int32_t>(OFS_MISSILE_CHARGE, 0);
        // Launched directly instead of by order. The charge was set to 0 first, so any gain seen
        // below comes from chargeMissile.
        const uint16_t missile = launchIcbm(launcher, 40, 40, 0);
        ASSERT_NE(missile, 0);
        chargeMissile(launcher);
        EXPECT_EQ(objectPool[launcher].get<int32_t>(OFS_MISSILE_CHARGE), 0);
        // Removing the missile outright must release the launcher just as its fall does; otherwise
        // the launcher would stay blocked by an id that no longer stands for its missile.
        removeEffect(missile);
        chargeMissile(launcher);
        EXPECT_EQ(objectPool[launcher].get<int32_t>(OFS_MISSILE_CHARGE), 30 * kHandlerPoint);
        battleMissiles() = {};
    }

    types_[T_SILO].abilityValue = 60 * kHandlerPoint;
    types_[T_SILO].missileArea = 1;           // first charge: 100 points
    // The second charge has its own rate but a capacity of 0, and the capacity wins: it stays
    // empty however often it is charged. The first one runs 60, then 100 instead of 120, and stays
    // there.
    types_[T_SILO].setU32At(897, 60 * kHandlerPoint);
    types_[T_SILO].abilityValue902 = 0;       // second charge: none
    const uint16_t silo = createBuilding(T_SILO, 1, 30, 30, false);
    ASSERT_NE(silo, 0);
    for (int turn = 0; turn < 3; ++turn) {
        chargeSilo(silo);
        chargeSilo2(silo);
    }
    // A silo keeps its first charge in the clone charge field.
    EXPECT_EQ(objectPool[silo].get<int32_t>(OFS_CLONE_CHARGE), 100 * kHandlerPoint);
    EXPECT_EQ(objectPool[silo].get<int32_t>(OFS_SILO_CHARGE2), 0);
    EXPECT_EQ(shown_.size(), 1u) << "another player's silo says nothing here";
}

// The refinery research readies the missile of a type-12 building at work at
// once; only its local owner is told, and its cell pinged.
TEST_F(AbilityHandlersTest, TheRefineryResearchFillsTheChargeOfAWorkingLauncherAtOnce) {
    // Static so that the lambda, which captures nothing, can use it; hence also the clear before
    // use.
    static std::vector<int> pinged;
    pinged.clear();
    // Packs the cell into one number, column times 256 plus row, so (20, 20) is recorded as 5140
    // and cannot be mixed up with another cell.
    behaviourHooks.ping = [](int x, int y) { pinged.push_back(x * 256 + y); };
    const uint16_t working = createBuilding(T_REFINERY, 0, 20, 20, false);
    const uint16_t idle = createBuilding(T_REFINERY, 0, 30, 20, false);
    const uint16_t foreign = createBuilding(T_REFINERY, 1, 40, 20, false);
    ASSERT_NE(working, 0);
    ASSERT_NE(idle, 0);
    ASSERT_NE(foreign, 0);
    for (uint16_t id : {working, idle, foreign}) {
        // The own and the foreign launcher are both at work and differ only in owner, which
        // separates filling the charge from announcing it. The idle one must keep its 10 points.
        objectPool[id].state = id == idle ? ST_NONE : ST_REFINING;
        objectPool[id].set<int32_t>(OFS_MISSILE_CHARGE, 10 * kHandlerPoint);
        fillMissileCharge(id);
    }
    EXPECT_EQ(objectPool[working].get<int32_t>(OFS_MISSILE_CHARGE), 100 * kHandlerPoint);
    EXPECT_EQ(objectPool[foreign].get<int32_t>(OFS_MISSILE_CHARGE), 100 * kHandlerPoint);
    EXPECT_EQ(objectPool[idle].get<int32_t>(OFS_MISSILE_CHARGE), 10 * kHandlerPoint) << "only a building at work";
    EXPECT_EQ(shown_, std::vector<int32_t>{454});
    EXPECT_EQ(pinged, std::vector<int>{20 * 256 + 20});
}

// Two ways to fire: strictly more targets than the threshold, or at least one target while the hit
// points are strictly below an eighth of the maximum. With 200 that limit is 25, so 24 fires and
// 25 does not. Without a target even 1 hit point is not enough.
TEST(ThresholdRule, MoreTargetsThanTheThresholdOrAnyTargetWhenBadlyHurt) {
    struct Case {
        int32_t targets, threshold, hp, maxHp;
        bool fires;
    };
    const Case cases[] = {
        {2, 2, 200, 200, false}, {3, 2, 200, 200, true}, {1, 2, 24, 200, true},
        {1, 2, 25, 200, false},  {0, 2, 1, 200, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thresholdRule(c.targets, c.threshold, c.hp, c.maxHp), c.fires)
            << c.targets << " targets, threshold " << c.threshold << ", hp " << c.hp;
}

TEST_F(AbilityHandlersTest, AutomaticQuadDamageNeedsAFullChargeAndTheThreshold) {
    constexpr uint16_t kQuad = 28;
    // Copies the whole record, so the cost and the threshold have to be set after it or they would
    // be overwritten.
    types_[kQuad] = types_[T_GUNNER];
    types_[kQuad].abilityCost = 50;
    types_[kQuad].setU8At(617, 1);  // threshold
    complete(115);
    unit(T_TARGET, 1, 22, 20);
    const uint16_t quad = unit(kQuad, 0, 20, 20);
    guard(quad);
    objectPool[quad].sp = 49 * kHandlerPoint;
    autoQuadDamage(quad);
    EXPECT_EQ(on(quad), 0) << "one point short";
    objectPool[quad].sp = 50 * kHandlerPoint;
    autoQuadDamage(quad);
    EXPECT_EQ(on(quad), 0) << "one target is not above the threshold of 1";
    // The single target still fails the count rule, so only the badly-hurt rule can switch the
    // ability on now.
    objectPool[quad].hp = 20;
    autoQuadDamage(quad);
    EXPECT_EQ(on(quad), 1) << "below an eighth of its hit points one target suffices";
    EXPECT_EQ(+objectPool[quad].sp, 50 * kHandlerPoint) << "switching on spends nothing";
}

TEST_F(AbilityHandlersTest, NovaAlwaysCreatesThirtyTwoShardsAndDrawsThirtyTwoTimes) {
    types_[T_NOVA].setU16At(617, 20);
    const uint16_t nova = unit(T_NOVA, 0, 30, 30);
    objectPool[nova].sp = 19 * kHandlerPoint;
    // The draws are compared as a difference, since setting up the unit may already have used the
    // generator.
    const int32_t before = rnd->draws();
    novaBlast(nova);
    EXPECT_EQ(rnd->draws(), before) << "too little energy: nothing";
    objectPool[nova].sp = 25 * kHandlerPoint;
    novaBlast(nova);
    EXPECT_EQ(rnd->draws(), before + 32);
    EXPECT_EQ(countEffects(190) + countEffects(191) + countEffects(192), 32);
    EXPECT_EQ(+objectPool[nova].sp, 5 * kHandlerPoint);

    // With the pool nearly full some shards cannot be made; the draws and the
    // energy are the same.
    std::vector<uint16_t> filler;
    while (lists_->effects() + lists_->units() < kObjectPoolSize - 6) filler.push_back(lists_->allocFx());
    // At most six pool slots are free now, far fewer than 32 shards. The energy is exactly the
    // cost of 20, which must be enough and leave 0.
    objectPool[nova].sp = 20 * kHandlerPoint;
    const int32_t drawsBefore = rnd->draws();
    novaBlast(nova);
    EXPECT_EQ(rnd->draws(), drawsBefore + 32);
    EXPECT_EQ(+objectPool[nova].sp, 0);
}

// Each change takes off the old type's sprite origin and adds the new one's, so going there and
// back must end on the very same pixel.
TEST_F(AbilityHandlersTest, ADisguiseRoundTripKeepsTheSpriteInPlace) {
    const uint16_t spy = unit(T_SPY, 0, 30, 30);
    const int16_t x = objectPool[spy].xPix, y = objectPool[spy].yPix;
    // Cleared first, so that the value found later can only have been written by the disguise.
    objectPool[spy].set<uint8_t>(OFS_CRITTER_MARK, 0);
    setCamouflage(spy, true);
    EXPECT_EQ(+objectPool[spy].tipo, +T_DISGUISED);
    EXPECT_TRUE(objectPool[spy].infoConsistent());
    EXPECT_EQ(+objectPool[spy].xPix, x - 10 + 4);
    EXPECT_EQ(+objectPool[spy].yPix, y - 6);
    EXPECT_EQ(on(spy), 1);
    EXPECT_EQ(objectPool[spy].get<uint8_t>(OFS_CRITTER_MARK), 8);
    // A repeated call must return early; applying the origin shift a second time would make the
    // sprite creep.
    setCamouflage(spy, true);  // already on: nothing
    EXPECT_EQ(+objectPool[spy].xPix, x - 6);
    setCamouflage(spy, false);
    EXPECT_EQ(+objectPool[spy].tipo, +T_SPY);
    EXPECT_EQ(+objectPool[spy].xPix, x);
    EXPECT_EQ(+objectPool[spy].yPix, y);
    EXPECT_EQ(on(spy), 0);

    // An enemy in sight prevents the disguise.
    unit(T_GUNNER, 1, 32, 30);
    types_[T_SPY].weaponMask[0] = 5;
    setCamouflage(spy, true);
    EXPECT_EQ(+objectPool[spy].tipo, +T_SPY);
}

// The cost of 30 is in whole points and the unit has 29. A refused teleport must also replace the
// order, leave the energy alone and keep the unit on its cell.
TEST_F(AbilityHandlersTest, TeleportWithoutEnoughEnergyTurnsIntoAGuardOrderAndMovesNothing) {
    types_[T_PORTER].setU32At(616, 30);
    const uint16_t porter = unit(T_PORTER, 0, 10, 10);
    objectPool[porter].sp = 29 * kHandlerPoint;
    teleportTo(porter, 40, 40);
    EXPECT_EQ(objectPool[porter].xCel, 10);
    EXPECT_EQ(objectPool[porter].order.order, ORDEM_GUARD);
    EXPECT_EQ(+objectPool[porter].sp, 29 * kHandlerPoint);
}

TEST_F(AbilityHandlersTest, TeleportPaysMovesTheUnitAndHoldsItUntargetable) {
    types_[T_PORTER].setU32At(616, 30);
    types_[T_PORTER].setU8At(620, 4);
    const uint16_t porter = unit(T_PORTER, 0, 10, 10);
    objectPool[porter].sp = 35 * kHandlerPoint;
    // Column and row differ on purpose in the check below: swapped coordinates would show. The
    // cost leaves 35 - 30 = 5 points, and byte 620 of the type becomes the state timer.
    teleportTo(porter, 40, 41);
    const tObject& o = objectPool[porter];
    EXPECT_EQ(o.xCel, 40);
    EXPECT_EQ(o.yCel, 41);
    // Both cells matter: an entry left behind would keep the old cell occupied by a unit that now
    // stands elsewhere.
    EXPECT_EQ(cellGrid->objTer(10, 10), 0);
    EXPECT_EQ(cellGrid->objTer(40, 41), porter);
    EXPECT_EQ(+o.sp, 5 * kHandlerPoint);
    EXPECT_EQ(o.state, ST_TELEPORT);
    EXPECT_EQ(o.order.order, ORDEM_TELEPORT);
    EXPECT_EQ(o.stateTimer, 4);
    EXPECT_EQ(o.flags & OBJF_UNTARGETABLE, OBJF_UNTARGETABLE);
    EXPECT_EQ(o.flags & OBJF_COMMANDABLE, 0u);
    EXPECT_EQ(countEffects(144), 2) << "a flash where it left and where it arrived";
}

// A passenger's flag is named by the passenger's flag word; leaving it aboard
// would carry the flag across the map in one turn.
TEST_F(AbilityHandlersTest, TeleportDropsAFlagThatAPassengerCarriesWhereTheTransportStood) {
    const tEffectHooks savedEffects = effectHooks;
    // Dropping the flag places it through this hook, so the real function is connected for this
    // test and the saved hooks return at its end.
    effectHooks.putOnMap = [](uint16_t id, int x, int y) { putOnMap(id, x, y); };
    types_[T_PORTER].setU32At(616, 30);
    for (uint16_t t : {uint16_t(1), uint16_t(62)}) {
        types_[t].kind = t == 1 ? TYPEKIND_UNIT : TYPEKIND_OTHER;
        types_[t].ground = 1;
        types_[t].maxHp = 100;
    }
    types_[186].kind = TYPEKIND_OTHER;
    types_[186].fxSound = 0xFFFF;
    const uint16_t porter = unit(T_PORTER, 1, 10, 10);
    objectPool[porter].sp = 35 * kHandlerPoint;
    const uint16_t rider = unit(1, 1, 12, 10);
    const uint16_t flag = unit(62, 0, 14, 10);
    removeFromMap(flag, false);
    tFxSpawn s;
    // The marker effect ties the two together: src is the flag being carried, target the unit that
    // carries it. Creating it writes the marker's id into the rider.
    s.type = 186;
    s.src = flag;
    s.target = rider;
    s.player = 0;
    const uint16_t marker = createFx(s);
    ASSERT_NE(marker, 0);
    ASSERT_EQ(objectPool[rider].get<uint16_t>(OFS_FLAG_CARRIED), marker);
    removeFromMap(rider, true);
    // For a transport the words from this offset hold the ids of its passengers. The count has to
    // agree, as it tells how many of them are valid.
    objectPool[porter].set<uint16_t>(OFS_UNIT_KIND, rider);
    objectPool[porter].set<uint8_t>(OFS_CARRIED_COUNT, 1);
    teleportTo(porter, 40, 41);
    EXPECT_EQ(objectPool[porter].xCel, 40);
    EXPECT_EQ(objectPool[flag].flags & OBJF_OFF_MAP, 0u) << "the flag is back on the map";
    // The tolerance covers columns 10 to 14, so it takes in both the transport's old cell and the
    // rider's; the destination at column 40 is far outside.
    EXPECT_LE(std::abs(objectPool[flag].xCel - 12), 2) << "near where its carrier was, not at the destination";
    EXPECT_EQ(objectPool[rider].get<uint16_t>(OFS_FLAG_CARRIED), 0);
    EXPECT_EQ(countEffects(186), 0);
    effectHooks = savedEffects;
}

// The home route byte holds the route number in its low four bits, the version above them, and bit
// 7 for the first waypoint instead of the last. 0x82 is thus route 2, version 0, first point; 0x12
// asks for version 1 and is refused. 255 means the home cell and must be recognised before the
// split, since its low bits would read as route 15.
TEST_F(AbilityHandlersTest, TeleportHomeGoesToTheRouteEndOnlyForAValidCurrentRoute) {
    types_[T_PORTER].setU32At(616, 5);
    routeTable.clear();
    routeTable.addPoint(0, 2, 30, 31);
    routeTable.addPoint(0, 2, 50, 51);  // route 2, version 0
    struct Case {
        const char* name;
        uint8_t homeRoute;
        int x, y;  // where it ends; (10, 10) stays
    };
    const Case cases[] = {
        {"home cell", 255, 20, 21},
        {"last waypoint", 0x02, 50, 51},
        {"first waypoint with bit 7", 0x82, 30, 31},
        {"an old version of the route", 0x12, 10, 10},
        {"an empty route", 0x01, 10, 10},
        {"route 12 counts as no route", 0x0C, 10, 10},
        {"route 15 counts as no route", 0x0F, 10, 10},
    };
    for (const Case& c : cases) {
        const uint16_t porter = unit(T_PORTER, 0, 10, 10);
        tObject& o = objectPool[porter];
        // The unit is given a retreat order and the hit flag before each call, so the rows differ
        // only in their route byte.
        o.order.order = ORDEM_RETREAT;
        o.flags |= OBJF_HIT;
        o.sp = 10 * kHandlerPoint;
        o.xHome = 20;
        o.yHome = 21;
        o.homeRoute = c.homeRoute;
        autoTeleportHome(porter);
        EXPECT_EQ(o.xCel, c.x) << c.name;
        EXPECT_EQ(o.yCel, c.y) << c.name;
        // No destination in the table lies in column 10, so that column marks the rows where the
        // unit stays and must keep its energy.
        EXPECT_EQ(+o.sp, c.x == 10 ? 10 * kHandlerPoint : 5 * kHandlerPoint) << c.name;
        // Takes the unit off its cell before freeing it, so that the next row finds both the start
        // and the destination empty.
        removeFromMap(porter, false);
        lists_->freeUnit(porter);
    }
    routeTable.clear();
}

}  // namespace
