// Ability energy: the refill table, its research gate, the automatic shield at
// its threshold, the upkeep of a held shield and the paid self-repair.
#include "weapons_fixture.h"

namespace {

// One whole energy point as sp stores it, with 16 fraction bits. abilityCost is in whole points,
// so a cost of 100 caps sp at 100 * kPoint.
constexpr int32_t kPoint = 65536;

TEST_F(WeaponsFixture, EnergyRefillsByRateUpToTheCapacity) {
    useResearch({{137, 3 * kPoint}});
    types_[T_ARMOUR].abilityCost = 100;  // no research gate
    types_[T_ARMOUR].energyPerTurn = 10 * kPoint;
    types_[T_GUNNER].abilityCost = 100;  // gated by research 30
    types_[T_GUNNER].energyPerTurn = 10 * kPoint;
    types_[T_SHIELDER].abilityCost = 100;
    types_[T_SHIELDER].energyPerTurn = 10 * kPoint;
    struct Case {
        const char* name;
        uint16_t type;
        int maint;
        int32_t sp;
        int research;  // completed for player 0, 0 none
        uint8_t fastPlayers;
        int32_t expected;
    };
    // Maintenance scales the gain as a percentage: 10 points at 50 give 5. The sum is cut at the
    // cost, so 95 + 10 ends at 100. fastPlayers is a bit mask, 1 meaning player 0 and 2 player 1.
    // In the last row the 3 points come from the value given to research 137 and not from the
    // type's own 10.
    const Case cases[] = {
        {"full maintenance", T_ARMOUR, 100, 0, 0, 0, 10 * kPoint},
        {"half maintenance", T_ARMOUR, 50, 0, 0, 0, 5 * kPoint},
        {"capped at the cost", T_ARMOUR, 100, 95 * kPoint, 0, 0, 100 * kPoint},
        {"already full", T_ARMOUR, 100, 100 * kPoint, 0, 0, 100 * kPoint},
        {"research missing", T_GUNNER, 100, 0, 0, 0, 0},
        {"research done", T_GUNNER, 100, 0, 30, 0, 10 * kPoint},
        {"fast work of the owner", T_ARMOUR, 100, 0, 0, 1, 100 * kPoint},
        {"fast work of another player", T_ARMOUR, 100, 0, 0, 2, 10 * kPoint},
        {"shield gain from research 137", T_SHIELDER, 100, 0, 136, 0, 3 * kPoint},
    };
    for (const Case& c : cases) {
        if (c.research) complete(c.research);
        fastWorkPlayers = c.fastPlayers;
        const uint16_t id = unit(c.type, 0, 10, 10);
        objectPool[id].set<uint8_t>(OFS_MAINT, uint8_t(c.maint));
        objectPool[id].sp = c.sp;
        // A row has room for one research, so the shield row names 136 and the one that sets its
        // gain is completed here.
        if (c.research == 136) complete(137);
        abilityTurn(id);
        // The unary plus passes a copy of the value, as the macro would otherwise bind a reference
        // to the field itself.
        EXPECT_EQ(+objectPool[id].sp, c.expected) << c.name;
        // The status is marked dirty only when the energy changed; the unit that was already full
        // and the one lacking its research stay unmarked.
        EXPECT_EQ((objectPool[id].flags & OBJF_STATUS_DIRTY) != 0, c.sp != c.expected) << c.name;
        lists_->freeUnit(id);
        // Completed research would otherwise open the gate for the rows that follow.
        tree_->resetForBattle(1, 3, nullptr);
    }
}

TEST_F(WeaponsFixture, BuildingsGainTheFullAmountAndFrozenOnesNothing) {
    types_[T_TOWER].abilityCost = 50;
    types_[T_TOWER].energyPerTurn = 7 * kPoint;
    const uint16_t tower = createBuilding(T_TOWER, 0, 20, 20, false);
    ASSERT_NE(tower, 0);
    objectPool[tower].set<uint8_t>(OFS_MAINT, 10);  // read for units only
    abilityTurn(tower);
    EXPECT_EQ(+objectPool[tower].sp, 7 * kPoint);
    // The energy staying at 7 points shows that a frozen object skips the refill altogether.
    objectPool[tower].freeze = 3;
    abilityTurn(tower);
    EXPECT_EQ(+objectPool[tower].sp, 7 * kPoint);
}

TEST_F(WeaponsFixture, CapacityFollowsTheGatingResearch) {
    useResearch();
    types_[T_TARGET].abilityCost = 80;  // type 3: research 37, or 35 without it
    const uint16_t id = unit(T_TARGET, 0, 10, 10);
    // While the gate is closed the capacity reads 0xFFFF, the same answer an ungated type with
    // that cost gives at the end of this test. Either research alone opens it, which is why the
    // tree is reset between the two.
    EXPECT_EQ(abilityCapacity(objectPool[id]), 0xFFFF);
    complete(35);
    EXPECT_EQ(abilityCapacity(objectPool[id]), 80);
    tree_->resetForBattle(1, 3, nullptr);
    complete(37);
    EXPECT_EQ(abilityCapacity(objectPool[id]), 80);
    const uint16_t other = unit(T_ARMOUR, 0, 12, 10);
    types_[T_ARMOUR].abilityCost = 0xFFFF;
    EXPECT_EQ(abilityCapacity(objectPool[other]), 0xFFFF);
}

TEST_F(WeaponsFixture, TheAutomaticShieldRisesAtItsThresholdOnlyAfterAHit) {
    useResearch();
    complete(136);
    types_[T_SHIELDER].abilityCost = 100;
    const uint16_t id = unit(T_SHIELDER, 0, 10, 10);
    tObject& o = objectPool[id];
    o.flags |= OBJF_AUTO_ABILITIES;
    struct Case {
        int32_t whole;
        bool hit;
        bool shield;
    };
    // The first and third rows sit on either side of the threshold, 5 points being too few and 6
    // enough; the second has the energy but no hit.
    const Case cases[] = {{5, true, false}, {6, false, false}, {6, true, true}, {100, true, true}};
    for (const Case& c : cases) {
        o.sp = c.whole * kPoint;
        // One unit serves all rows, so whatever a raised shield leaves behind is wiped first. The
        // clock starts at 9 so that a reset to 0 can be told from a clock left alone.
        o.flags = (o.flags & ~uint32_t(OBJF_HIT | OBJF_AUTO_SWITCHED)) | (c.hit ? uint32_t(OBJF_HIT) : 0u);
        o.hitClock = 9;
        o.holdFx = 0;
        const int32_t effects = lists_->effects();
        autoAbilities(id);
        EXPECT_EQ(lists_->effects() - effects, c.shield ? 1 : 0) << c.whole << " " << c.hit;
        EXPECT_EQ((o.flags & OBJF_AUTO_SWITCHED) != 0, c.shield);
        EXPECT_EQ(o.hitClock, c.shield ? 0 : 9);
        EXPECT_EQ(o.holdFx != 0, c.shield);  // the shield holds on to its unit
    }
}

TEST_F(WeaponsFixture, AnAutomaticShieldLastsItsTurnsAfterTheLastHit) {
    types_[T_SHIELDER].shieldTurns = 3;
    const uint16_t id = unit(T_SHIELDER, 0, 10, 10);
    tObject& o = objectPool[id];
    // A non-zero holdFx is what marks a shield as held, so no real effect has to be created here.
    o.holdFx = 4000;
    o.flags |= OBJF_AUTO_SWITCHED;
    autoShield(id);
    autoShield(id);
    EXPECT_TRUE(o.flags & OBJF_AUTO_SWITCHED);
    // With shieldTurns at 3, the first two calls keep the shield and the third, which brings the
    // clock to 3, switches it off.
    autoShield(id);
    EXPECT_FALSE(o.flags & OBJF_AUTO_SWITCHED);
    EXPECT_EQ(o.hitClock, 3);
}

TEST_F(WeaponsFixture, HoldingAShieldCostsResearchUpkeepEveryTurn) {
    // The upkeep is the value of research 136, here 2 points: 3 falls to 1, and the next charge
    // stops at 0 instead of going negative. Without a held effect nothing is charged and
    // abilityBytes[2] stays 0.
    useResearch({{136, 2 * kPoint}});
    const uint16_t id = unit(T_SHIELDER, 0, 10, 10);
    tObject& o = objectPool[id];
    holdUpkeep(id);
    EXPECT_EQ(o.abilityBytes[2], 0);
    o.holdFx = 4000;
    o.sp = 3 * kPoint;
    holdUpkeep(id);
    EXPECT_EQ(+o.sp, kPoint);
    EXPECT_EQ(o.abilityBytes[2], 1);
    EXPECT_TRUE(o.flags & OBJF_STATUS_DIRTY);
    o.sp = kPoint;
    holdUpkeep(id);
    EXPECT_EQ(+o.sp, 0);
}

// Gives each test a damaged tower of side 1 with self-repair switched on and an economy of its
// own. Player 0 starts without credits, so a test that wants repair must credit them first.
class SelfRepairTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        types_[T_TOWER].side = 1;
        types_[T_TOWER].buildTime = 10;
        types_[T_TOWER].price = 500;
        economy_ = std::make_unique<cEconomy>();
        economy = economy_.get();
        tower_ = createBuilding(T_TOWER, 0, 20, 20, false);
        ASSERT_NE(tower_, 0);
        objectPool[tower_].hp = 100;
        objectPool[tower_].flags |= OBJF_SELF_REPAIR;
    }
    std::unique_ptr<cEconomy> economy_;
    uint16_t tower_ = 0;
};

