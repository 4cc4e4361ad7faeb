// Strike states: the population limit of domination, domination
// markers, a failed marker costing nothing, the full-energy rule of the area
// shots, the scoring of candidate cells and the energy steal.
#include "weapons_fixture.h"

#include <vector>

#include "world/combat/ability_handlers.h"
#include "world/combat/effects.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/strike_states.h"
#include "world/life/unit_behaviours.h"

namespace {

// One whole energy point: sp is a fixed-point number with 16 fractional bits, so a cost of 40
// points in a type is 40 * kPoint in an object.
constexpr int32_t kPoint = 65536;

enum : uint16_t { T_DOMINATOR = 3, T_BOMBER = 9, T_FOGGER = 29, T_CRITTER51 = 51, T_STEALER = 27 };

// These tests run the step and arrival functions that carry an order out, where energy is spent
// and effects are created, and check energy, effects and remaining marks. The hook tables are
// globals, so the fixture swaps them for recording or empty ones and puts them back afterwards.
class SpecialOrderStatesTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        savedHooks_ = behaviourHooks;
        savedEffectHooks_ = effectHooks;
        effectHooks.changeOwner = [](uint16_t, int32_t, int32_t) {};  // the marker's own business
        // All behaviour hooks are emptied first and only the text hook is filled, so a test sees
        // which message numbers were shown, in order.
        behaviourHooks = {};
        shown_.clear();
        behaviourHooks.showText = [](int32_t text, int32_t, bool) { shown_.push_back(text); };
        // Every unit type used gets the same sight 6 and range 5, and the tests place their
        // targets within that. Costs are set separately below.
        for (uint16_t id : {T_DOMINATOR, T_BOMBER, T_FOGGER, T_CRITTER51, T_STEALER}) {
            tTypeInfo& t = types_[id];
            t.kind = TYPEKIND_UNIT;
            t.ground = 1;
            t.maxHp = 200;
            t.sight = 6;
            t.range = 5;
            t.weaponMask[0] = 5;
            noAiming(t);
        }
        types_[T_DOMINATOR].abilityCost = 100;
        // Domination is paid from this value, not from abilityCost: a dominator filled to 100
        // points keeps 60 after a success.
        types_[T_DOMINATOR].setU16At(613, 40);  // domination cost
        types_[T_BOMBER].abilityCost = 50;
        for (uint16_t fx : {89, 90, 91, 160, 164, 166}) {
            types_[fx].kind = TYPEKIND_OTHER;
            types_[fx].fxSound = 0xFFFF;
        }
        useResearch();
        // Research 113 is left undone on purpose; the steal test completes it halfway through.
        complete(37);
        complete(40);
    }
    void TearDown() override {
        behaviourHooks = savedHooks_;
        effectHooks = savedEffectHooks_;
        WeaponsFixture::TearDown();
    }
    // Starts with the 100 points of its abilityCost, so a refusal shows as an unchanged 100.
    uint16_t dominator(int x, int y) {
        const uint16_t id = unit(T_DOMINATOR, 0, x, y);
        objectPool[id].sp = 100 * kPoint;
        objectPool[id].state = ST_DOMINATION;
        return id;
    }
    // Writes the order only, without taking a reference on the target.
    void aimAt(uint16_t id, uint16_t target) {
        objectPool[id].order = {ORDEM_DOMINATION, objectPool[target].xCel, objectPool[target].yCel, target, PATH_NONE};
    }
    void population(uint16_t side0Units) { table_->state(0)->stats[2].words[6] = side0Units; }  // total alive

    // Static because the hook's lambda captures nothing and could not reach a member of one test
    // object. It therefore outlives a test and is cleared in SetUp.
    static inline std::vector<int32_t> shown_;
    tBehaviourHooks savedHooks_;
    tEffectHooks savedEffectHooks_;
};

