// The reconnaissance module on the pool world's 64 x 64 map (8 x 8 sectors):
// scout sectors and fog targets, the force count after a sight, the scout
// machine's freezes and the choice between a stale site and a player.
#include "ia_pool_world.h"

#include "base/random.h"

namespace {

class IaReconTest : public IaPoolWorld {
protected:
    void SetUp() override {
        IaPoolWorld::SetUp();
        savedRnd_ = rnd;
        rnd = &random_;
        block().agLev = IALEVEL_EXPANSIONIST;
    }
    void TearDown() override {
        rnd = savedRnd_;
        IaPoolWorld::TearDown();
    }
    tDataIA& block() { return ia_->dataIA[kAi]; }
    tIaModule& recon() { return block().mod[IAMOD_RECON]; }
    // Every sector of the player explored except the ones listed.
    void exploreAllBut(std::initializer_list<std::pair<int, int>> open) {
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 32; ++y) sector(kAi, x, y).flags = RECON_EXPLORED;
        for (auto [x, y] : open) sector(kAi, x, y).flags = 0;
    }
    // A unit with one weapon slot (damage, reload, layers) at full upkeep.
    uint16_t armed(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = spawn(type, owner, x, y);
        objectPool[id].set<uint8_t>(OFS_MAINT, 100);
        return id;
    }
    void arm(uint16_t type, int slot, uint16_t damage, uint8_t reload, uint8_t layers) {
        types_[type].weaponDamage[slot] = damage;
        types_[type].reloadDelay[slot] = reload;
        types_[type].weaponMask[slot] = layers;
    }
    cRandom random_;
    cRandom* savedRnd_ = nullptr;
};

TEST_F(IaReconTest, FirstRunSwitchesOffBelowExpansionistAndClearsTheDataOtherwise) {
    recon().st = 1;
    block().agLev = IALEVEL_CONSERVATIVE;
    ia_->reconModule();
    EXPECT_EQ(recon().st, 0);

    recon().st = 1;
    block().agLev = IALEVEL_EXPANSIONIST;
    block().recon.damTer[1] = 77;
    block().recon.stScout = 2;
    multi_->tickObjAtual = 500;
    ia_->reconModule();
    EXPECT_EQ(recon().st, 9);
    EXPECT_EQ(recon().intelMod.tipo, IA_NO_INTEL_WISH);
    EXPECT_EQ(block().recon.damTer[1], 0);
    EXPECT_EQ(block().recon.stScout, 0);
    EXPECT_EQ(block().recon.freezeScout, 500);
    EXPECT_EQ(block().recon.freezeQuad, 500);
}

// The unit stands in sector (1, 1).
TEST_F(IaReconTest, ScoutSectorIsTheLeastThreatenedUnexploredOneNearestFirst) {
    const uint16_t scout = own(2, 12, 12);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> open;
        std::vector<std::pair<std::pair<int, int>, int16_t>> fire;  // hostile fire against ground
        int sx, sy;
    };
    const Case cases[] = {
        {"all explored: its own sector", {}, {}, 1, 1},
        {"one open sector", {{6, 2}}, {}, 6, 2},
        {"equal threat: the nearer", {{7, 7}, {3, 1}}, {}, 3, 1},
        {"lower threat beats nearer", {{3, 1}, {7, 7}}, {{{3, 2}, 50}}, 7, 7},
        {"sectors beyond the map never", {{8, 0}, {20, 20}}, {}, 1, 1},
    };
    for (const Case& c : cases) {
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 32; ++y) sector(kAi, x, y) = tReconSector{};
        exploreAllBut({});
        for (auto [x, y] : c.open) sector(kAi, x, y).flags = 0;
        for (auto [at, v] : c.fire) sector(kAi, at.first, at.second).hostileFireGround = v;
        int32_t sx = -1, sy = -1;
        ia_->chooseScoutSector(scout, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.name;
        EXPECT_EQ(sy, c.sy) << c.name;
    }
}

