// The cloning building's copies and holograms.
#include <gtest/gtest.h>

#include <vector>

#include "behaviour_fixture.h"
#include "world/works/building_work.h"

namespace {

// Tests two jobs of buildings by calling their functions directly and reading back objects,
// charges, credits and events. The Cloning tests give a building three charges of each kind and
// then copy a unit; a failed copy returns 0, and the charge left tells whether it was paid for.
// The Labs tests place labs that are already researching and call researchTurn once for each turn,
// with the research tree's money hooks routed to the economy. Progress is read from the player's
// slot in the research tree and not from the lab, so two labs on one research share it.
class Cloning : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        types_[36].exitX = 0;
        types_[36].exitY = 2;
        building_ = place(36, 0, 20, 20);
        tObject& b = objectPool[building_];
        b.set<int32_t>(OFS_MISSILE_CHARGE, 3 * kCopyCharge);
        b.set<int32_t>(OFS_HOLOGRAM_CHARGE, 3 * kCopyCharge);
        // The rally point comes back in a clone's order queue, where exactly one attack order with
        // bit 0x80 set and x 25 is expected.
        b.set<uint8_t>(OFS_RALLY_X, 25);
        b.set<uint8_t>(OFS_RALLY_Y, 26);
        b.set<uint8_t>(OFS_RALLY_ROUTE, 255);
        b.xHome = 7;
        b.yHome = 8;
        b.chasePercent = 60;
        b.retreatPercent = 50;
        b.flags |= OBJF_AUTO_ABILITIES;
    }
    int32_t charge(uint16_t ofs) const { return objectPool[building_].get<int32_t>(ofs); }
    uint16_t building_ = 0;
};

TEST_F(Cloning, ACloneTakesTheSettingsAndTwoFlashesAndCostsOneCharge) {
    const uint16_t unit = place(2, 0, 21, 21);
    const uint16_t copy = cloneUnit(building_, unit);
    ASSERT_NE(copy, 0);
    const tObject& c = objectPool[copy];
    EXPECT_EQ(int(c.tipo), 2);
    EXPECT_EQ(std::pair(int(c.xHome), int(c.yHome)), std::pair(7, 8));
    EXPECT_EQ(int(c.chasePercent), 60);
    EXPECT_EQ(int(c.chaseRange), 3);
    // The building's retreatPercent of 50 reaches the clone as a limit in hit points, worked out
    // from the clone's own hp, hence hp / 2.
    EXPECT_EQ(int(c.retreatHp), c.hp / 2);
    EXPECT_NE(c.flags & OBJF_AUTO_ABILITIES, 0u);
    EXPECT_EQ(c.flags & OBJF_HOLOGRAM, 0u);
    EXPECT_EQ(charge(OFS_MISSILE_CHARGE), 2 * kCopyCharge);
    EXPECT_EQ(effectTypes(), (std::vector<uint16_t>{121, 121}));
    EXPECT_EQ(events, (std::vector<tAiEventRecord>{{0, 19, copy, building_}}));
    int rally = 0;
    queue_->forEach(copy, [&](const tOrder& q, bool) { rally += q.order == (ORDEM_ATTACK | 0x80) && q.x == 25; });
    EXPECT_EQ(rally, 1);
}

TEST_F(Cloning, AHologramIsMarkedFlashesOnceAndTellsNobody) {
    const uint16_t unit = place(2, 0, 21, 21);
    const uint16_t copy = makeHologram(building_, unit);
    ASSERT_NE(copy, 0);
    EXPECT_NE(objectPool[copy].flags & OBJF_HOLOGRAM, 0u);
    EXPECT_EQ(charge(OFS_HOLOGRAM_CHARGE), 2 * kCopyCharge);
    EXPECT_EQ(charge(OFS_MISSILE_CHARGE), 3 * kCopyCharge);
    EXPECT_EQ(effectTypes(), (std::vector<uint16_t>{122}));
    EXPECT_TRUE(events.empty());
}

TEST_F(Cloning, CloningAHologramDestroysItAndStillCosts) {
    const uint16_t unit = place(2, 0, 21, 21);
    objectPool[unit].flags |= OBJF_HOLOGRAM;
    EXPECT_EQ(cloneUnit(building_, unit), 0);
    EXPECT_EQ(charge(OFS_MISSILE_CHARGE), 2 * kCopyCharge);
    EXPECT_EQ(int(objectPool[unit].state), ST_DYING);
}

TEST_F(Cloning, ACloneWithNoFreeIdCostsNothing) {
    const uint16_t unit = place(2, 0, 21, 21);
    std::vector<uint16_t> filler;
    // Takes every free unit id, since allocUnit returns 0 once none is left. The ids are given
    // back before the charges are checked.
    for (uint16_t id = objectLists->allocUnit(); id != 0; id = objectLists->allocUnit()) {
        resetObjectRecord(objectPool[id]);
        filler.push_back(id);
    }
    EXPECT_EQ(cloneUnit(building_, unit), 0);
    EXPECT_EQ(makeHologram(building_, unit), 0);
    for (uint16_t id : filler) objectLists->freeUnit(id);
    EXPECT_EQ(charge(OFS_MISSILE_CHARGE), 3 * kCopyCharge);
    EXPECT_EQ(charge(OFS_HOLOGRAM_CHARGE), 3 * kCopyCharge);
    EXPECT_TRUE(effectTypes().empty());
    EXPECT_TRUE(events.empty());
}

}  // namespace

