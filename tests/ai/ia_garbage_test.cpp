// The garbage module: how overdue idle property is, the standing request for
// the disposal building, units brought to the recycler or sold at the market.
#include "ia_upkeep_world.h"
#include "market_section_writer.h"
#include "world/works/market.h"

namespace {

using iaupkeep::halfFloor;

class IaGarbage : public IaUpkeepWorld {
protected:
    // The standing disposal request filed and granted, as the works leave it.
    void disposalReady() {
        // The first run files the request, and the status is then set by hand because these tests
        // run no works that would grant it.
        startModule(IAMOD_GARBAGE);
        ai().runModule(IAMOD_GARBAGE);
        ASSERT_NE(block().garbage.reqConstr, 0);
        req(block().garbage.reqConstr).status = IAREQST_GRANTED;
    }
};

// Plain integer division drops the fraction toward zero, giving -250 for -501 and 0 for -1, so the
// odd negative rows are the ones that tell a floor from a truncation.
TEST_F(IaGarbage, HalvingRoundsTowardMinusInfinity) {
    const int64_t cases[][2] = {{-501, -251}, {-500, -250}, {-1, -1}, {0, 0}, {1, 0}, {501, 250}};
    for (const auto& c : cases) EXPECT_EQ(halfFloor(c[0]), c[1]) << c[0];
}

TEST_F(IaGarbage, AUnitIsOverdueOnceIdleLongerThanItsPatience) {
    restart(1, 2);
    setTurn(1000);
    // Robot types: no sale price term. Balance 0: patience 350 - 20 per free
    // unit of the type - the keep bonus.
    struct Case {
        uint16_t type;
        int32_t count;
        int32_t idle;
        int32_t score;
    };
    // Type 30 has no keep bonus: one unit has a patience of 350 - 20 = 330, so idle 331 scores 1;
    // two units lower it to 310, so idle 320 scores 10. The bonus is 40 for type 26 (patience 290)
    // and 30 for type 27 (patience 300). Types 25 and 45 score 0 however long they stand idle.
    const Case cases[] = {{30, 1, 330, 0}, {30, 1, 331, 1}, {30, 2, 320, 10}, {26, 1, 300, 10},
                          {27, 1, 400, 100}, {25, 1, 5000, 0}, {45, 1, 5000, 0}};
    for (const Case& c : cases) {
        // Patience depends on how many units of the type are free, so units left from the previous
        // row would shift the score.
        clearObjectPool();
        lists_ = std::make_unique<cObjectLists>();
        // The global still points at the list object just destroyed, so it must be set again
        // before a unit is created.
        objectLists = lists_.get();
        grid_->clear();
        restart(1, 2);
        setTurn(1000);
        uint16_t id = 0;
        for (int i = 0; i < c.count; ++i) id = unit(c.type, kAi, 10 + 4 * i, 10);
        EXPECT_EQ(ai().disposalScore(id), 0) << "no disposal building yet";
        disposalReady();
        // The clock moves only after disposalReady has run the module, so that run meets units
        // with no idle time and c.idle counts from turn 1000.
        setTurn(1000 + c.idle);
        EXPECT_EQ(ai().disposalScore(id), c.score) << c.type << " idle " << c.idle;
        // Held by a work, or not taking commands: kept.
        ai().objList[id].alloc = 9;
        EXPECT_EQ(ai().disposalScore(id), 0);
    }
}

TEST_F(IaGarbage, FactoriesGoOnlyWhileTwoRemainAndTowersOnlyInAGreatBase) {
    restart(1, 2);
    setTurn(100);
    const uint16_t a = unit(37, kAi, 10, 10);
    disposalReady();
    setTurn(100 + 8000);
    EXPECT_EQ(ai().disposalScore(a), 0) << "the last factory stays";
    const uint16_t b = unit(37, kAi, 20, 10);
    // Created at turn 8100, the second factory would count as just used; set back to 100, it is
    // idle for 8000 turns like the first.
    ai().objList[b].lastUp = 100;
    // n = 2: patience 0 + 8500 - 1600 = 6900.
    EXPECT_EQ(ai().disposalScore(a), 8000 - 6900);
    // An open demolition of the other one leaves one: kept.
    ai().runModule(IAMOD_GARBAGE);
    // One run opens a single demolition although both factories are overdue. The one chosen is
    // already being dealt with and the other now counts as the last, so both score 0.
    ASSERT_EQ(block().garbage.numWorkConstr, 1);
    EXPECT_EQ(ai().disposalScore(a), 0);
    EXPECT_EQ(ai().disposalScore(b), 0);

    // Towers: the two factories, 93 other buildings and a lone tower make 96.
    restart(1, 2);
    // Twelve to a row, five cells apart, in rows four cells apart: the last one stands at (42,
    // 58), and the block starts at y 30, well clear of the towers at y 4.
    for (int i = 0; i < 93; ++i) unit(44, kAi, 2 + (i % 12) * 5, 30 + (i / 12) * 4);
    const uint16_t tower = unit(42, kAi, 60, 4);
    EXPECT_EQ(ai().disposalScore(tower), 0) << "a tower among 96 buildings stays";
    // The 97th building is the one that makes the lone tower disposable.
    unit(44, kAi, 40, 4);
    EXPECT_EQ(ai().disposalScore(tower), 2016);
    // A second tower three cells away raises the score of both by the same 13.
    const uint16_t near = unit(42, kAi, 57, 4);
    EXPECT_EQ(ai().disposalScore(tower), 2016 + 13);
    EXPECT_EQ(ai().disposalScore(near), 2016 + 13);
}

TEST_F(IaGarbage, TheDisposalBuildingRequestStandsAndIsRetriedNeverRemoved) {
    restart(1, 2);
    startModule(IAMOD_GARBAGE);
    ASSERT_EQ(block().mod[IAMOD_GARBAGE].st, 16);
    ai().runModule(IAMOD_GARBAGE);
    const uint16_t r = block().garbage.reqConstr;
    ASSERT_NE(r, 0);
    EXPECT_EQ(req(r).request, IAREQ_FACTORY);
    EXPECT_EQ(req(r).tipo, 45);
    EXPECT_EQ(block().mod[IAMOD_GARBAGE].pesqMod.pesq, 0) << "research 84 is done";
    req(r).status = IAREQST_FAILED;
    // A leftover site on the failed request, to show that the retry clears it.
    req(r).x = 7;
    ai().runModule(IAMOD_GARBAGE);
    EXPECT_EQ(req(r).status, IAREQST_DEFERRED);
    EXPECT_EQ(req(r).timeOut, 15);
    EXPECT_EQ(req(r).x, 0);
    // A finished request goes straight back to waiting, without the pause a failed one gets, and
    // keeps its number, so no second request is added beside it.
    req(r).status = IAREQST_FINISHED;
    ai().runModule(IAMOD_GARBAGE);
    EXPECT_EQ(req(r).status, IAREQST_WAITING);
    EXPECT_EQ(block().garbage.reqConstr, r);
    EXPECT_EQ(requestsOf(IAMOD_GARBAGE).size(), 1u);
}

TEST_F(IaGarbage, AnIdleRobotUnitIsBroughtToTheRecyclerWhichIsToldToTakeIt) {
    restart(1, 2);
    setTurn(100);
    const uint16_t idle = unit(30, kAi, 30, 30);
    const uint16_t recycler = unit(45, kAi, 36, 30);
    unit(25, kAi, 20, 20);  // a builder: never disposed of
    disposalReady();
    // Idle since turn 100, the unit has waited 1900 turns, far past its patience of 330.
    setTurn(2000);
    ai().runModule(IAMOD_GARBAGE);
    ASSERT_EQ(block().garbage.numWorkVeic, 1);
    const uint16_t r = block().garbage.workVeic[0].nReq;
    EXPECT_EQ(req(r).request, IAREQ_MOVE_UNIT);
    EXPECT_EQ(req(r).transp[0], idle);
    EXPECT_EQ(req(r).x, 36);
    // The test stands in for the works here: the request is granted and the unit is held under the
    // request's number.
    req(r).status = IAREQST_GRANTED;
    req(r).obj = idle;
    ai().objList[idle].alloc = int16_t(r);
    recorder.clear();
    ai().runModule(IAMOD_GARBAGE);
    const std::vector<tOrder> orders = recorder.of(recycler);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].order, ORDEM_RECYCLE_UNIT | 0x80);
    EXPECT_EQ(orders[0].obj, idle);
    EXPECT_EQ(block().garbage.workVeic[0].state, 2);
    // While the unit is on its way into the recycler the work must stay open.
    objectPool[idle].state = ST_GOTO_RECYCLE;
    ai().runModule(IAMOD_GARBAGE);
    EXPECT_EQ(block().garbage.numWorkVeic, 1);
    objectPool[idle].state = ST_GUARD;
    ai().objList[idle].alloc = 0;
    // Counted as just used, the freed unit is not overdue, so this run cannot open a new work for
    // it and hide that the old one ended.
    ai().objList[idle].lastUp = 2000;
    ai().runModule(IAMOD_GARBAGE);
    EXPECT_EQ(block().garbage.numWorkVeic, 0) << "recycled or given up: the work ends";
}