TEST_F(SelfRepairTest, ADamagedRobotBuildingWithoutCreditsStaysDamaged) {
    selfRepair(tower_);
    EXPECT_EQ(+objectPool[tower_].hp, 100);
    EXPECT_EQ(objectPool[tower_].abilityBytes[2], 1);
}

TEST_F(SelfRepairTest, WithCreditsItGainsHitPointsAndPaysForThem) {
    economy_->credit(0, 1000, CRED_NONE);
    // step = 256 x 500 / 80 = 1600: 6 hit points and a fraction of 64.
    selfRepair(tower_);
    // 1600 is 6 x 256 + 64, so 6 points are added to the 100 and the remaining 64 is kept in the
    // low byte of the build progress for later turns.
    EXPECT_EQ(+objectPool[tower_].hp, 106);
    EXPECT_EQ(objectPool[tower_].get<int32_t>(OFS_BUILD_PROGRESS) & 0xFF, 64);
    // The charge is the rise in the building's worth, hit points times price over full hit points.
    // With both at 500 that is 106 - 100 = 6 credits, leaving 994.
    EXPECT_EQ(economy_->available(0), 1000 - (106 * 500 / 500 - 100));
    // At full hit points the next call ends the repair by clearing the flag and abilityBytes[2].
    objectPool[tower_].hp = 500;
    selfRepair(tower_);
    EXPECT_FALSE(objectPool[tower_].flags & OBJF_SELF_REPAIR);
    EXPECT_EQ(objectPool[tower_].abilityBytes[2], 0);
}

