// The energy module: when a plant is asked for, where it goes, how failed
// builds rest a base, and which surplus plant is demolished first.
#include "ia_upkeep_world.h"

namespace {

class IaEnergy : public IaUpkeepWorld {
protected:
    // A robot plant and a consumer in the player's pool: the plant's power
    // amount is set to `production` and the consumer demands `demand`.
    void robotBalance(int32_t production, int32_t demand) {
        if (plant_ == 0) {
            plant_ = unit(47, kAi, 20, 20);
            consumer_ = unit(37, kAi, 26, 20);
            grid_power_->addUnlinked(plant_, 0, 0);
            grid_power_->addUnlinked(consumer_, 0, 0);
        }
        setProduction(47, plant_, production);
        grid_power_->replaceAmounts(plant_, powerAmount(plant_), 0);
        grid_power_->replaceAmounts(consumer_, 0, demand);
    }
    // Sets the type's production so that the object's power amount (with its
    // research bonuses) comes to `amount`.
    void setProduction(uint16_t type, uint16_t id, int32_t amount) {
        types_[type].powerProduction = 0;
        const int32_t bonus = powerAmount(id);
        types_[type].powerProduction = uint16_t(amount - bonus);
        ASSERT_EQ(powerAmount(id), amount);
    }
    void runEnergy() { ai().runModule(IAMOD_ENERGY); }
    // The plant's type produces `amount` with the plant's research bonuses.
    void setProductionOf(uint16_t id, int32_t amount) { setProduction(objectPool[id].tipo, id, amount); }

    uint16_t plant_ = 0, consumer_ = 0;
};

TEST_F(IaEnergy, ARobotPlayerAsksForPowerBelow282AndRaisesItsPriorityAt192OrLess) {
    struct Case {
        int32_t ratio;
        bool asks;
        uint16_t state;
        int32_t prior;
    };
    const Case cases[] = {{281, true, 2, 90}, {282, false, 0, 90}, {320, false, 0, 90}, {193, true, 2, 90},
                          {192, true, 3, 100}};
    for (const Case& c : cases) {
        restart(1, 2);
        robotBalance(c.ratio, 256);
        startModule(IAMOD_ENERGY);
        ASSERT_EQ(block().mod[IAMOD_ENERGY].st, 12);
        ASSERT_EQ(block().energy.numWork, 1);
        runEnergy();
        const std::vector<tIaStep> reqs = requestsOf(IAMOD_ENERGY);
        EXPECT_EQ(reqs.empty(), !c.asks) << c.ratio;
        EXPECT_EQ(block().energy.work[0].state, c.state) << c.ratio;
        EXPECT_EQ(block().mod[IAMOD_ENERGY].prior, c.prior) << c.ratio;
        if (!c.asks || reqs.empty()) continue;
        // Research 93 is done and money is at hand: the basic plant is upgraded.
        EXPECT_EQ(reqs[0].request, IAREQ_DEMOLISH) << c.ratio;
        EXPECT_EQ(reqs[0].tipo, 48);
        EXPECT_EQ(reqs[0].transp[0], plant_);
        EXPECT_EQ(reqs[0].x, 20);
    }
}

TEST_F(IaEnergy, AtDifficultyZeroNothingIsUpgradedOrDemolishedAndTheHumanSideHasOneWork) {
    restart(1, 0);
    robotBalance(100, 256);
    startModule(IAMOD_ENERGY);
    EXPECT_EQ(ai().bestPlantOfNetwork(kFirstPowerPool + kAi), 0);
    runEnergy();
    const std::vector<tIaStep> reqs = requestsOf(IAMOD_ENERGY);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].request, IAREQ_BUILD);
    EXPECT_EQ(reqs[0].tipo, 48) << "research 93 is done and the plant affordable";
    EXPECT_EQ(reqs[0].state, 1) << "built exactly at the chosen cell";

    // Plenty of power: still nothing is demolished at difficulty 0.
    restart(1, 0);
    robotBalance(5000, 10);
    startModule(IAMOD_ENERGY);
    for (int i = 0; i < 3; ++i) runEnergy();
    EXPECT_TRUE(requestsOf(IAMOD_ENERGY).empty());
    EXPECT_EQ(block().energy.demolishState, 1);

    restart(0, 0);
    startModule(IAMOD_ENERGY);
    EXPECT_EQ(block().energy.numWork, 1);
    EXPECT_EQ(block().energy.work[0].state, 1);
    EXPECT_EQ(block().energy.work[0].base, 0xFFFF);
    restart(0, 2);
    startModule(IAMOD_ENERGY);
    EXPECT_EQ(block().energy.numWork, 3);
}