class IaGarbageMarket : public IaGarbage {
protected:
    void SetUp() override {
        IaGarbage::SetUp();
        // The global market is put back in TearDown, since market_ dies with the fixture and the
        // pointer would outlive it.
        savedMarket_ = market;
        MarketSectionDef m;
        m.header.maxOffers = 4;
        for (int32_t& w : m.header.goodWeights) w = 0;
        m.header.goodWeights[2] = 1;
        // A steep curve: a dear unit's sale price passes 16 bits.
        m.curve = {250, 240, 230, 75, 20};
        m.baseOffset = 20;
        m.rerollPeriod = {10};
        m.addPeriod = {1};
        m.offersAdded = {2};
        m.normalisePeriod = {1};
        const std::vector<uint8_t> bytes = buildMarketSection(m);
        tMarketSection s;
        ASSERT_STREQ(parseMarketSection(bytes.data(), bytes.size(), s), "");
        ASSERT_EQ(market_.take(s), 1);
        market_.resetForBattle(nullptr);
        market = &market_;
    }
    void TearDown() override {
        market = savedMarket_;
        IaGarbage::TearDown();
    }
    cMarket market_;
    cMarket* savedMarket_ = nullptr;
};

TEST_F(IaGarbageMarket, AUnitWhoseSalePriceDoesNotFitTheOrderIsNotSentToTheMarket) {
    restart(0, 2);
    setTurn(100);
    // A powered market.
    const uint16_t shop = unit(20, kAi, 36, 30);
    const uint16_t plant = unit(22, kAi, 38, 30);
    objectPool[shop].state = ST_MARKET;
    grid_power_->connect(plant, 50, 0);
    grid_power_->connect(shop, 0, 10);
    struct Case {
        uint16_t price;
        bool sold;
    };
    // The order carries the price in two one-byte fields, x low and y high, so 65535 is the most
    // it can hold; a sale at 600 would travel as x 88, y 2.
    for (const Case c : {Case{300, true}, Case{65535, false}}) {
        types_[2].price = c.price;
        const uint16_t u = unit(2, kAi, 30, 30);
        const int32_t sale = market_.unitSalePrice(u);
        disposalReady();
        setTurn(100000);
        ai().runModule(IAMOD_GARBAGE);
        ASSERT_EQ(block().garbage.numWorkVeic, 1) << c.price;
        const uint16_t r = block().garbage.workVeic[0].nReq;
        ASSERT_EQ(req(r).transp[0], u);
        req(r).status = IAREQST_GRANTED;
        req(r).obj = u;
        ai().objList[u].alloc = int16_t(r);
        recorder.clear();
        ai().runModule(IAMOD_GARBAGE);
        const std::vector<tOrder> orders = recorder.of(shop);
        if (c.sold) {
            ASSERT_EQ(orders.size(), 1u);
            EXPECT_EQ(orders[0].order, ORDEM_BUY_UNIT | 0x80);
            EXPECT_EQ(orders[0].x + 256 * orders[0].y, sale);
            EXPECT_EQ(block().garbage.workVeic[0].state, 2);
        } else {
            EXPECT_GT(sale, 0xFFFF);
            EXPECT_TRUE(orders.empty()) << "a price that does not fit is never sent cut";
            // The work is closed in the same run that finds the price too high, instead of staying
            // open with nothing ordered.
            EXPECT_EQ(block().garbage.numWorkVeic, 0);
        }
        ai().objList[u].alloc = 0;
        // Both cases share one pool and the price belongs to type 2, so the first unit would take
        // the new price too and could be picked in place of the second.
        objectPool[u].flags &= ~OBJF_COMMANDABLE;  // out of the next case
        while (block().garbage.numWorkVeic) ai().dropGarbageWork(true, 0);
    }
}

}  // namespace
