// The per-unit order queues: replacing and appending, the front, the limits,
// and the references the waiting orders hold.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "objects/object_lists.h"
#include "objects/order_queue.h"

namespace {

// Gives each test an empty pool, its own object lists and queue, and two live units: one to
// receive orders and one to be their target.
class OrderQueueTest : public testing::Test {
protected:
    void SetUp() override {
        // The pool is global and keeps what an earlier test left in it, so it is cleared before
        // the new lists hand out ids.
        clearObjectPool();
        savedLists_ = objectLists;
        lists_ = std::make_unique<cObjectLists>();
        objectLists = lists_.get();
        queue_ = std::make_unique<cOrderQueue>();
        unit_ = lists_->allocUnit();
        target_ = lists_->allocUnit();
    }
    void TearDown() override {
        // The lists die with the fixture after this call, so the global pointer must stop
        // referring to them first.
        objectLists = savedLists_;
        clearObjectPool();
    }
    static tOrder order(uint8_t code, uint16_t obj = 0) { return tOrder{code, 1, 2, obj, PATH_NONE}; }

    cObjectLists* savedLists_ = nullptr;
    std::unique_ptr<cObjectLists> lists_;
    std::unique_ptr<cOrderQueue> queue_;
    uint16_t unit_ = 0, target_ = 0;
};

TEST_F(OrderQueueTest, AnOrderWithoutTheBehindFlagReplacesWhatWaitsAndGivesItsReferencesBack) {
    ASSERT_TRUE(queue_->queueOrder(unit_, order(ORDEM_ATTACK, target_)));
    ASSERT_TRUE(queue_->queueOrder(unit_, order(ORDEM_ATTACK | ORDER_QUEUE_BEHIND, target_)));
    EXPECT_EQ(objectPool[target_].refCont, 2);
    EXPECT_EQ(objectPool[unit_].contOrders, 2);
    // The two waiting attacks each hold the target, so its count is 2. This order has no behind
    // flag: it drops both, the target goes back to 0, and one order remains.
    ASSERT_TRUE(queue_->queueOrder(unit_, order(ORDEM_SCOUT)));
    EXPECT_EQ(objectPool[target_].refCont, 0);
    EXPECT_EQ(objectPool[unit_].contOrders, 1);
    EXPECT_EQ(queue_->count(), 1);
}

TEST_F(OrderQueueTest, TheFrontOrderComesFirstAndABehindOrderWaitsForReady) {
    ASSERT_TRUE(queue_->queueOrder(unit_, order(ORDEM_SCOUT | ORDER_QUEUE_BEHIND)));
    ASSERT_TRUE(queue_->queueOrderFront(unit_, order(ORDEM_GUARD | ORDER_QUEUE_BEHIND)));
    tOrder out{};
    // The guard order is at the front, but it carries the behind flag and the unit is not ready,
    // so neither peek nor pop may hand it out.
    EXPECT_FALSE(queue_->peekOrder(unit_, &out));
    EXPECT_FALSE(queue_->popOrder(unit_, out)) << "not ready";
    objectPool[unit_].flags |= OBJF_READY;
    ASSERT_TRUE(queue_->popOrder(unit_, out));
    EXPECT_EQ(out.order, ORDEM_GUARD) << "the flag is cleared on the way out";
    // The scout order also carries the flag, yet it comes out without the ready bit being set
    // again: popping does not use that bit up.
    ASSERT_TRUE(queue_->popOrder(unit_, out));
    EXPECT_EQ(out.order, ORDEM_SCOUT);
    EXPECT_FALSE(queue_->popOrder(unit_, out));
    EXPECT_EQ(objectPool[unit_].contOrders, 0);
}

TEST_F(OrderQueueTest, OnlyALiveObjectIsHeldAndOperandsAreNeverCounted) {
    ASSERT_TRUE(queue_->queueOrder(unit_, order(ORDEM_ATTACK | ORDER_QUEUE_BEHIND, 4000)));
    ASSERT_TRUE(queue_->queueOrder(unit_, order(ORDEM_MAKE | ORDER_QUEUE_BEHIND, target_)));
    EXPECT_EQ(objectPool[4000].refCont, 0) << "a free id";
    EXPECT_EQ(objectPool[target_].refCont, 0) << "a type id, not an object";
    // The id comes to life while the order waits: its release must not count.
    const uint16_t later = lists_->allocUnit();
    // This target is alive when the order is queued, so a reference is taken and clearing must
    // return it.
    ASSERT_TRUE(queue_->queueOrder(unit_, order(ORDEM_ATTACK | ORDER_QUEUE_BEHIND, later)));
    queue_->clearOrders(unit_);
    EXPECT_EQ(objectPool[later].refCont, 0);
    EXPECT_EQ(objectPool[4000].refCont, 0);
}

TEST_F(OrderQueueTest, AnEffectIsNeverHeldSoItsIdCanComeBackAsAnotherObject) {
    const uint16_t fx = lists_->allocFx();
    ASSERT_TRUE(queue_->queueOrder(unit_, order(ORDEM_ATTACK | ORDER_QUEUE_BEHIND, fx)));
    EXPECT_EQ(objectPool[fx].refCont, 0);
    // Effects are freed whatever their count; a unit takes the id and one holder.
    ASSERT_TRUE(lists_->freeFx(fx));
    // The count starts at 1 because a release at 0 stays at 0 and would not show. A stray release
    // here would turn 1 into 0.
    objectPool[fx].refCont = 1;
    queue_->clearOrders(unit_);
    EXPECT_EQ(objectPool[fx].refCont, 1) << "the waiting order gave back a reference it never took";
}

TEST_F(OrderQueueTest, AUnitHoldsAtMost254OrdersAndTheQueue8191) {
    int taken = 0;
    // queueOrder returns a bool, so the sum counts the accepted orders: 254 of the 300.
    for (int i = 0; i < 300; ++i) taken += queue_->queueOrder(unit_, order(ORDEM_SCOUT | ORDER_QUEUE_BEHIND));
    EXPECT_EQ(taken, kMaxContOrders);
    EXPECT_EQ(objectPool[unit_].contOrders, kMaxContOrders);
    int total = taken;
    // The full unit adds nothing more, so the remaining 8191 - 254 = 7937 places are filled by
    // other ids, ten each. Nearly all of those were never allocated, so queueing does not ask for
    // a live unit.
    for (int u = 1; u < kObjectPoolSize && total < kMaxQueuedOrders + 10; ++u)
        for (int i = 0; i < 10; ++i) total += queue_->queueOrder(uint16_t(u), order(ORDEM_SCOUT | ORDER_QUEUE_BEHIND));
    EXPECT_EQ(queue_->count(), kMaxQueuedOrders);
    EXPECT_FALSE(queue_->queueOrder(0, order(ORDEM_SCOUT))) << "id 0 is no unit";
    EXPECT_FALSE(queue_->queueOrder(4096, order(ORDEM_SCOUT)));
}

}  // namespace
