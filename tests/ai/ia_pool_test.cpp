// The request pool: filing order, the free chain, the walk cursor, and what
// removing a request gives back.
#include "ia_pool_world.h"

namespace {

class IaPoolTest : public IaPoolWorld {
protected:
    std::vector<uint16_t> listOf(int32_t module) {
        std::vector<uint16_t> out;
        cRequestWalk walk(*ia_, kAi, module);
        while (const uint16_t r = walk.next()) out.push_back(r);
        return out;
    }
    int32_t freeChainLength() const {
        int32_t n = 0;
        for (uint16_t r = ia_->reqFreeHead; r != 0 && n <= IA_REQUESTS; r = ia_->reqList[r].next) ++n;
        return n;
    }
    uint16_t file(int32_t module, uint16_t num, uint8_t kind = IAREQ_UNIT) {
        return ia_->addRequest(kAi, module, request(kind, num, 0));
    }
};

TEST_F(IaPoolTest, RequestsGoBehindTheirBatchAndBeforeLaterBatches) {
    const uint16_t a = file(4, 2), b = file(4, 1), c = file(4, 2), d = file(4, 1), e = file(4, 0);
    EXPECT_EQ(listOf(4), (std::vector<uint16_t>{e, b, d, a, c}));
    EXPECT_EQ(ia_->cur().mod[4].numReq, 5);
    EXPECT_EQ(ia_->totalReq, 5);
    ia_->reorderRequest(kAi, 4, e, 2);
    EXPECT_EQ(listOf(4), (std::vector<uint16_t>{b, d, a, c, e}));
}

TEST_F(IaPoolTest, AFiledRecordTakesTheTemplateButStartsWaitingWithoutAnObject) {
    const uint16_t target = own(4, 10, 10);
    tIaStep t = request(IAREQ_MOVE_UNIT, 3, 7);
    t.obj = 99;
    t.status = IAREQST_GRANTED;
    t.transp[0] = target;
    t.numTransp = 9;  // more than transp holds
    t.x = 12;
    t.flag = 1;
    const uint16_t r = ia_->addRequest(kAi, 6, t);
    const tIaStep& q = ia_->reqList[r];
    EXPECT_EQ(q.status, IAREQST_WAITING);
    EXPECT_EQ(q.obj, 0);
    EXPECT_EQ(q.nMod, 6);
    EXPECT_EQ(q.numTransp, IA_MAX_TRANSP);
    EXPECT_EQ(q.x, 12);
    EXPECT_EQ(q.flag, 1);
    EXPECT_EQ(objectPool[target].refCont, 1) << "a request that names an object holds it";
    t.status = IAREQST_DEFERRED;
    t.timeOut = 5;
    const uint16_t later = ia_->addRequest(kAi, 6, t);
    EXPECT_EQ(ia_->reqList[later].status, IAREQST_DEFERRED);
    EXPECT_EQ(ia_->reqList[later].timeOut, 5);
    ia_->removeRequest(kAi, 6, r);
    ia_->removeRequest(kAi, 6, later);
    EXPECT_EQ(objectPool[target].refCont, 0);
}

// Whatever is removed, every record is either in use or on the free chain
// once: a second push of a record would hand it to two owners later.
TEST_F(IaPoolTest, RemovingAStrayRequestNeverPushesItOntoTheFreeChain) {
    struct Case {
        const char* name;
        int32_t module;  // the module named in the removal
        int removals;
        bool useZero;
    };
    const Case cases[] = {
        {"request 0", 4, 1, true},
        {"a request of another module", 5, 1, false},
        {"the same request twice", 4, 2, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ia_->init(), 1);
        ia_->curIa = kAi;
        const uint16_t kept = file(4, 1);
        const uint16_t r = file(4, 1);
        for (int k = 0; k < c.removals; ++k) ia_->removeRequest(kAi, c.module, c.useZero ? 0 : r);
        const bool removed = !c.useZero && c.module == 4;
        EXPECT_EQ(ia_->totalReq + freeChainLength(), IA_REQUESTS - 1) << c.name;
        EXPECT_EQ(ia_->totalReq, removed ? 1 : 2) << c.name;
        EXPECT_EQ(listOf(4).front(), kept) << c.name;
        // Two new requests must get two different records.
        const uint16_t x = file(7, 1), y = file(7, 1);
        EXPECT_NE(x, y) << c.name;
    }
}

TEST_F(IaPoolTest, RemovingTheRequestAWalkJustReturnedLetsTheWalkGoOn) {
    const uint16_t a = file(2, 1), b = file(2, 1), c = file(2, 1);
    std::vector<uint16_t> seen;
    {
        cRequestWalk walk(*ia_, kAi, 2);
        while (const uint16_t r = walk.next()) {
            seen.push_back(r);
            if (r == a) ia_->removeRequest(kAi, 2, b);  // the one under the cursor
        }
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{a, c}));
}