TEST_F(SelfRepairTest, AZeroBuildTimeUnderFastWorkStillRepairs) {
    economy_->credit(0, 100000, CRED_NONE);
    types_[T_TOWER].buildTime = 15;  // 15 >> 4 = 0
    fastWorkPlayers = 1;
    selfRepair(tower_);
    // The expected gain uses a build time of 1 in place of the 0, which would divide by zero: 256
    // x 500 / 8 = 16000, and 16000 / 256 gives 62 whole points.
    EXPECT_EQ(+objectPool[tower_].hp, 100 + 256 * 500 / 8 / 256);
}

}  // namespace

namespace {

TEST_F(WeaponsFixture, AnAutomaticAbilitySwitchesOnOnlyOnceItsResearchIsDone) {
    constexpr uint16_t kInvulnerable = 7;  // its automatic ability needs research 45
    tTypeInfo& t = types_[kInvulnerable];
    t.kind = TYPEKIND_UNIT;
    t.maxHp = 200;
    t.abilityCost = 100;
    useResearch();
    const uint16_t id = unit(kInvulnerable, 0, 10, 10);
    tObject& o = objectPool[id];
    // Not researched, researched by another player only, researched by the owner.
    for (const int researcher : {-1, 1, 0}) {
        // Research adds up over the rounds, as nothing is reset, so the owner has to come last.
        if (researcher >= 0) complete(45, researcher);
        o.flags |= OBJF_AUTO_ABILITIES | OBJF_HIT;
        o.sp = 100 << 16;
        // The turn pass's own test before the call agrees with the call.
        EXPECT_EQ(autoAbilitiesMayAct(o), researcher == 0) << researcher;
        autoAbilities(id);
        EXPECT_EQ((o.flags & OBJF_AUTO_SWITCHED) != 0, researcher == 0) << researcher;
    }
}

// The turn pass calls the automatic abilities only where its test says they
// may act: a shield type always (its shield needs no ability research), a
// type with an automatic ability once that is researched, no other type.
TEST_F(WeaponsFixture, TheTurnPassAsksForAutomaticAbilitiesOnlyWhereTheyMayAct) {
    useResearch();
    complete(44);  // the stealth type's automatic ability
    struct Case {
        uint16_t type;
        bool mayAct;
    };
    const Case cases[] = {{T_SHIELDER, true}, {T_SHIELDER35, true}, {T_STEALTH, true},
                          {T_ROCKET, false},  {T_TARGET, false},    {300, false}};
    for (const Case& c : cases) {
        // Only the type and the research owner are filled in. The flags and energy stay zero, so
        // the test passing for the shield types shows that it does not look at a hit or at the
        // energy.
        tObject o{};
        o.tipo = c.type;
        o.techOwner = 0;
        EXPECT_EQ(mayRunAutoAbilities(o.tipo) && autoAbilitiesMayAct(o), c.mayAct) << c.type;
    }
}

}  // namespace