TEST_F(SpecialOrderStatesTest, DominationProceedsAt149AndIsRefusedAt150WithText441) {
    for (uint16_t count : {149, 150}) {
        shown_.clear();
        population(count);
        const uint16_t d = dominator(10, 10);
        const uint16_t victim = unit(T_GUNNER, 1, 12, 10);
        aimAt(d, victim);
        // A single step either marks the victim and pays, or refuses with text 441. Both ways
        // leave the dominator on a guard order. 149 units still allow one more, and 150 is the
        // first refused count.
        dominationStep(d);
        const bool done = count == 149;
        EXPECT_EQ(objectPool[victim].fxAttached != 0, done) << count;
        // The unary plus makes a plain copy of the field, as the check macros take their arguments
        // by reference.
        EXPECT_EQ(+objectPool[d].sp, done ? 60 * kPoint : 100 * kPoint) << count;
        EXPECT_EQ(shown_, done ? std::vector<int32_t>{} : std::vector<int32_t>{441}) << count;
        EXPECT_EQ(objectPool[d].order.order, ORDEM_GUARD) << count;
    }
}

TEST_F(SpecialOrderStatesTest, AMarkedVictimIsRefusedUnlessItIsAHostileDisguisedCritter) {
    const uint16_t d = dominator(20, 20);
    const uint16_t marked = unit(T_GUNNER, 1, 22, 20);
    objectPool[marked].fxAttached = 99;
    aimAt(d, marked);
    dominationStep(d);
    EXPECT_EQ(+objectPool[d].sp, 100 * kPoint);

    const uint16_t critter = unit(T_CRITTER51, 1, 20, 22);
    objectPool[critter].fxAttached = 98;
    // State and order are set up again for the second attempt, since a domination step leaves the
    // unit on guard, as the population test shows.
    objectPool[d].state = ST_DOMINATION;
    aimAt(d, critter);
    dominationStep(d);
    EXPECT_EQ(+objectPool[d].sp, 60 * kPoint);
}

TEST_F(SpecialOrderStatesTest, AMarkerThatCannotBeCreatedCostsNothing) {
    const uint16_t d = dominator(30, 30);
    const uint16_t victim = unit(T_GUNNER, 1, 32, 30);
    aimAt(d, victim);
    // Takes every free effect slot; allocFx answers 0 once none is left. The marker then cannot be
    // created, and the step must neither charge energy nor leave an id in the victim.
    while (lists_->allocFx() != 0) {
    }
    dominationStep(d);
    EXPECT_EQ(+objectPool[d].sp, 100 * kPoint);
    EXPECT_EQ(+objectPool[victim].fxAttached, 0);
}

TEST_F(SpecialOrderStatesTest, IncendiaryFiresOnlyWithACompletelyFullCharge) {
    const uint16_t bomber = unit(T_BOMBER, 0, 10, 30);
    objectPool[bomber].state = ST_INCENDIARY;
    objectPool[bomber].order = {ORDEM_INCENDIARY, 13, 30, 0, PATH_NONE};
    // One fraction short of 50 points: 49 * 65536 + 65535. A comparison of rounded values would
    // let this through. At exactly 50 the shot is fired and the whole charge is spent.
    objectPool[bomber].sp = 49 * kPoint + 0xFFFF;
    incendiaryStep(bomber);
    EXPECT_EQ(countEffects(108), 0);
    objectPool[bomber].sp = 50 * kPoint;
    incendiaryStep(bomber);
    EXPECT_EQ(countEffects(108), 1);
    EXPECT_EQ(+objectPool[bomber].sp, 0);
}

TEST_F(SpecialOrderStatesTest, CandidateCellsScoreByOccupantsAndZeroNextToOwnUnits) {
    const uint16_t bomber = unit(T_BOMBER, 0, 10, 10);
    // Two enemies together at (14, 10) and (14, 11), one alone at (10, 14).
    unit(T_GUNNER, 1, 14, 10);
    unit(T_GUNNER, 1, 14, 11);
    unit(T_GUNNER, 1, 10, 14);
    tOrder o{};
    // Each enemy in the 3 x 3 block around a cell counts 10, so the pair gives 20 and the lone one
    // 10. Column 13 is enough, as its block reaches to column 14.
    const int32_t score = bestIncendiaryCell(bomber, o);
    EXPECT_EQ(score, 20) << "both of the pair in one 3 x 3 block";
    EXPECT_EQ(o.x, 13) << "first cell found of the ties";
    EXPECT_EQ(std::abs(o.y - 10) <= 1 || std::abs(o.y - 11) <= 1, true);

    // Own units just above and below the pair: every block holding it scores 0,
    // so the lone enemy wins.
    unit(T_GUNNER, 0, 14, 9);
    // The own units stand in rows 9 and 12 around the pair in rows 10 and 11. A block covering
    // either enemy has its centre in rows 9 to 12, and its three rows then include 9 or 12, so
    // none of them scores.
    unit(T_GUNNER, 0, 14, 12);
    tOrder again{};
    EXPECT_EQ(bestIncendiaryCell(bomber, again), 10);
}