TEST_F(IaEnergy, AFailedPlantRestsTheBaseUnlessItsCellWasTaken) {
    struct Case {
        uint8_t status;
        bool takeCell;
        int32_t rest;  // baseFree[0] - now, or -1 for none
    };
    const Case cases[] = {{IAREQST_FAILED, false, 150}, {IAREQST_FAILED, true, -1}, {IAREQST_GRANTED, false, -1},
                          {IAREQST_FINISHED, false, -1}};
    for (const Case& c : cases) {
        restart(1, 0);
        robotBalance(100, 256);
        startModule(IAMOD_ENERGY);
        setTurn(500);
        runEnergy();
        const uint16_t r = block().energy.work[0].nReq;
        ASSERT_NE(r, 0);
        req(r).status = c.status;
        uint16_t blocker = 0;
        if (c.takeCell) blocker = unit(13, 1, req(r).x, req(r).y);
        setTurn(600);
        runEnergy();
        EXPECT_EQ(block().energy.work[0].state, 0) << int(c.status);
        EXPECT_EQ(block().energy.work[0].base, 0xFFFF);
        EXPECT_TRUE(requestsOf(IAMOD_ENERGY).empty()) << "the request is dropped";
        EXPECT_EQ(block().energy.baseFree[0], c.rest < 0 ? 0 : 600 + c.rest) << int(c.status) << c.takeCell;
        // Without a rest the plant is planned again on the next run.
        runEnergy();
        EXPECT_EQ(requestsOf(IAMOD_ENERGY).size(), c.rest < 0 ? 1u : 0u) << int(c.status) << c.takeCell;
        if (blocker) {
            grid_->setObjTer(objectPool[blocker].xCel, objectPool[blocker].yCel, 0);
            lists_->freeUnit(blocker);
        }
    }
}

TEST_F(IaEnergy, ARobotPlantGoesToTheBestCellNearTheMainBaseOrToTheMainBaseItself) {
    restart(1, 2);
    for (int x = 0; x < kMapSide; ++x)
        for (int y = 0; y < kMapSide; ++y) grid_->setTerrainClass(x, y, 1);
    int32_t x = 32, y = 32;
    EXPECT_EQ(ai().placeRobotPlant(x, y), 0);
    EXPECT_EQ(x, 32);

    // Two open patches west of a main base at (12, 32): one first usable six
    // rings out, one at the map's edge seven rings out, whose edge bonus
    // outweighs the ring.
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            grid_->setTerrainClass(19 + dx, 32 + dy, 0);
            grid_->setTerrainClass(4 + dx, 32 + dy, 0);
        }
    x = 12, y = 32;
    ASSERT_EQ(ai().placeRobotPlant(x, y), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 33) << "the first of the equal cells in the ring's walk";
}

TEST_F(IaEnergy, WithoutAnyBuildableCellTheRobotPlantIsAskedForAtTheMainBase) {
    restart(1, 0);
    for (int x = 0; x < kMapSide; ++x)
        for (int y = 0; y < kMapSide; ++y) grid_->setTerrainClass(x, y, 1);
    robotBalance(100, 256);
    startModule(IAMOD_ENERGY);
    runEnergy();
    const std::vector<tIaStep> reqs = requestsOf(IAMOD_ENERGY);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].x, 32);
    EXPECT_EQ(reqs[0].y, 32);
}

TEST_F(IaEnergy, BasicPlantsGoBeforeAdvancedOnesTheWorstPlacedFirstAndNeverBelow320) {
    restart(1, 2);
    robotBalance(1000, 100);
    // A second basic plant at the map's edge (a better site) and an advanced one.
    const uint16_t edge = unit(47, kAi, 4, 30);
    const uint16_t advanced = unit(48, kAi, 30, 40);
    types_[48].powerProduction = 0;
    grid_power_->addUnlinked(edge, powerAmount(edge), 0);
    grid_power_->addUnlinked(advanced, powerAmount(advanced), 0);
    grid_power_->replaceAmounts(plant_, powerAmount(plant_), 0);
    // Ratio 2000 x 256 / 100: any one plant may go; the centre basic plant first.
    EXPECT_EQ(ai().chooseDemolition(), plant_);
    EXPECT_LT(ai().powerSiteScore(20, 20, 0, 47), ai().powerSiteScore(4, 30, 0, 47));
    EXPECT_EQ(ai().bestPlantOfNetwork(kFirstPowerPool + kAi), edge) << "the best-placed plant is upgraded first";

    // Without one basic plant the ratio falls below 320 (1020 x 256 / 1000):
    // only the advanced plant (20 from its research) may go.
    grid_power_->replaceAmounts(consumer_, 0, 1000);
    EXPECT_EQ(ai().chooseDemolition(), advanced);
    // With the balance itself below 320 nothing goes.
    grid_power_->replaceAmounts(consumer_, 0, 2000);
    EXPECT_EQ(ai().chooseDemolition(), 0);

    // The demolition machine files the request for the chosen plant.
    grid_power_->replaceAmounts(consumer_, 0, 100);
    startModule(IAMOD_ENERGY);
    setTurn(10);
    ai().runDemolish();
    ASSERT_EQ(block().energy.demolishState, 2);
    const tIaStep& r = req(block().energy.demolishReq);
    EXPECT_EQ(r.request, IAREQ_DEMOLISH);
    EXPECT_EQ(r.num, 2);
    EXPECT_EQ(r.tipo, 0);
    EXPECT_EQ(r.transp[0], plant_);
    req(block().energy.demolishReq).status = IAREQST_FAILED;
    ai().runDemolish();
    EXPECT_EQ(block().energy.demolishState, 1);
    EXPECT_EQ(block().energy.freezeDemolish, 160);
    EXPECT_TRUE(requestsOf(IAMOD_ENERGY).empty());
}

