// The movement step of a unit that cannot get through: it becomes blocked,
// retries on its own phase and gives up on its seventh counted failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global_heap.h"
#include "move_sandbox.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/object_actions.h"
#include "world/unit_step.h"

namespace {

// Walls a ground unit into its cell and calls stepMovement by hand with chosen phases, to see when
// a blocked unit counts a failure and when it gives up. SetUp swaps the global passServices for
// hooks: leaveOrder logs the order code it is handed and startOrder writes that order into the
// unit. The log is static because the captureless hooks cannot reach a fixture object, so SetUp
// clears it for each test. TearDown puts the saved services back.
class BlockedUnit : public testing::Test {
protected:
    void SetUp() override {
        ensureHeap();
        saved_ = passServices;
        passServices = {};
        passServices.leaveOrder = [](uint16_t, const tOrder& n) { restarts_.push_back(n.order); };
        passServices.startOrder = [](uint16_t u, const tOrder& n) { objectPool[u].order = n; };
        restarts_.clear();
        box_.record = false;
        unit_ = box_.place(21, SANDBOX_GROUND, 20, 20);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0) box_.wall(20 + dx, 20 + dy);
        box_.order(unit_, 40, 40);
        objectPool[unit_].stMoveGuard = ST_MOVE;
    }
    void TearDown() override { passServices = saved_; }

    MoveSandbox box_;
    uint16_t unit_ = 0;
    tPassServices saved_;
    static inline std::vector<int> restarts_;
};

TEST_F(BlockedUnit, RetriesOnlyOnItsPhaseAndGivesUpOnTheSeventhCountedFailure) {
    tObject& u = objectPool[unit_];
    stepMovement(unit_, 0);
    ASSERT_EQ(u.stMoveGuard, ST_GUARD_BLOCKED);
    EXPECT_TRUE(u.flags & OBJF_BLOCKED);
    EXPECT_EQ(u.moveFails, 0);
    // Units retry on different phases by id: 21 % 16 = 5, doubled to 10. Ids 16 apart share a
    // phase, and the result is always even, from 0 to 30.
    const int phase = 2 * (unit_ % 16);  // id 21: phase 10
    ASSERT_EQ(phase, 10);
    for (int p = 0; p < 32; ++p)
        if (p != phase) stepMovement(unit_, p);
    EXPECT_EQ(u.moveFails, 0);
    for (int k = 1; k <= 6; ++k) {
        stepMovement(unit_, phase);
        EXPECT_EQ(u.moveFails, k);
        EXPECT_EQ(u.stMoveGuard, ST_GUARD_BLOCKED);
    }
    EXPECT_TRUE(restarts_.empty());
    stepMovement(unit_, phase);
    EXPECT_EQ(u.moveFails, 7);
    EXPECT_EQ(restarts_, std::vector<int>{ORDEM_GUARD});
    EXPECT_EQ(u.order.order, ORDEM_GUARD);
    EXPECT_EQ(u.order.x, u.xCel);
    EXPECT_EQ(u.stMoveGuard, ST_GUARD_WAITING);
    EXPECT_TRUE(u.flags & OBJF_READY);
}

TEST_F(BlockedUnit, AGathererStaysBlockedAndRetriesForEver) {
    tObject& u = objectPool[unit_];
    u.order.order = ORDEM_GATHER;
    stepMovement(unit_, 0);
    ASSERT_EQ(u.stMoveGuard, ST_GUARD_BLOCKED);
    // Forty tries on the unit's own phase are far past the seven that end the other order, yet
    // none is counted.
    for (int k = 0; k < 40; ++k) stepMovement(unit_, 10);
    EXPECT_EQ(u.moveFails, 0);
    EXPECT_EQ(u.stMoveGuard, ST_GUARD_BLOCKED);
    EXPECT_TRUE(restarts_.empty());
}

}  // namespace