// A walk inside a walk (in every build) leaves the outer walk where it
// stood; a request the inner one removes, or moves to another batch, is
// stepped past by the outer walk as by a single one.
TEST_F(IaPoolTest, AWalkInsideAWalkLeavesTheOuterWalkWhereItStood) {
    struct Case {
        const char* name;
        int change;  // 0 none, 1 remove b, 2 move b behind c
        std::vector<int> expected;  // indices into {a, b, c}
    };
    const Case cases[] = {
        {"the inner walk only reads", 0, {0, 1, 2}},
        {"the inner walk removes the outer one's next", 1, {0, 2}},
        {"the inner walk moves the outer one's next", 2, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ia_->init(), 1);
        ia_->curIa = kAi;
        const uint16_t ids[3] = {file(2, 1), file(2, 1), file(2, 1)};
        const uint16_t other = file(3, 1);
        std::vector<uint16_t> seen, inner;
        {
            cRequestWalk outer(*ia_, kAi, 2);
            while (const uint16_t r = outer.next()) {
                seen.push_back(r);
                if (r != ids[0]) continue;
                cRequestWalk nested(*ia_, kAi, 3);
                while (const uint16_t q = nested.next()) inner.push_back(q);
                if (c.change == 1) ia_->removeRequest(kAi, 2, ids[1]);
                if (c.change == 2) ia_->reorderRequest(kAi, 2, ids[1], 2);
            }
        }
        std::vector<uint16_t> expected;
        for (int k : c.expected) expected.push_back(ids[k]);
        EXPECT_EQ(seen, expected) << c.name;
        EXPECT_EQ(inner, (std::vector<uint16_t>{other})) << c.name;
    }
}

TEST_F(IaPoolTest, RemovalGivesGrantedCreditsBackAndCancelsTheWork) {
    tIaStep credits = request(IAREQ_CREDITS, 1);
    credits.credits = 300;
    const uint16_t r = ia_->addRequest(kAi, 1, credits);
    ia_->reqList[r].status = IAREQST_GRANTED;
    ia_->cur().commitCred = 500;
    const uint16_t u = file(1, 2);
    tIaStep& step0 = ia_->cur().reqWork[3].step[0];
    step0 = ia_->reqList[u];
    step0.num = u;
    step0.next = 1;
    ia_->removeRequest(kAi, 1, r);
    ia_->removeRequest(kAi, 1, u);
    EXPECT_EQ(ia_->cur().commitCred, 200);
    EXPECT_EQ(step0.status, IASTEP_CANCEL);
}

TEST_F(IaPoolTest, AFullPoolRefusesTheNextRequest) {
    for (int32_t k = 1; k < IA_REQUESTS; ++k) ASSERT_NE(file(k % IA_MODULES, 1), 0) << k;
    EXPECT_EQ(file(0, 1), 0);
    EXPECT_EQ(ia_->totalReq, IA_REQUESTS - 1);
}

// A unit a removed request held goes back to its own settings; one whose
// request was told the unit is gone (status 4) is left alone.
TEST_F(IaPoolTest, RemovingAGrantedWorkerRequestLetsItsUnitGo) {
    const uint16_t u = own(4, 20, 20);
    const uint16_t r = file(3, 1, IAREQ_WORKER);
    ia_->reqList[r].status = IAREQST_GRANTED;
    ia_->reqList[r].obj = u;
    ia_->objList[u].alloc = int16_t(r);
    ia_->removeRequest(kAi, 3, r);
    EXPECT_EQ(ia_->objList[u].alloc, 0);
    const std::vector<tOrder> waiting = orders(u);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].order, ORDEM_GUARD);
    // Its default behaviour: abilities on their own, full pursuit.
    EXPECT_NE(objectPool[u].flags & OBJF_AUTO_ABILITIES, 0u);
    EXPECT_EQ(objectPool[u].chasePercent, 100);
}

// The producer of a unit type: the main building while its first unit is at
// hand, the second factory when that one is, the main building otherwise.
TEST_F(IaPoolTest, AUnitTypeIsMadeWhereAProducerIsAtHand) {
    EXPECT_EQ(ia_->producerType(2, 1), 13);
    EXPECT_EQ(ia_->producerType(10, 1), 14);
    EXPECT_EQ(ia_->producerType(27, 1), 37);
    EXPECT_EQ(ia_->producerType(34, 1), 38);
    EXPECT_EQ(ia_->producerType(11, 1), -1);
    EXPECT_EQ(ia_->producerType(0, 1), 12) << "nothing at hand";
    const uint16_t main = own(12, 10, 10), second = own(13, 20, 20);
    struct Case {
        int16_t mainAlloc, secondAlloc;
        uint16_t secondMakes;
        int32_t producer;
    };
    const Case cases[] = {
        {0, 0, 0, 12},       {5, 0, 0, 12},  // held by the asking request
        {9, 0, 0, 13},       {9, 5, 0, 13},
        {9, int16_t(IA_SECONDARY_BASE + 2), 0, 13}, {9, int16_t(IA_SECONDARY_BASE + 2), 1, 12},
        {9, 9, 0, 12},       {int16_t(IA_SECONDARY_BASE + 1), 9, 0, 12},
    };
    for (const Case& c : cases) {
        ia_->objList[main].alloc = c.mainAlloc;
        ia_->objList[second].alloc = c.secondAlloc;
        objectPool[second].set<uint16_t>(OFS_PROD_QUEUE, c.secondMakes);
        EXPECT_EQ(ia_->producerType(0, 5), c.producer) << c.mainAlloc << " " << c.secondAlloc << " " << c.secondMakes;
    }
}

}  // namespace