TEST_F(IaEnergy, AHumanBaseGivesUpTheWorstPlacedPlantOfItsOwnNetworkWhileTheRestKeeps320) {
    restart(0, 2);
    types_[22].sight = 8;
    types_[13].sight = 8;
    const uint16_t inner = unit(22, kAi, 18, 20);
    const uint16_t edge = unit(22, kAi, 11, 20);
    const uint16_t consumer = unit(13, kAi, 15, 20);
    setProductionOf(inner, 1000);
    grid_power_->connect(inner, 1000, 0);
    grid_power_->connect(edge, 1000, 0);
    grid_power_->connect(consumer, 0, 100);
    ASSERT_EQ(grid_power_->group(inner), grid_power_->group(edge));
    ASSERT_EQ(grid_power_->group(inner), grid_power_->group(consumer));
    for (uint16_t id : {inner, edge, consumer})
        addBaseBuilding(id, objectPool[id].tipo, objectPool[id].xCel, objectPool[id].yCel, kAi);
    EXPECT_EQ(ai().chooseDemolition(), inner) << "the plant away from the edge scores lower";
    // 1000 x 256 / 801 is 319: neither plant may go.
    grid_power_->replaceAmounts(consumer, 0, 801);
    EXPECT_EQ(ai().chooseDemolition(), 0);
    grid_power_->replaceAmounts(consumer, 0, 800);
    EXPECT_EQ(ai().chooseDemolition(), inner);
}

TEST_F(IaEnergy, AHumanBaseCountsAWindPlantBelowCalmAsNoPowerAndTheNeediestBaseComesFirst) {
    restart(0, 0);
    const auto savedWind = creationHooks.windValue;
    creationHooks.windValue = [] { return int32_t(0); };
    types_[22].powerProduction = 5;
    types_[13].powerDemand = 20;
    // Base A: a wind plant and a small consumer; base B: a larger consumer.
    const uint16_t wind = unit(22, kAi, 10, 10);
    const uint16_t small = unit(13, kAi, 12, 10);
    const uint16_t large = unit(13, kAi, 50, 50);
    EXPECT_EQ(powerAmount(wind), 0) << "wind 0 takes 50 off: no power, not a wrapped 16-bit figure";
    grid_power_->connect(wind, powerAmount(wind), 0);
    grid_power_->connect(small, 0, 20);
    grid_power_->connect(large, 0, 40);
    for (uint16_t id : {wind, small, large}) addBaseBuilding(id, objectPool[id].tipo, objectPool[id].xCel, objectPool[id].yCel, kAi);
    const int32_t baseA = players->state(kAi)->baseRegion[1][1], baseB = players->state(kAi)->baseRegion[6][6];
    ASSERT_NE(baseA, baseB);

    tIaPowerRecord rec;
    ai().analyseBasePower(baseA, rec);
    EXPECT_EQ(rec.production, 0);
    EXPECT_EQ(rec.need, 20);
    EXPECT_EQ(rec.ratio, 0);

    startModule(IAMOD_ENERGY);
    runEnergy();
    // Both bases stand at ratio 0: the one with the greater demand is served.
    EXPECT_EQ(block().energy.work[0].base, baseB);
    EXPECT_EQ(block().energy.work[0].state, 3) << "ratio 0 is urgent";
    EXPECT_EQ(block().mod[IAMOD_ENERGY].prior, 100);
    const std::vector<tIaStep> reqs = requestsOf(IAMOD_ENERGY);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].request, IAREQ_BUILD);
    EXPECT_EQ(reqs[0].tipo, 23) << "affordable with research 13 done; only the upgrade needs difficulty 1";
    EXPECT_LE(iasupport::chebyshev(reqs[0].x, reqs[0].y, 50, 50), 3);
    creationHooks.windValue = savedWind;
}

}  // namespace