namespace {

// Saves the global research hooks before replacing them and restores them before the base
// teardown. The shortfall hook also records each amount in a static list, which a captureless
// lambda can reach and SetUp empties.
class Labs : public BehaviourFixture {
protected:
    // A price of 100 over 10 turns makes each turn cost 10 credits.
    static constexpr int32_t kOpen = kResearchCount - 1;  // price 100, 10 turns
    void SetUp() override {
        BehaviourFixture::SetUp();
        savedTreeHooks_ = researchTreeHooks;
        researchTreeHooks.availableCredits = [](int32_t p) { return economy->available(p); };
        researchTreeHooks.debitResearch = [](int32_t p, int32_t c) { economy->debit(p, c, CRED_RESEARCH); };
        researchTreeHooks.bookResearchShortfall = [](int32_t p, int32_t c) {
            shortfalls.push_back(c);
            economy->bookShortfall(p, c, CRED_RESEARCH);
        };
        researchTreeHooks.labPowerRate = nullptr;
        shortfalls.clear();
        players->state(0)->res = 100;
    }
    void TearDown() override {
        researchTreeHooks = savedTreeHooks_;
        BehaviourFixture::TearDown();
    }
    uint16_t lab(int32_t step) {
        // labs_ moves each further lab 6 cells to the right, so two labs in one test do not start
        // on the same cell.
        const uint16_t id = place(19, 0, 20 + 6 * labs_++, 20);
        tObject& o = objectPool[id];
        o.state = ST_RESEARCH;
        o.set<uint8_t>(OFS_LAB_RESEARCHING, 1);
        o.set<int32_t>(OFS_LAB_GOAL, step);
        o.set<int32_t>(OFS_LAB_STEP, step);
        return id;
    }
    int32_t progress(int32_t research) const { return researchTree->slot(research, 0)->progress; }
    static inline std::vector<int32_t> shortfalls;
    tResearchTreeHooks savedTreeHooks_;
    int labs_ = 0;
};

TEST_F(Labs, ALabShortOfCreditsBooksTheShortfallAndGoesOnWhenPaid) {
    const uint16_t l = lab(kOpen);
    setCredits(0, 5);
    researchTurn(l);
    EXPECT_EQ(progress(kOpen), 0);
    // The turn is all or nothing: the 5 credits stay, and the shortfall booked is the full 10 of
    // the turn, not the missing 5.
    EXPECT_EQ(credits(0), 5);
    EXPECT_EQ(shortfalls, (std::vector<int32_t>{10}));
    setCredits(0, 1000);
    researchTurn(l);
    // Progress is a fixed-point number with 16 fraction bits: one turn of ten adds 10, stored as
    // 655,360.
    EXPECT_EQ(progress(kOpen), 10 << 16);
    EXPECT_EQ(credits(0), 990);
    EXPECT_EQ(objectPool[l].get<int32_t>(OFS_LAB_STEP_SHOWN), kOpen);
}

TEST_F(Labs, AtResearchLevelZeroALabNeitherProgressesNorPays) {
    players->state(0)->res = 0;
    const uint16_t l = lab(kOpen);
    setCredits(0, 1000);
    for (int k = 0; k < 5; ++k) researchTurn(l);
    EXPECT_EQ(progress(kOpen), 0);
    EXPECT_EQ(credits(0), 1000);
}

TEST_F(Labs, WhenOneLabCompletesTheOtherMovesOnWithoutPayingAgain) {
    const uint16_t a = lab(kOpen), b = lab(kOpen);
    setCredits(0, 1000);
    for (int k = 0; k < 10; ++k) researchTurn(a);
    EXPECT_TRUE(researchTree->isCompleted(kOpen, 0));
    EXPECT_EQ(credits(0), 900);
    // Nothing is left toward the goal: both labs stop, the second pays nothing.
    EXPECT_EQ(int(objectPool[a].get<uint8_t>(OFS_LAB_RESEARCHING)), 0);
    // Lab b has had no turn so far. Its first one finds the research completed, takes no credits,
    // clears step and goal and leaves the ready and status flags set.
    researchTurn(b);
    EXPECT_EQ(credits(0), 900);
    const tObject& o = objectPool[b];
    EXPECT_EQ(int(o.get<uint8_t>(OFS_LAB_RESEARCHING)), 0);
    EXPECT_EQ(o.get<int32_t>(OFS_LAB_STEP), 0);
    EXPECT_EQ(o.get<int32_t>(OFS_LAB_GOAL), 0);
    EXPECT_NE(o.flags & OBJF_READY, 0u);
    EXPECT_NE(o.flags & OBJF_STATUS_DIRTY, 0u);
}

}  // namespace