TEST_F(IaReconTest, FogTargetIsTheCornerFacingMostUnexploredNeighbours) {
    block().mainX = 4;
    block().mainY = 4;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> open;
        int found, x, y;
    };
    // Hostile fire in the explored sector (2, 2) makes (3, 3) the most
    // threatened open sector; its open neighbours on row or column 4 share none of it.
    sector(kAi, 2, 2).hostileFireGround = 50;
    const Case cases[] = {
        {"all explored", {}, 0, 0, 0},
        {"only the base sector: threat and distance 0", {{0, 0}}, 0, 0, 0},
        {"lone sector without threat: the farthest, quadrant 0", {{5, 5}, {4, 5}}, 1, 40, 40},
        {"north-east and east neighbours: quadrant 1", {{3, 3}, {4, 2}, {4, 3}}, 1, 31, 24},
        {"south-east block: quadrant 2", {{3, 3}, {4, 4}, {3, 4}, {4, 3}}, 1, 31, 31},
        {"east alone ties quadrants 1 and 2: the first", {{3, 3}, {4, 3}}, 1, 31, 24},
        {"south-west neighbour: quadrant 3", {{3, 3}, {2, 4}}, 1, 24, 31},
        {"beyond the map never", {{9, 9}, {30, 30}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        exploreAllBut({});
        for (auto [x, y] : c.open) sector(kAi, x, y).flags = 0;
        int32_t x = 0, y = 0;
        EXPECT_EQ(ia_->chooseFogTarget(x, y), c.found) << c.name;
        if (c.found == 0) continue;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

// A fog wish on unexplored ground asks for the side's own operation and
// holds the next one back 300 ticks on the human side, 600 on the robot side.
TEST_F(IaReconTest, AFogWishOnUnexploredGroundWaitsByTheSide) {
    struct Case {
        int32_t side, tipo, wait;
    };
    for (const Case c : {Case{0, 1, 300}, Case{1, 7, 600}}) {
        SCOPED_TRACE(c.side);
        table_->info(kAi)->side = uint8_t(c.side);
        block().mainX = 4;
        block().mainY = 4;
        recon().st = 9;
        recon().intelMod = tIaIntelWish{};
        recon().intelMod.tipo = 12;
        block().recon.freezeQuad = 1000;
        exploreAllBut({{5, 5}});
        multi_->tickObjAtual = 1000;
        ia_->curIa = kAi;
        ia_->reconModule();
        EXPECT_EQ(recon().intelMod.tipo, c.tipo);
        EXPECT_EQ(recon().intelMod.x, 40);
        EXPECT_EQ(recon().intelMod.y, 40);
        EXPECT_EQ(recon().intelMod.prior, 1000);
        EXPECT_EQ(block().recon.freezeQuad, 1000 + c.wait);
    }
}

TEST_F(IaReconTest, ForceSurveyAddsRatesAndHitPointsByLayer) {
    arm(2, 0, 20, 5, TARGET_GROUND);              // ground unit, hits ground: 20 x 15 / 5 = 60
    arm(3, 0, 10, 3, TARGET_GROUND | TARGET_AIR); // ground unit, hits both: 50
    arm(8, 0, 8, 4, TARGET_AIR);                  // air unit, hits air: 30
    arm(35, 0, 4, 2, TARGET_GROUND);              // factor 75: 150
    arm(10, 1, 6, 3, TARGET_AIR);                 // type 10's second weapon needs no research: 30
    types_[10].weaponDamage[0] = 6;               // (it fires its first slot's damage without research 43)
    arm(20, 0, 99, 1, TARGET_GROUND);             // a building: never counted
    arm(4, 0, 5000, 1, TARGET_GROUND);            // 75,000 kept to 16 bits: 9,464
    armed(2, kEnemy, 10, 10);
    armed(3, kEnemy, 11, 10);
    armed(8, kEnemy, 12, 10);
    armed(35, kEnemy, 13, 10);
    armed(10, kEnemy, 14, 10);
    armed(20, kEnemy, 15, 10);
    armed(2, kAlly, 16, 10);
    block().recon.plUpdate[kEnemy] = 123;
    const tIaReconData before = block().recon;
    ia_->surveyPlayerForces(kEnemy);
    const tIaReconData& r = block().recon;
    EXPECT_EQ(r.damTer[kEnemy], 60 + 50 + 150);
    EXPECT_EQ(r.damAer[kEnemy], 50 + 30 + 30);
    EXPECT_EQ(r.hpTer[kEnemy], 400);  // types 2, 3, 35, 10
    EXPECT_EQ(r.hpAer[kEnemy], 100);
    EXPECT_EQ(r.damTerTer[kEnemy], 260);
    EXPECT_EQ(r.damTerAer[kEnemy], 80);
    EXPECT_EQ(r.damAerAer[kEnemy], 30);
    EXPECT_EQ(r.damAerTer[kEnemy], 0);
    EXPECT_EQ(r.hpTerTer[kEnemy], 300);
    EXPECT_EQ(r.hpTerAer[kEnemy], 200);
    EXPECT_EQ(r.hpAerAer[kEnemy], 100);
    EXPECT_EQ(r.plUpdate[kEnemy], 123);
    EXPECT_EQ(r.damTer[kAlly], before.damTer[kAlly]);

    armed(4, kEnemy, 17, 10);
    ia_->surveyPlayerForces(kEnemy);
    EXPECT_EQ(block().recon.damTer[kEnemy], 260 + (75000 & 0xFFFF));

    // A player who lost still has hit points but no firepower.
    table_->state(kEnemy)->battleStatus = PLSTATUS_LOST;
    ia_->surveyPlayerForces(kEnemy);
    EXPECT_EQ(block().recon.damTer[kEnemy], 0);
    EXPECT_EQ(block().recon.damAer[kEnemy], 0);
    EXPECT_EQ(block().recon.hpTer[kEnemy], 500);
    EXPECT_EQ(block().recon.hpTerTer[kEnemy], 0);
}

TEST_F(IaReconTest, ScoutRequestWaitsForItsFreezeAndAGrantedScoutFreezesTheNext) {
    recon().st = 9;
    block().recon.freezeScout = 100;
    multi_->tickObjAtual = 99;
    ia_->runScout();
    EXPECT_EQ(recon().ptReq, 0);
    EXPECT_EQ(block().recon.stScout, 0);

    multi_->tickObjAtual = 100;
    ia_->runScout();
    const uint16_t r = recon().ptReq;
    ASSERT_NE(r, 0);
    EXPECT_EQ(ia_->reqList[r].tipo, 8);
    EXPECT_EQ(ia_->reqList[r].request, IAREQ_WORKER);
    EXPECT_EQ(ia_->reqList[r].timeOut, 300);
    EXPECT_EQ(block().recon.stScout, 1);

    const uint16_t scout = own(8, 20, 20);
    ia_->reqList[r].status = IAREQST_GRANTED;
    ia_->reqList[r].obj = scout;
    ia_->runScout();
    EXPECT_EQ(block().recon.stScout, 2);
    EXPECT_EQ(block().recon.objScout, scout);
    EXPECT_EQ(block().recon.freezeScout, 100 + 1050);
    EXPECT_EQ(objectPool[scout].refCont, 1);

    // Lost: released, the reference taken back, the request removed, and no
    // new request before the freeze.
    objectPool[scout].state = ST_DYING;
    ia_->runScout();
    EXPECT_EQ(block().recon.stScout, 0);
    EXPECT_EQ(block().recon.objScout, 0);
    EXPECT_EQ(objectPool[scout].refCont, 0);
    EXPECT_EQ(recon().ptReq, 0);
    multi_->tickObjAtual = 1149;
    ia_->runScout();
    EXPECT_EQ(recon().ptReq, 0);

    // After the knowledge reset the freeze doubles.
    recon().st = 10;
    multi_->tickObjAtual = 1150;
    ia_->runScout();
    ASSERT_NE(recon().ptReq, 0);
    const uint16_t second = own(8, 21, 21);
    ia_->reqList[recon().ptReq].status = IAREQST_GRANTED;
    ia_->reqList[recon().ptReq].obj = second;
    ia_->runScout();
    EXPECT_EQ(block().recon.freezeScout, 1150 + 2100);
}

TEST_F(IaReconTest, AFailedScoutRequestIsDroppedAndAnIdleScoutIsSentWithDyBeforeDx) {
    recon().st = 9;
    ia_->runScout();
    ia_->reqList[recon().ptReq].status = IAREQST_FAILED;
    ia_->runScout();
    EXPECT_EQ(recon().ptReq, 0);
    EXPECT_EQ(block().recon.stScout, 0);

    exploreAllBut({});
    ia_->runScout();
    const uint16_t scout = own(2, 20, 20);  // sector (2, 2)
    ia_->reqList[recon().ptReq].status = IAREQST_GRANTED;
    ia_->reqList[recon().ptReq].obj = scout;
    ia_->runScout();
    queue_->reset();
    cRandom copy = random_;
    const int32_t dy = copy.nextInt(8), dx = copy.nextInt(8);
    ia_->runScout();
    const std::vector<tOrder> sent = orders(scout);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].order, ORDEM_MOVE);
    EXPECT_EQ(sent[0].x, 16 + dx);
    EXPECT_EQ(sent[0].y, 16 + dy);
}

// On a map whose side is no multiple of 8 the cells past the last whole
// sector form a strip no sector counts. A scout there with every sector
// explored tours its own partial sector: the drawn cell is kept on the map.
TEST_F(IaReconTest, AScoutTouringAPartialEdgeSectorStaysOnTheMap) {
    battleMapSize.set(60, 61);
    recon().st = 9;
    exploreAllBut({});
    ia_->runScout();
    const uint16_t scout = own(2, 58, 59);  // sector (7, 7), cells 56..63 of which 56..59 and 56..60 lie on the map
    ia_->reqList[recon().ptReq].status = IAREQST_GRANTED;
    ia_->reqList[recon().ptReq].obj = scout;
    ia_->runScout();
    ASSERT_EQ(block().recon.stScout, 2);
    int clampedX = 0, clampedY = 0;
    for (int tour = 0; tour < 24; ++tour) {
        queue_->reset();
        objectPool[scout].contOrders = 0;  // the last tour is over
        cRandom copy = random_;
        const int32_t dy = copy.nextInt(8), dx = copy.nextInt(8);
        ia_->runScout();
        const std::vector<tOrder> sent = orders(scout);
        ASSERT_EQ(sent.size(), 1u) << tour;
        EXPECT_EQ(sent[0].x, std::min(56 + dx, 59)) << dx;
        EXPECT_EQ(sent[0].y, std::min(56 + dy, 60)) << dy;
        clampedX += 56 + dx > 59;
        clampedY += 56 + dy > 60;
    }
    EXPECT_GT(clampedX, 0);
    EXPECT_GT(clampedY, 0);
}

TEST_F(IaReconTest, SightOrSiteWishTakesTheStalestSiteOrEnemyWithOneDrawEach) {
    recon().st = 9;
    tPlayerState& s = *table_->state(kAi);
    s.numOreList = 2;
    s.oreList[0] = tOreSite{0, 0, 255, 8, 10, 11, 0, 10};
    s.oreList[1] = tOreSite{0, 0, 255, 8, 20, 21, 0, 10};
    // Seen 1,495 ticks ago at most 1,504 with the draw: a site is only taken
    // above 1,500; both are equally old, so the first wins unless its draw is lower.
    multi_->tickObjAtual = 1495;
    cRandom copy = random_;
    const int32_t a = copy.nextInt(10), b = copy.nextInt(10);
    const int32_t draws = random_.draws();
    const int32_t placed = ia_->chooseSightOrSiteWish();
    EXPECT_EQ(random_.draws() - draws, 2);  // no sight target: the enemy was never met
    const bool anyOld = 1495 + a > 1500 || 1495 + b > 1500;
    EXPECT_EQ(placed, anyOld ? 1 : 0);
    if (anyOld) {
        const int first = 1495 + a > 1500 && a >= b ? 0 : 1;
        EXPECT_EQ(recon().intelMod.tipo, 1);
        EXPECT_EQ(recon().intelMod.x, s.oreList[first].x);
        EXPECT_EQ(recon().intelMod.prior, 1000);
    }
    multi_->tickObjAtual = 1000;
    EXPECT_EQ(ia_->chooseSightOrSiteWish(), 0);  // seen less than 1,500 ticks ago
}

TEST_F(IaReconTest, AnsweredSightCountsTheTargetAndFailureOnlyRefreshesAKnownCount) {
    recon().st = 10;
    arm(2, 0, 20, 5, TARGET_GROUND);
    armed(2, kEnemy, 10, 10);
    multi_->tickObjAtual = 3000;
    tIaIntelWish& wish = recon().intelMod;
    wish = tIaIntelWish{1000, 0, 3, 0, 0, uint8_t(kEnemy)};
    EXPECT_EQ(ia_->reconWishAnswered(), 1);  // waiting
    wish.st = 2;
    EXPECT_EQ(ia_->reconWishAnswered(), 0);
    EXPECT_EQ(block().recon.plUpdate[kEnemy], 0);  // never counted: stays 0
    EXPECT_EQ(wish.tipo, IA_NO_INTEL_WISH);
    wish = tIaIntelWish{1000, 1, 9, 0, 0, uint8_t(kEnemy)};
    ia_->reconWishAnswered();
    EXPECT_EQ(block().recon.plUpdate[kEnemy], 3000);
    EXPECT_EQ(block().recon.damTer[kEnemy], 60);
}

}  // namespace
