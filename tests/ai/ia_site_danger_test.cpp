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

// Enemy fire in the base's block makes every block around it dangerous; the
// blocks around (7, 7), where the player's own fire stands, are the least
// dangerous of the map, and (6, 6) is the first of them in the rings walked
// from the base. Three refusals, then the fourth step builds there; the
// count stays at the bound while the danger lasts.
TEST_F(IaSiteDangerTest, ADangerousSiteIsRefusedUpToTheBoundThenTheLeastDangerousPlaceIsBuilt) {
    enemyFireAtTheBase();
    known(7, 7).friendlyFireGround = 10;
    tIaStep out;
    for (int n = 1; n <= cIA::kDangerRefusalBound; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(planBuild(out), 3);
        EXPECT_EQ(step(0, 0).x, 32);  // the search chose the base's block
        EXPECT_EQ(refusals(), n);
    }
    ASSERT_EQ(planBuild(out), 1);
    EXPECT_EQ(out.request, IAREQ_WORKER);
    EXPECT_EQ(out.x, 48);  // the cell of block (6, 6) nearest to the main base
    EXPECT_EQ(out.y, 48);
    EXPECT_EQ(step(0, 0).x, 48);  // the step itself moved: its building is looked for there
    EXPECT_EQ(refusals(), cIA::kDangerRefusalBound);
    EXPECT_EQ(planBuild(out), 1);  // no more refusals while the danger lasts
    EXPECT_EQ(out.x, 48);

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

// The place must be one a builder walks to from the base: a wall of rock
// round the safe corner leaves it out, and the least dangerous place left
// is taken (the first block of ring 2 with no danger at all).
TEST_F(IaSiteDangerTest, ThePlaceMustBeReachableFromTheBase) {
    enemyFireAtTheBase();
    known(7, 7).friendlyFireGround = 10;
    for (int k = 40; k < kMapSide; ++k) {
        grid_->setTerrainClass(40, k, 1);
        grid_->setTerrainClass(k, 40, 1);
    }
    moveGrid_->rebuildBlockMasks(kMapSide, kMapSide);
    ai().dangerRefusals[kAi] = cIA::kDangerRefusalBound;
    tIaStep out;
    ASSERT_EQ(planBuild(out), 1);
    EXPECT_LT(out.x, 40);
    EXPECT_LT(out.y, 40);
    EXPECT_EQ(ai().blockDanger(out.x / 8, out.y / 8), 0);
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
