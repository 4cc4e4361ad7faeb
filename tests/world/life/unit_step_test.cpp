// The movement step of a unit that cannot get through: it becomes blocked,
// retries on its own phase and gives up on its seventh counted failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global_heap.h"
#include "move_sandbox.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/life/object_actions.h"
#include "world/life/unit_step.h"

namespace {

// Puts unit 21 on cell 20,20 with a wall on each of the eight cells around it and an order to
// 40,40, so no step can succeed. Stub pass services take the place of the order code: leaving an
// order is only recorded, and starting one only writes it into the pool record, where the tests
// read it.
class BlockedUnit : public testing::Test {
protected:
    void SetUp() override {
        ensureHeap();
        saved_ = passServices;
        passServices = {};
        // These lambdas capture nothing, so what they record has to live in the static restarts_.
        // It outlasts a single test and is therefore cleared below.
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
    // passServices is a global, so without this the stubs would stay in place for later tests.
    void TearDown() override { passServices = saved_; }

    MoveSandbox box_;
    uint16_t unit_ = 0;
    tPassServices saved_;
    static inline std::vector<int> restarts_;
};

TEST_F(BlockedUnit, RetriesOnlyOnItsPhaseAndGivesUpOnTheSeventhCountedFailure) {
    tObject& u = objectPool[unit_];
    // The first failed try only turns ST_MOVE into ST_GUARD_BLOCKED. It is not counted, so
    // moveFails is still 0.
    stepMovement(unit_, 0);
    ASSERT_EQ(u.stMoveGuard, ST_GUARD_BLOCKED);
    EXPECT_TRUE(u.flags & OBJF_BLOCKED);
    EXPECT_EQ(u.moveFails, 0);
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
    // Six counted failures have restarted nothing. The seventh leaves the old order exactly once
    // and puts the unit on guard at its own cell.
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
    // Phase 10 is unit 21's own, 2 * (21 % 16), so these are 40 real retries, well past the seven
    // that end another order.
    for (int k = 0; k < 40; ++k) stepMovement(unit_, 10);
    EXPECT_EQ(u.moveFails, 0);
    EXPECT_EQ(u.stMoveGuard, ST_GUARD_BLOCKED);
    EXPECT_TRUE(restarts_.empty());
}

// A unit on its way starts the type's moving animation on each of the type's
// parts that shows none, whichever of its parts that is, and leaves running
// animations and parts beyond the type's count alone.
TEST(UnitOnItsWay, StartsTheMovingAnimationOfEachOwnPartThatShowsNone) {
    ensureHeap();
    const tPassServices saved = passServices;
    passServices = {};
    constexpr uint16_t kRunning = (1 << 11) | (5 << 4) | 1;  // level 1, step 5, animation 1
    constexpr uint16_t kShowsNone = (2 << 11) | (7 << 4) | ANIM_NONE;
    for (int count = 1; count <= kTypeParts; ++count) {
        for (int missing = 0; missing < kTypeParts; ++missing) {
            MoveSandbox box;
            box.record = false;
            tTypeInfo& type = box.type(SANDBOX_GROUND);
            type.partCount = uint8_t(count);
            // Each part gets a different number, 3 + k, so an animation taken from the wrong part
            // would show.
            for (int k = 0; k < kTypeParts; ++k) type.reserved465[k] = uint8_t(3 + k);
            const uint16_t id = box.place(21, SANDBOX_GROUND, 20, 20);
            box.order(id, 40, 40);
            tObject& u = objectPool[id];
            u.stMoveGuard = ST_MOVE;
            for (int k = 0; k < kTypeParts; ++k) u.parts[k].anim = k == missing ? kShowsNone : kRunning;
            stepMovement(id, 0);
            ASSERT_EQ(u.stMoveGuard, ST_MOVE) << "count " << count << ", part " << missing;
            for (int k = 0; k < kTypeParts; ++k) {
                // With count 2 and part 1 missing, the word goes from level 2, step 7, none to
                // level 2, step 0, animation 4: the level is kept and the step starts over. With
                // count 1 the same part keeps kShowsNone.
                const uint16_t want = k != missing ? kRunning : k < count ? uint16_t((2 << 11) | (3 + k)) : kShowsNone;
                EXPECT_EQ(u.parts[k].anim, want) << "count " << count << ", part " << k << " of missing " << missing;
            }
        }
    }
    passServices = saved;
}

}  // namespace
