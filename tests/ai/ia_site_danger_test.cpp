// Building sites refused for danger: a bounded number of refusals in a row,
// then the least dangerous free place the player reaches; a safe site starts
// the count again, and a builder on a started building stays past the bound.
#include <gtest/gtest.h>

#include <cstring>

#include "ia_work_world.h"
#include "world/movement/cell_search.h"

namespace {

class IaSiteDangerTest : public IaWorkWorld {
protected:
    static constexpr uint16_t kHall = 13;  // a building of the human side, footprint class 2

    void SetUp() override {
        IaWorkWorld::SetUp();
        savedMoveHooks_ = moveGridHooks;
        moveGridHooks.findFreeGroundCell = [](int* x, int* y) { findFreeGroundCell(*x, *y); };
    }
    void TearDown() override {
        moveGridHooks = savedMoveHooks_;
        IaWorkWorld::TearDown();
    }

    tReconSector& known(int bx, int by) { return table_->state(kAi)->sectors[bx][by]; }
    // Work 0 is a build request of the hall, its place left to the site
    // search (from the main base, block 4, 4) or named; its planning result.
    int32_t planBuild(tIaStep& out, int x = 0, int y = 0) {
        std::memset(&block().reqWork[0], 0, sizeof(tIaWork));
        step(0, 0) = requestOf(IAREQ_BUILD, 1, kHall, x, y);
        step(0, 0).next = 1;
        out = tIaStep{};
        return ai().planStep(0, 0, out);
    }
    // The base's block holds the player's buildings, which draw the site
    // search to it, and enemy fire, which makes it and the blocks around it
    // dangerous.
    void enemyFireAtTheBase() {
        known(4, 4).friendlyBuildings = 100;
        known(4, 4).hostileFireGround = 50;
    }
    uint8_t refusals() { return ai().dangerRefusals[kAi]; }

    tMoveGridHooks savedMoveHooks_;
};

// Enemy fire in the base's block (4, 4) makes every block around it
// dangerous, and fire in (1, 1) the blocks around that; (3, 2) is the first
// block of the rings walked from the base under no enemy fire. The player's
// own fire in (7, 7) draws nothing. Three refusals, then the fourth step
// builds in (3, 2); the count stays at the bound while the danger lasts.
TEST_F(IaSiteDangerTest, ADangerousSiteIsRefusedUpToTheBoundThenTheLeastDangerousPlaceIsBuilt) {
    enemyFireAtTheBase();
    known(1, 1).hostileFireGround = 10;
    known(7, 7).friendlyFireGround = 100;
    tIaStep out;
    for (int n = 1; n <= cIA::kDangerRefusalBound; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(planBuild(out), 3);
        EXPECT_EQ(step(0, 0).x, 32);  // the search chose the base's block
        EXPECT_EQ(refusals(), n);
    }
    ASSERT_EQ(planBuild(out), 1);
    EXPECT_EQ(out.request, IAREQ_WORKER);
    EXPECT_EQ(out.x, 31);  // the cell of block (3, 2) nearest to the main base
    EXPECT_EQ(out.y, 23);
    EXPECT_EQ(step(0, 0).x, 31);  // the step itself moved: its building is looked for there
    EXPECT_EQ(refusals(), cIA::kDangerRefusalBound);
    EXPECT_EQ(planBuild(out), 1);  // no more refusals while the danger lasts
    EXPECT_EQ(out.x, 31);

    // The danger gone, the site at the base passes and the count starts again.
    known(4, 4).hostileFireGround = 0;
    ASSERT_EQ(planBuild(out), 1);
    EXPECT_EQ(out.x, 32);
    EXPECT_EQ(refusals(), 0);
    known(4, 4).hostileFireGround = 50;
    EXPECT_EQ(planBuild(out), 3);
    EXPECT_EQ(refusals(), 1);
}

// A place its module named (a resource site, a cell of the defence ring)
// serves only there: refused as often, then built where it is.
TEST_F(IaSiteDangerTest, ANamedPlaceIsRefusedUpToTheBoundThenBuiltWhereItIs) {
    enemyFireAtTheBase();
    known(7, 7).friendlyFireGround = 10;
    tIaStep out;
    for (int n = 1; n <= cIA::kDangerRefusalBound; ++n) EXPECT_EQ(planBuild(out, 30, 34), 3) << n;
    ASSERT_EQ(planBuild(out, 30, 34), 1);
    EXPECT_EQ(out.x, 30);
    EXPECT_EQ(out.y, 34);
}

// The place must be one a builder walks to from the base: enemy fire stands
// in every block but the corner (6..7, 6..7), which a wall of rock closes,
// so the least fire a builder reaches is that of a corner of the map whose
// nine blocks are four: (0, 0), the first of them in the rings walked.
TEST_F(IaSiteDangerTest, ThePlaceMustBeReachableFromTheBase) {
    for (int bx = 0; bx < 8; ++bx)
        for (int by = 0; by < 8; ++by) known(bx, by).hostileFireGround = bx >= 6 && by >= 6 ? 0 : 10;
    known(4, 4).friendlyBuildings = 100;
    for (int k = 40; k < kMapSide; ++k) {
        grid_->setTerrainClass(40, k, 1);
        grid_->setTerrainClass(k, 40, 1);
    }
    moveGrid_->rebuildBlockMasks(kMapSide, kMapSide);
    ai().dangerRefusals[kAi] = cIA::kDangerRefusalBound;
    tIaStep out;
    ASSERT_EQ(planBuild(out), 1);
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(out.y, 7);
}

// Another step built safely (a named place under no fire) does not undo the
// refusals of a dangerous named place: the bound holds for that place, which
// is built past it; only that place turning safe starts the count again.
TEST_F(IaSiteDangerTest, RefusalsHoldWhileAnotherStepBuildsSafelyElsewhere) {
    enemyFireAtTheBase();
    tIaStep out;
    for (int n = 1; n <= cIA::kDangerRefusalBound; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(planBuild(out, 30, 34), 3);
        EXPECT_EQ(planBuild(out, 52, 52), 1);  // block (6, 6): no fire within a block
        EXPECT_EQ(refusals(), n);
    }
    ASSERT_EQ(planBuild(out, 30, 34), 1);
    EXPECT_EQ(out.x, 30);
    known(4, 4).hostileFireGround = 0;
    EXPECT_EQ(planBuild(out, 52, 52), 1);
    EXPECT_EQ(refusals(), 0);
}

// A builder coming back to a building it started is sent away by danger
// below the bound, and stays once the bound is reached.
TEST_F(IaSiteDangerTest, PastTheBoundDangerNoLongerSendsABuilderAwayFromItsBuilding) {
    known(4, 4).hostileFireGround = 50;
    for (const uint8_t count : {uint8_t(cIA::kDangerRefusalBound - 1), cIA::kDangerRefusalBound}) {
        SCOPED_TRACE(int(count));
        freshWorld();
        known(4, 4).hostileFireGround = 50;
        ai().dangerRefusals[kAi] = count;
        tIaSecondaryWork& sw = block().reqOrf[0];
        sw.step[0] = requestOf(IAREQ_BUILD, IA_SECONDARY_BASE, kHall, 32, 32);
        sw.step[1] = requestOf(IAREQ_WORKER, IA_SECONDARY_BASE, 0, 32, 32);
        sw.step[0].next = sw.step[1].next = 1;
        ai().runSecondaryWork(0);
        EXPECT_EQ(sw.step[0].next != 0, count == cIA::kDangerRefusalBound);
    }
}

}  // namespace