TEST_F(SpecialOrderStatesTest, FogPrefersTheCandidateClosestToItsTargets) {
    const uint16_t fogger = unit(T_FOGGER, 0, 10, 10);
    unit(T_GUNNER, 1, 14, 10);
    tOrder o{};
    // One target within reach scores 1 here, not 10. Several cells would cover it, and the tie
    // goes to the cell the target stands on.
    EXPECT_EQ(bestFogCell(fogger, o), 1);
    EXPECT_EQ(o.x, 14);
    EXPECT_EQ(o.y, 10);
}

TEST_F(SpecialOrderStatesTest, StealingWithoutResearch113GainsNothing) {
    types_[T_STEALER].abilityCost = 100;
    // The energy gained per step. Without research 113 the step adds nothing; the identical call
    // after completing it adds these 10 points.
    types_[T_STEALER].setU32At(622, 10 * kPoint);
    const uint16_t tower = createBuilding(T_TOWER, 1, 30, 30, false);
    const uint16_t stealer = unit(T_STEALER, 0, 27, 30);
    objectPool[stealer].state = ST_STEAL;
    objectPool[stealer].order = {ORDEM_ENERGY_STEAL, 30, 30, tower, PATH_NONE};
    stealStep(stealer);
    EXPECT_EQ(+objectPool[stealer].sp, 0);
    complete(113);
    stealStep(stealer);
    EXPECT_EQ(+objectPool[stealer].sp, 10 * kPoint);
}

TEST_F(SpecialOrderStatesTest, LeavingTheStealGivesBackTheDrainStepAndEndsOnlyItsOwnBeam) {
    const uint16_t tower = createBuilding(T_TOWER, 1, 30, 30, false);
    const uint16_t stealer = unit(T_STEALER, 0, 27, 30);
    tObject& s = objectPool[stealer];
    s.state = ST_INIT_STEAL;
    s.order = {ORDEM_ENERGY_STEAL, 30, 30, tower, PATH_NONE};
    ++objectPool[tower].refCont;  // the order's reference
    // With the right heading a single arriveSteal call goes straight to ST_STEAL, without turning
    // first.
    setPartHeading(s, 0, 6);       // already facing the building
    arriveSteal(stealer);
    ASSERT_EQ(+s.state, ST_STEAL);
    const uint16_t beam = s.get<uint16_t>(OFS_STEAL_FX);
    ASSERT_TRUE(objectLists->isFx(beam));
    // Arriving puts one drain step on the building and stores the beam's id in the thief. Leaving
    // has to undo both, or the building would stay drained by a thief that has gone.
    EXPECT_EQ(+objectPool[tower].get<uint8_t>(OFS_POWER_STEPS), 1);
    leaveOrder(stealer, tOrder{ORDEM_GUARD, s.xCel, s.yCel, 0, PATH_NONE});
    EXPECT_EQ(+objectPool[tower].get<uint8_t>(OFS_POWER_STEPS), 0) << "the drain step is given back";
    EXPECT_FALSE(objectLists->isFx(beam)) << "the beam ends with the steal";
    EXPECT_EQ(+s.get<uint16_t>(OFS_STEAL_FX), 0);

    // A stale beam id now naming another effect is left alone.
    s.state = ST_INIT_STEAL;
    s.order = {ORDEM_ENERGY_STEAL, 30, 30, tower, PATH_NONE};
    // The order is written by hand again, so its reference has to be added by hand again too.
    ++objectPool[tower].refCont;
    arriveSteal(stealer);
    ASSERT_EQ(+s.state, ST_STEAL);
    const uint16_t second = s.get<uint16_t>(OFS_STEAL_FX);
    objectPool[second].tipo = 146;  // as if freed and reused by another effect
    leaveOrder(stealer, tOrder{ORDEM_GUARD, s.xCel, s.yCel, 0, PATH_NONE});
    // A live effect id is not proof enough: the type must still be that of the beam before it is
    // ended. The drain step is given back all the same.
    EXPECT_TRUE(objectLists->isFx(second));
    EXPECT_EQ(+objectPool[tower].get<uint8_t>(OFS_POWER_STEPS), 0);
}

}  // namespace
