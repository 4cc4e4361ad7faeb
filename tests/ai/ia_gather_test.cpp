// The resource gathering module on the pool world's 64 x 64 map: the caps of
// a new site, why a site is refused, the installation chosen, the works'
// requests and their batch numbers, the empty site cell, and the salvage
// machine's whole cycle.
#include "ia_pool_world.h"

#include <utility>

#include "ai/ia_support.h"
#include "base/byte_codec.h"
#include "world/map/cell_grid.h"

namespace {

constexpr uint16_t kSiteM = 16, kSiteS = 17, kProcessing = 15, kGatherer = 1, kMain = 12;

class IaGatherTest : public IaPoolWorld {
public:
    // For the case tables' set-up functions.
    using IaPoolWorld::grid_;
    using IaPoolWorld::sector;
    using IaPoolWorld::spawn;

protected:
    void SetUp() override {
        IaPoolWorld::SetUp();
        types_[255].kind = TYPEKIND_OTHER;
        types_[255].ground = 1;
        types_[256].kind = TYPEKIND_OTHER;
        types_[256].ground = 1;
        types_[kProcessing].price = 700;
        types_[kGatherer].price = 50;
        block().agLev = IALEVEL_EXPANSIONIST;
        block().mainX = 32;
        block().mainY = 32;
        gather().st = 11;
    }
    tDataIA& block() { return ia_->dataIA[kAi]; }
    tIaModule& gather() { return block().mod[IAMOD_GATHER]; }
    tIaGatherData& works() { return block().gather; }
    tIaStep& req(uint16_t r) { return ia_->reqList[r]; }

    // A free site object on the map and the player's memory of it.
    uint16_t site(int x, int y, uint8_t kind, uint8_t amount, uint8_t owner = 8, int32_t player = kAi) {
        const uint16_t id = spawn(255, owner, x, y);
        objectPool[id].set<uint8_t>(OFS_SITE_KIND, kind);
        objectPool[id].set<uint8_t>(OFS_SITE_RICHNESS, amount);
        remember(player, x, y, kind, amount, owner);
        return id;
    }
    void remember(int32_t player, int x, int y, uint8_t kind, uint8_t amount, uint8_t owner = 8, uint16_t type = 255) {
        tPlayerState& s = *table_->state(player);
        s.oreList[s.numOreList++] = tOreSite{0, 0, type, owner, uint8_t(x), uint8_t(y), kind, amount};
    }
    int32_t addWork(int x, int y, uint16_t building) {
        tIaGatherWork& w = works().workList[works().numWork++];
        w = tIaGatherWork{};
        w.x = uint8_t(x);
        w.y = uint8_t(y);
        w.tipoConstr = building;
        return works().numWork - 1;
    }
    // A fresh map for the next row of a case table: no objects, no site
    // remembered, no sector seen, no work.
    void freshMap() {
        clearObjectPool();
        lists_ = std::make_unique<cObjectLists>();
        objectLists = lists_.get();
        grid_->clear();
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 32; ++y) sector(kAi, x, y) = tReconSector{};
        table_->state(kAi)->numOreList = 0;
        table_->state(kEnemy)->numOreList = 0;
        works().numWork = 0;
    }
    // A processing site at (20, 20), sector (2, 2), with its site building
    // standing, and a standalone site after it; the first work's requests.
    tIaGatherWork twoSitesTheFirstBuilt(uint16_t& building) {
        ia_->difficulty = 0;
        site(20, 20, 0, 100);
        site(44, 36, 0, 100);
        addWork(20, 20, kSiteM);
        addWork(44, 36, kSiteS);
        ia_->updateSiteWorks();
        const tIaGatherWork first = works().workList[0];
        building = own(kSiteM, 20, 20);
        req(first.nReq[0]).status = IAREQST_GRANTED;
        req(first.nReq[0]).obj = building;
        return first;
    }
    // The batch numbers of the module's list in list order.
    std::vector<uint16_t> batches() {
        std::vector<uint16_t> out;
        for (uint16_t r = gather().ptReq; r != 0; r = req(r).next) out.push_back(req(r).num);
        return out;
    }
};

TEST_F(IaGatherTest, NewSiteCapFollowsDifficultyAndTheRichestHumanEnemy) {
    struct Case {
        const char* name;
        int32_t difficulty;
        bool humanEnemy;
        uint8_t amount;   // kind 0: scaled x 1.5
        bool chosen;
    };
    // The enemy owns sites worth 90; an existing work's site is worth 60.
    const Case cases[] = {
        {"difficulty 2: 150 kept", 2, true, 100, true},
        {"difficulty 2: 151 refused", 2, true, 101, false},
        {"difficulty 0: 90 + 100 - 60 = 130 kept", 0, true, 87, true},
        {"difficulty 0: 132 refused", 0, true, 88, false},
        {"difficulty 1: 90 + 200 - 60 = 230 kept", 1, true, 153, true},
        {"difficulty 1: 231 refused", 1, true, 154, false},
        {"no human enemy: 150, works not counted", 0, false, 100, true},
        {"no human enemy: 151 refused", 0, false, 101, false},
    };
    for (const Case& c : cases) {
        freshMap();
        ia_->difficulty = c.difficulty;
        table_->info(kEnemy)->kind = c.humanEnemy ? PLKIND_HUMAN : PLKIND_COMPUTER;
        remember(kEnemy, 50, 50, 0, 60, uint8_t(kEnemy));
        remember(kEnemy, 52, 50, 0, 60, 8);  // not the enemy's own: not counted
        site(10, 10, 0, 40);
        addWork(10, 10, kSiteS);
        site(20, 20, 0, c.amount);
        EXPECT_EQ(ia_->chooseNewSite(), c.chosen ? 1 : -1) << c.name;
    }
}

// Against a human enemy without sites the cap is the margin alone; when the
// sites within it cannot be used (an enemy stands by them) or have run dry
// (richness at its floor) the player would gather little or nothing for good.
// While none of its works stands on a usable site that still yields more, it
// takes the best usable free site past the cap.
TEST_F(IaGatherTest, WithoutAUsableSiteThePlayerTakesTheBestUsableFreeSitePastTheCap) {
    struct Case {
        const char* name;
        bool work;          // a work on the site within the cap, at (44, 36)
        bool workGuarded;   // an enemy next to the site within the cap
        bool pastGuarded;   // an enemy next to the rich sites
        bool othersOwn;     // the rich sites are another player's
        uint8_t richness;   // of the site within the cap; 25 is the floor
        int32_t chosen;     // remembered index, -1 none
    };
    const Case cases[] = {
        {"a usable work keeps the cap", true, false, false, false, 40, -1},
        {"a work one step above the floor keeps the cap", true, false, false, false, 26, -1},
        {"the only work dry: the nearer rich site", true, false, false, false, 25, 2},
        {"the only work guarded: the nearer rich site", true, true, false, false, 40, 2},
        {"no work, the site within the cap usable: that one", false, false, false, false, 40, 0},
        {"no work, the site within the cap guarded: the nearer rich site", false, true, false, false, 40, 2},
        {"the rich sites guarded too", true, true, true, false, 40, -1},
        {"the only work dry, the rich sites guarded", true, false, true, false, 25, -1},
        {"the rich sites another player's", true, true, false, true, 40, -1},
    };
    for (const Case& c : cases) {
        freshMap();
        ia_->difficulty = 0;
        table_->info(kEnemy)->kind = PLKIND_HUMAN;  // owns no site: the cap is 100
        site(44, 36, 0, c.richness);               // at most 60, within the cap
        if (c.work) addWork(44, 36, kSiteS);
        if (c.workGuarded) sector(kAi, 5, 4).hostileUnits = 1;
        const uint8_t owner = c.othersOwn ? uint8_t(kEnemy) : 8;
        site(12, 12, 0, 100, owner);  // 150, far from the main building
        site(20, 20, 0, 100, owner);  // 150, nearer
        if (c.pastGuarded) sector(kAi, 1, 1).hostileUnits = sector(kAi, 2, 2).hostileUnits = 1;
        const int32_t before = works().numWork;
        EXPECT_EQ(ia_->chooseNewSite(), c.chosen) << c.name;
        EXPECT_EQ(works().numWork, before) << c.name;
    }
}

// Enemies stand by every free site and the player holds none: each choice
// refused counts toward the danger bound, and past it the site whose blocks
// are least dangerous is taken; with a work of its own nothing is counted.
TEST_F(IaGatherTest, WithEnemiesByEveryFreeSiteTheLeastDangerousIsTakenPastTheBound) {
    for (const bool work : {false, true}) {
        SCOPED_TRACE(work ? "a work of its own" : "no work");
        freshMap();
        ia_->difficulty = 2;  // no cap
        ia_->dangerRefusals[kAi] = 0;
        site(12, 12, 0, 100);  // blocks (1, 1) and (2, 2) under enemy fire
        site(20, 20, 0, 100);
        site(44, 36, 0, 100);  // an enemy stands by, without fire
        for (int b : {1, 2}) sector(kAi, b, b).hostileUnits = 1;
        sector(kAi, 2, 2).hostileFireGround = 30;
        sector(kAi, 5, 4).hostileUnits = 1;
        if (work) addWork(60, 60, kSiteS);  // on no site: unusable
        for (int n = 1; n <= cIA::kDangerRefusalBound; ++n) {
            EXPECT_EQ(ia_->chooseNewSite(), -1) << n;
            EXPECT_EQ(ia_->dangerRefusals[kAi], work ? 0 : n);
        }
        EXPECT_EQ(ia_->chooseNewSite(), work ? -1 : 2);
    }
}

// The attack waits while the player has free sites to take; it counts only
// those it will really take. Against a human enemy that owns no site the cap
// is the margin alone, and a richer site would hold the attack back for good.
// A site a work holds counts while its site building is being made or the
// money and the balance (income less upkeep and research) pay for it (100
// credits here) within 600 ticks: a player whose income all goes to upkeep
// never pays, and would wait for the site for good.
TEST_F(IaGatherTest, OnlyFreeSitesThePlayerWillStillTakeAreCountedForTheAttack) {
    constexpr int kWaiting = IAREQST_WAITING, kTaken = IAREQST_TAKEN, kNone = -1;
    struct Case {
        const char* name;
        int32_t difficulty;
        uint8_t level;
        uint8_t amount;  // kind 0: scaled x 1.5
        bool worked;     // a work already holds the site
        bool guarded;    // a hostile unit stands next to it
        bool gatherOff;
        int32_t credits;
        int32_t balance;  // a window's income less its costs
        int building;     // the status of the work's site building request
        int32_t counted;
    };
    // The human enemy owns no site: the cap is 100 at difficulty 0, 200 at 1,
    // 150 at 2.
    const uint8_t kExp = IALEVEL_AGGRESSIVE_EXP;
    const Case cases[] = {
        {"difficulty 0: 99 within 0 + 100", 0, kExp, 66, false, false, false, 100, 0, kNone, 1},
        {"difficulty 0: 150 past 0 + 100", 0, kExp, 100, false, false, false, 100, 0, kNone, 0},
        {"difficulty 1: 201 past 0 + 200", 1, kExp, 134, false, false, false, 100, 0, kNone, 0},
        {"difficulty 2: 150 within its own cap", 2, kExp, 100, false, false, false, 100, 0, kNone, 1},
        {"past the cap but already a work", 0, kExp, 100, true, false, false, 100, 0, kNone, 1},
        {"within the cap but guarded", 0, kExp, 66, false, true, false, 100, 0, kNone, 0},
        {"a level that adds no work", 0, IALEVEL_AGGRESSIVE, 66, false, false, false, 100, 0, kNone, 0},
        {"a level that adds no work, the site a work", 0, IALEVEL_AGGRESSIVE, 66, true, false, false, 100, 0, kNone, 1},
        {"gathering off", 0, kExp, 66, false, false, true, 100, 0, kNone, 0},
        {"within the cap, no work yet and no money", 0, kExp, 66, false, false, false, 0, 0, kNone, 1},
        {"a work whose building waits, 99 credits", 0, kExp, 100, true, false, false, 99, 0, kWaiting, 0},
        {"a work whose building waits, 100 credits", 0, kExp, 100, true, false, false, 100, 0, kWaiting, 1},
        {"a work whose building waits, a balance of 10 pays in 600 ticks", 0, kExp, 100, true, false, false, 0, 10,
         kWaiting, 1},
        {"a work whose building waits, a balance of 9 pays in 666", 0, kExp, 100, true, false, false, 0, 9, kWaiting, 0},
        {"a work whose building is being made, no money", 0, kExp, 100, true, false, false, 0, 0, kTaken, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshMap();
        ia_->difficulty = c.difficulty;
        block().agLev = c.level;
        gather().st = c.gatherOff ? 0 : 11;
        table_->info(kEnemy)->kind = PLKIND_HUMAN;
        economy_ = std::make_unique<cEconomy>();
        economy = economy_.get();
        economy_->credit(kAi, 4 * c.balance, CRED_INCOME);
        for (int32_t t = 0; t < 4 * kHistoryWindowTurns; ++t) economy_->tickHistory();
        ASSERT_EQ(economy_->averageBalance(kAi), c.balance);
        economy_->credit(kAi, c.credits - economy_->available(kAi), CRED_NONE);
        remember(kEnemy, 50, 50, 0, 60, 8);  // a free site the enemy knows: not its own
        site(20, 20, 0, c.amount);
        remember(kAi, 40, 40, 0, 30, uint8_t(kEnemy));  // the enemy's: never counted
        if (c.worked) {
            const int32_t w = addWork(20, 20, kSiteS);
            if (c.building != kNone) {
                req(7) = tIaStep{};
                req(7).tipo = kSiteS;
                req(7).status = uint8_t(c.building);
                works().workList[w].nReq[0] = 7;
            }
        }
        if (c.guarded) sector(kAi, 2, 2).hostileUnits = 1;
        EXPECT_EQ(ia_->countSitesToClaim(), c.counted);
        EXPECT_EQ(ia_->countFreeSites(), 1) << "every free site is still known";
    }
}

// Nothing to gather switches research, attack and disposal on without a site
// of the player's. A free site it knows and cannot use (a person's buildings
// and guards stand in its blocks) counts as none: waiting for it, the player
// held its credits for the whole battle and never attacked. A site it does
// not know yet, a usable one, or a work of its own still count.
TEST_F(IaGatherTest, AFreeSiteThePlayerKnowsButCannotUseLeavesNothingToGather) {
    struct Case {
        const char* name;
        bool guarded;     // enemy units stand in the block of the site at (20, 20)
        bool unknown;     // the player does not remember that site
        bool secondSite;  // a usable free site at (44, 36) too
        bool work;        // a work of its own on the guarded site
        bool nothing;
    };
    const Case cases[] = {
        {"a usable free site", false, false, false, false, false},
        {"the only free site guarded", true, false, false, false, true},
        {"a guarded site and a usable one", true, false, true, false, false},
        {"a guarded site the player does not know", true, true, false, false, false},
        {"a guarded site with a work of its own", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshMap();
        if (c.unknown) spawn(255, 8, 20, 20);
        else site(20, 20, 0, 100);
        if (c.guarded) sector(kAi, 2, 2).hostileUnits = 3;
        if (c.secondSite) site(44, 36, 0, 100);
        if (c.work) addWork(20, 20, kSiteM);
        EXPECT_EQ(ia_->nothingToGather(), c.nothing);
    }
}

TEST_F(IaGatherTest, OwnSitesJoinTheWorksAtOnceButNeverPastFortyEight) {
    remember(kAi, 10, 10, 0, 40, uint8_t(kAi), kSiteS);
    remember(kAi, 30, 30, 0, 40, uint8_t(kAi), kSiteM);
    EXPECT_EQ(ia_->chooseNewSite(), -1);
    ASSERT_EQ(works().numWork, 2);
    EXPECT_EQ(works().workList[1].tipoConstr, kSiteM);
    EXPECT_EQ(works().workList[1].x, 30);
    ia_->chooseNewSite();  // already works: not added twice
    EXPECT_EQ(works().numWork, 2);

    table_->state(kAi)->numOreList = 0;
    works().numWork = 0;
    for (int i = 0; i < 48; ++i) addWork(i, 1, kSiteS);
    remember(kAi, 40, 40, 0, 40, uint8_t(kAi), kSiteS);
    ia_->chooseNewSite();
    EXPECT_EQ(works().numWork, 48);
    EXPECT_EQ(works().workList[47].x, 47);
}

TEST_F(IaGatherTest, SiteScoreRefusesBlockedApproachesAndGuardedOrCrowdedSectors) {
    struct Case {
        const char* name;
        void (*setUp)(IaGatherTest&);
        bool refused;
    };
    // The site stands at (44, 36): sector (5, 4).
    const Case cases[] = {
        {"open ground", [](IaGatherTest&) {}, false},
        {"every approach closed by terrain",
         [](IaGatherTest& t) {
             for (auto [dx, dy] : {std::pair{1, -1}, {1, 1}, {-1, -1}, {-1, 1}}) t.grid_->setTerrainClass(44 + dx, 36 + dy, 1);
         },
         true},
        {"three closed, the last one open",
         [](IaGatherTest& t) {
             for (auto [dx, dy] : {std::pair{1, -1}, {1, 1}, {-1, -1}}) t.grid_->setTerrainClass(44 + dx, 36 + dy, 1);
         },
         false},
        {"terrain, keep-clear ring, reservation and an enemy unit",
         [](IaGatherTest& t) {
             t.grid_->setTerrainClass(45, 35, 1);
             t.grid_->set(45, 37, CELL_KEEP_CLEAR);
             t.grid_->set(43, 35, CELL_RESERV_TER);
             t.spawn(2, kEnemy, 43, 37);
         },
         true},
        {"the last approach holds an own unit",
         [](IaGatherTest& t) {
             t.grid_->setTerrainClass(45, 35, 1);
             t.grid_->setTerrainClass(45, 37, 1);
             t.grid_->setTerrainClass(43, 35, 1);
             t.spawn(2, kAi, 43, 37);
         },
         false},
        {"the last approach holds a wreck",
         [](IaGatherTest& t) {
             t.grid_->setTerrainClass(45, 35, 1);
             t.grid_->setTerrainClass(45, 37, 1);
             t.grid_->setTerrainClass(43, 35, 1);
             t.spawn(256, 8, 43, 37);
         },
         false},
        {"hostile units next to the sector", [](IaGatherTest& t) { t.sector(kAi, 6, 5).hostileUnits = 1; }, true},
        {"a hostile defence in the block", [](IaGatherTest& t) { t.sector(kAi, 4, 3).hostileDefences = 1; }, true},
        {"three allied buildings near", [](IaGatherTest& t) { t.sector(kAi, 5, 4).friendlyBuildings = 3; }, false},
        {"four allied buildings near", [](IaGatherTest& t) { t.sector(kAi, 5, 4).friendlyBuildings = 4; }, true},
        {"own buildings are not allied ones",
         [](IaGatherTest& t) {
             t.sector(kAi, 5, 4).friendlyBuildings = 6;
             t.sector(kAi, 5, 4).ownBuildings = 3;
         },
         false},
    };
    for (const Case& c : cases) {
        freshMap();
        site(44, 36, 0, 100);
        c.setUp(*this);
        const int32_t score = ia_->siteScore(0);
        if (c.refused) EXPECT_EQ(score, -1) << c.name;
        else EXPECT_GE(score, 0) << c.name;
    }
}

TEST_F(IaGatherTest, SiteScoreWeighsValueDistanceLossesAndSector) {
    site(40, 32, 0, 100);              // 150 scaled, 8 cells from the base
    table_->state(kAi)->oreList[0].zero = 1000;
    EXPECT_EQ(ia_->siteScore(0), (2 * 150 - 8) * 500 - 1000);
    sector(kAi, 5, 4).friendlyFireGround = 2;  // sector value 750 x 2
    EXPECT_EQ(ia_->siteScore(0), (2 * 150 - 8) * 500 - 1000 + 1500);
    table_->state(kAi)->oreList[0].zero = 1000000;
    EXPECT_EQ(ia_->siteScore(0), 0);  // never negative
    // A remembered kind outside the table is worth nothing, and no crash.
    table_->state(kAi)->oreList[0].siteA = 3;
    table_->state(kAi)->oreList[0].zero = 0;
    EXPECT_EQ(ia_->siteScore(0), 0);
    remember(kEnemy, 50, 50, 7, 200, uint8_t(kEnemy));
    EXPECT_EQ(ia_->richestHumanEnemy(), 0);
    EXPECT_EQ(ia_->siteScore(48), -1);
}

TEST_F(IaGatherTest, FirstSiteWithoutResearchGetsProcessingUnlessTerrainDiffers) {
    site(20, 20, 0, 100);
    EXPECT_EQ(ia_->chooseSiteBuilding(0), kSiteM);
    // The processing building would stand across a terrain edge (bit 15).
    grid_->setTerrain(20, 20, uint16_t(grid_->terrain(20, 20) | 0x8000));
    EXPECT_EQ(ia_->chooseSiteBuilding(0), kSiteS);
    // No place at all for it.
    for (int x = 0; x < kMapSide; ++x)
        for (int y = 0; y < kMapSide; ++y) grid_->setTerrainClass(x, y, 1);
    EXPECT_EQ(ia_->chooseSiteBuilding(0), kSiteS);
}

// Where nothing may stand near a site, its processing building goes by the
// main base: posted on the site's own cell (under the site building) it was
// taken and failed again for the rest of the battle, and gathering never
// counted as running.
TEST_F(IaGatherTest, AProcessingBuildingWithNoRoomByItsSiteGoesByTheMainBase) {
    ia_->difficulty = 0;
    site(20, 20, 0, 100);
    for (int x = 12; x <= 28; ++x)
        for (int y = 12; y <= 28; ++y)
            if (iasupport::chebyshev(x, y, 20, 20) > 1) grid_->setTerrainClass(x, y, 1);
    addWork(20, 20, kSiteM);
    ia_->updateSiteWorks();
    const uint16_t r = works().workList[0].nReq[1];
    ASSERT_NE(r, 0);
    EXPECT_EQ(req(r).tipo, kProcessing);
    EXPECT_LE(iasupport::chebyshev(req(r).x, req(r).y, 32, 32), 5) << req(r).x << "," << req(r).y;
    EXPECT_EQ(req(r).state, 1);  // a free place: built exactly there
}

// A processing building goes up out of the guards' reach of a known enemy
// base (6 cells from its centre) while such a place is free. With the places
// around the site away from the enemy taken for a moment (here the ground), the
// nearest ring's only free place lay by the enemy: on a small map the building
// went up by the enemy's guards, fell, and was paid for again and again.
TEST_F(IaGatherTest, AProcessingBuildingGoesUpOutOfAnEnemyBasesReach) {
    const int baseX = 27, baseY = 20;
    const auto fromBase = [&](int x, int y) { return iasupport::chebyshev(x, y, baseX, baseY); };
    for (const bool noPlaceOff : {false, true}) {
        SCOPED_TRACE(noPlaceOff ? "every place out of reach taken" : "the nearest ring taken but by the enemy");
        freshMap();
        ia_->difficulty = 0;
        site(20, 20, 0, 100);
        table_->state(kAi)->met[kEnemy] = 1;
        tPlayerState& enemy = *table_->state(kEnemy);
        enemy.numBases = 1;
        enemy.baseList[0].numConstr = 1;
        enemy.baseList[0].xMed = baseX;
        enemy.baseList[0].yMed = baseY;
        // The nearest ring's places but the one by the enemy, (24, 20).
        for (const auto& [x, y] : {std::pair{20, 16}, std::pair{20, 24}, std::pair{16, 20}}) grid_->setTerrainClass(x, y, 1);
        if (noPlaceOff)
            for (int x = 12; x <= 28; ++x)
                for (int y = 12; y <= 28; ++y)
                    if (fromBase(x, y) >= 6 && (x != 20 || y != 20)) grid_->setTerrainClass(x, y, 1);
        addWork(20, 20, kSiteM);
        ia_->updateSiteWorks();
        const uint16_t r = works().workList[0].nReq[1];
        ASSERT_NE(r, 0);
        EXPECT_EQ(req(r).tipo, kProcessing);
        EXPECT_EQ(req(r).state, 1);  // a free place: built exactly there
        if (noPlaceOff) {
            // Then it still goes by its site, by the enemy.
            EXPECT_EQ(req(r).x, 24);
            EXPECT_EQ(req(r).y, 20);
            continue;
        }
        EXPECT_GE(fromBase(req(r).x, req(r).y), 6) << int(req(r).x) << "," << int(req(r).y);
        EXPECT_LE(iasupport::chebyshev(req(r).x, req(r).y, 20, 20), 5) << "still by its site";
    }
}

TEST_F(IaGatherTest, ProcessingWorkPlansGatherersByDifficultyInBatchOrder) {
    for (int32_t difficulty : {0, 2}) {
        while (gather().ptReq != 0) ia_->removeRequest(kAi, IAMOD_GATHER, gather().ptReq);
        works().numWork = 0;
        ia_->difficulty = difficulty;
        site(20, 20, 0, 100);
        addWork(20, 20, kSiteM);
        EXPECT_EQ(ia_->updateSiteWorks(), 0);
        const tIaGatherWork& w = works().workList[0];
        int32_t gatherers = 0;
        for (int k = 2; k < 8; ++k) gatherers += w.nReq[k] != 0;
        EXPECT_EQ(gatherers, difficulty + 4);
        EXPECT_EQ(req(w.nReq[0]).tipo, kSiteM);
        EXPECT_EQ(req(w.nReq[0]).request, IAREQ_BUILD);
        EXPECT_EQ(req(w.nReq[1]).tipo, kProcessing);
        EXPECT_EQ(req(w.nReq[1]).state, 1);  // its place is free: build exactly there
        EXPECT_EQ(req(w.nReq[2]).request, IAREQ_WORKER);
        EXPECT_EQ(req(w.nReq[2]).x, 20);
        std::vector<uint16_t> expected = {3, 4, 4, 4, 5, 5};
        if (difficulty == 2) expected.insert(expected.end(), {5, 5});
        EXPECT_EQ(batches(), expected);
    }
}

TEST_F(IaGatherTest, DeletingAMiddleWorkRenumbersTheLaterOnes) {
    ia_->difficulty = 0;
    site(10, 10, 0, 100);
    const uint16_t middle = site(20, 20, 0, 100);
    site(30, 30, 0, 100);
    for (int x : {10, 20, 30}) addWork(x, x, kSiteM);
    ia_->updateSiteWorks();
    const uint16_t lastSite = works().workList[2].nReq[0];
    const uint16_t middleSite = works().workList[1].nReq[0];
    objectPool[middle].player = uint8_t(kEnemy);  // the site fell to the enemy
    ia_->updateSiteWorks();
    ASSERT_EQ(works().numWork, 2);
    EXPECT_EQ(works().workList[1].x, 30);
    EXPECT_EQ(works().workList[1].nReq[0], lastSite);
    EXPECT_EQ(req(lastSite).num, 5);
    EXPECT_EQ(req(works().workList[1].nReq[1]).num, 6);
    EXPECT_EQ(req(works().workList[1].nReq[5]).num, 7);
    EXPECT_EQ(batches(), (std::vector<uint16_t>{3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7}));
    for (uint16_t r = gather().ptReq; r != 0; r = req(r).next) EXPECT_NE(r, middleSite);
    EXPECT_EQ(works().workList[2].x, 0);  // the freed entry is cleared
}

// A work whose site cell has no ground object is nobody's, for player 0 as
// for any other slot: it stays; a site taken by another player is dropped.
TEST_F(IaGatherTest, AnEmptySiteCellIsNobodysForEverySlot) {
    for (int32_t p : {kAi, kAlly}) {
        ia_->dataIA[p].agLev = IALEVEL_EXPANSIONIST;
        ia_->curIa = p;
        tIaGatherData& g = ia_->dataIA[p].gather;
        g.numWork = 2;
        g.workList[0] = tIaGatherWork{{}, 40, 40, kSiteS};
        g.workList[1] = tIaGatherWork{{}, 42, 42, kSiteS};
        spawn(kSiteS, uint8_t(p == kAi ? kAlly : kAi), 42, 42);
        ia_->updateSiteWorks();
        ASSERT_EQ(g.numWork, 1) << p;
        EXPECT_EQ(g.workList[0].x, 40) << p;
        EXPECT_NE(g.workList[0].nReq[0], 0) << p;
    }
}

// The module serves only its first batch that is not granted: a request of a
// site that turned unusable, failed and never asked again, would hold every
// later batch (and so every later site) for good.
TEST_F(IaGatherTest, AWorkWhoseSiteTurnedUnusableIsSettledThenDroppedSoLaterSitesGoOn) {
    uint16_t building = 0;
    const tIaGatherWork first = twoSitesTheFirstBuilt(building);
    own(kMain, 26, 20);  // a drop-off near
    for (const int k : {1, 2, 3}) req(first.nReq[k]).status = IAREQST_FAILED;

    // While the site is usable the failures are asked again after a pause.
    EXPECT_EQ(ia_->runSiteWork(0), 0);
    EXPECT_EQ(req(first.nReq[1]).status, IAREQST_DEFERRED);
    EXPECT_EQ(req(first.nReq[2]).status, IAREQST_DEFERRED);

    // An enemy next to the site: the failed gatherers are not asked again,
    // and the work leaves the list with all its requests.
    for (const int k : {1, 2, 3}) req(first.nReq[k]).status = IAREQST_FAILED;
    sector(kAi, 3, 2).hostileUnits = 1;
    EXPECT_EQ(ia_->runSiteWork(0), 0);
    EXPECT_EQ(req(first.nReq[2]).status, IAREQST_FAILED);
    ia_->updateSiteWorks();
    ASSERT_EQ(works().numWork, 1);
    EXPECT_EQ(works().workList[0].x, 44);
    // The other site's request now heads the list, with the first work's number.
    ASSERT_FALSE(batches().empty());
    EXPECT_EQ(batches().front(), 3);
    EXPECT_EQ(req(gather().ptReq).tipo, kSiteS);
    // Still the player's own, the site comes back behind the works that go on.
    table_->state(kAi)->oreList[0].owner = uint8_t(kAi);
    EXPECT_EQ(ia_->chooseNewSite(), -1);
    ASSERT_EQ(works().numWork, 2);
    EXPECT_EQ(works().workList[1].x, 20);
}

// Raiders by the site kill all but one gatherer of a work whose processing
// building stands: the work keeps its place and the gatherer still at work,
// only the lost gatherers' requests leave the list (charged to the site
// once), and they are asked for again once the site can be used. Dropped
// whole, the work sent its last gatherer home idle and its site behind a
// later work waiting for money only that gatherer could bring in.
TEST_F(IaGatherTest, LostGatherersOfAnUnusableSiteLeaveTheListWhileTheWorkKeepsItsPlaceAndItsLastGatherer) {
    uint16_t building = 0;
    const tIaGatherWork first = twoSitesTheFirstBuilt(building);
    req(first.nReq[1]).status = IAREQST_GRANTED;
    req(first.nReq[1]).obj = own(kProcessing, 24, 20);
    const uint16_t last = own(kGatherer, 22, 22);
    req(first.nReq[2]).status = IAREQST_GRANTED;
    req(first.nReq[2]).obj = last;
    for (const int k : {3, 4, 5}) req(first.nReq[k]).status = IAREQST_FINISHED;
    sector(kAi, 3, 2).hostileUnits = 1;

    ia_->updateSiteWorks();
    ASSERT_EQ(works().numWork, 2);
    const tIaGatherWork& kept = works().workList[0];
    EXPECT_EQ(kept.x, 20);
    EXPECT_EQ(kept.nReq[2], first.nReq[2]);
    for (const int k : {3, 4, 5}) EXPECT_EQ(kept.nReq[k], 0) << "gatherer " << k;
    EXPECT_EQ(table_->state(kAi)->oreList[0].zero, 3 * 50) << "each loss charged once";
    // Every request left of the work is granted: the other site's request is
    // the first the module serves.
    std::vector<uint16_t> waiting;
    for (uint16_t r = gather().ptReq; r != 0; r = req(r).next)
        if (req(r).status != IAREQST_GRANTED) waiting.push_back(req(r).tipo);
    ASSERT_FALSE(waiting.empty());
    EXPECT_EQ(waiting.front(), kSiteS);
    // The last gatherer, sent home by the raid, goes back to work.
    objectPool[last].order.order = ORDEM_GUARD;
    queue_->reset();
    ia_->updateSiteWorks();
    const std::vector<tOrder> sent = orders(last);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].order, ORDEM_GATHER);
    EXPECT_EQ(sent[0].obj, building);
    EXPECT_EQ(table_->state(kAi)->oreList[0].zero, 3 * 50);
    for (const int k : {3, 4, 5}) EXPECT_EQ(kept.nReq[k], 0) << "gatherer " << k << " asked while the raiders stay";

    // The raiders gone, the lost gatherers are asked for again in the work's
    // batches, and no more than the difficulty plans.
    sector(kAi, 3, 2).hostileUnits = 0;
    ia_->updateSiteWorks();
    for (const int k : {3, 4, 5}) {
        ASSERT_NE(kept.nReq[k], 0) << "gatherer " << k;
        EXPECT_EQ(req(kept.nReq[k]).tipo, kGatherer);
        EXPECT_EQ(req(kept.nReq[k]).num, k == 3 ? 4 : 5);
    }
    EXPECT_EQ(kept.nReq[6], 0);
    EXPECT_EQ(kept.nReq[7], 0);
}

// Without its processing building standing, a gatherer granted to the work
// has nowhere to carry: the work is dropped whole as before, and its own site
// comes back as a new work asking for everything anew.
TEST_F(IaGatherTest, AWorkWithoutItsProcessingBuildingIsDroppedWholeThoughAGathererIsGranted) {
    ia_->difficulty = 0;
    site(20, 20, 0, 100);
    addWork(20, 20, kSiteM);
    ia_->updateSiteWorks();
    const tIaGatherWork first = works().workList[0];
    req(first.nReq[0]).status = IAREQST_GRANTED;
    req(first.nReq[0]).obj = own(kSiteM, 20, 20);
    own(kMain, 26, 20);  // a drop-off near, so the gatherers are looked at
    req(first.nReq[2]).status = IAREQST_GRANTED;
    req(first.nReq[2]).obj = own(kGatherer, 22, 22);
    req(first.nReq[3]).status = IAREQST_FINISHED;
    sector(kAi, 3, 2).hostileUnits = 1;
    ia_->updateSiteWorks();
    EXPECT_EQ(works().numWork, 0);
    EXPECT_EQ(gather().ptReq, 0);
}

// A processing building that cannot be placed while enemies stand by the
// site (the player's own site building already there) would keep the
// gatherers idle and, failed in the list or with its work dropped and
// re-entered, hold the module at its top priority for good. Its request goes,
// the gatherers carry to the far drop-off, and it is asked again when the
// site is safe, when one of the player's stands by the site, or when every
// gatherer of the work is granted.
struct tRefusedProcessingCase {
    const char* name;
    bool safe, allGranted, standing;
    bool askedAgain;
};

class IaRefusedProcessingTest : public IaGatherTest, public ::testing::WithParamInterface<tRefusedProcessingCase> {
protected:
    uint16_t building_ = 0;
    uint16_t gatherer_[4] = {};

    // An M work on (20, 20) with its site building granted, the main building
    // 16 cells away, the first two gatherers granted and the processing
    // building refused while enemies stand next to the site.
    tIaGatherWork& refusedWork() {
        ia_->difficulty = 0;
        site(20, 20, 0, 100);
        addWork(20, 20, kSiteM);
        ia_->updateSiteWorks();
        tIaGatherWork& w = works().workList[0];
        building_ = own(kSiteM, 20, 20);
        req(w.nReq[0]).status = IAREQST_GRANTED;
        req(w.nReq[0]).obj = building_;
        own(kMain, 36, 20);
        for (int k = 0; k < 4; ++k) gatherer_[k] = own(kGatherer, 22 + k, 22);
        for (int k = 0; k < 2; ++k) grant(w, k);
        // Still on its way, the processing building keeps them waiting.
        EXPECT_EQ(ia_->updateSiteWorks(), 0);
        EXPECT_TRUE(orders(gatherer_[0]).empty());
        req(w.nReq[1]).status = IAREQST_FAILED;
        sector(kAi, 3, 2).hostileUnits = 1;
        return w;
    }
    void grant(tIaGatherWork& w, int k) {
        req(w.nReq[2 + k]).status = IAREQST_GRANTED;
        req(w.nReq[2 + k]).obj = gatherer_[k];
    }
};

TEST_F(IaRefusedProcessingTest, TheRequestLeavesTheListAndTheGatherersCarryToTheFarDropOff) {
    tIaGatherWork& w = refusedWork();
    for (int run = 0; run < 3; ++run) ia_->updateSiteWorks();
    ASSERT_EQ(works().numWork, 1);
    EXPECT_EQ(works().workList[0].x, 20);
    EXPECT_EQ(w.nReq[1], 0);
    for (uint16_t r = gather().ptReq; r != 0; r = req(r).next) EXPECT_NE(req(r).tipo, kProcessing);
    for (int k = 0; k < 2; ++k) {
        const std::vector<tOrder> sent = orders(gatherer_[k]);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].order, ORDEM_GATHER);
        EXPECT_EQ(sent[0].obj, building_);
    }
    // The later gatherers head what the module serves next.
    gather().prior = 95;
    int32_t sum = 0;
    ia_->collectCandidates(sum);
    const uint16_t next = ia_->workCandidates[IAMOD_GATHER].request;
    ASSERT_NE(next, 0);
    EXPECT_EQ(req(next).tipo, kGatherer);
    EXPECT_EQ(req(next).num, 5);
}

TEST_P(IaRefusedProcessingTest, ItIsAskedAgainOnceTheSiteIsSafeOneStandsByOrEveryGathererIsGranted) {
    const tRefusedProcessingCase& c = GetParam();
    tIaGatherWork& w = refusedWork();
    ia_->updateSiteWorks();
    ASSERT_EQ(w.nReq[1], 0);
    if (c.safe) sector(kAi, 3, 2).hostileUnits = 0;
    for (int k = 2; k < 4 && c.allGranted; ++k) grant(w, k);
    if (c.standing) own(kProcessing, 25, 20);
    ia_->updateSiteWorks();
    if (!c.askedAgain) {
        EXPECT_EQ(w.nReq[1], 0);
        return;
    }
    ASSERT_NE(w.nReq[1], 0);
    EXPECT_EQ(req(w.nReq[1]).tipo, kProcessing);
    EXPECT_EQ(req(w.nReq[1]).num, 4);
    EXPECT_EQ(req(w.nReq[1]).x, c.standing ? 25 : 24);  // the standing one is taken
    EXPECT_EQ(ia_->gatherRunning(), c.allGranted);
}

INSTANTIATE_TEST_SUITE_P(Cases, IaRefusedProcessingTest,
                         ::testing::Values(tRefusedProcessingCase{"stillUnsafe", false, false, false, false},
                                           tRefusedProcessingCase{"safeAgain", true, false, false, true},
                                           tRefusedProcessingCase{"everyGathererGranted", false, true, false, true},
                                           tRefusedProcessingCase{"oneStandsBy", false, false, true, true}),
                         [](const ::testing::TestParamInfo<tRefusedProcessingCase>& i) { return i.param.name; });

TEST_F(IaGatherTest, ProcessingSiteIsSettledOnlyWithADropOffNearAndTwoGatherers) {
    ia_->difficulty = 0;
    site(20, 20, 0, 100);
    addWork(20, 20, kSiteM);
    ia_->updateSiteWorks();
    tIaGatherWork& w = works().workList[0];
    const uint16_t building = own(kSiteM, 20, 20);
    req(w.nReq[0]).status = IAREQST_GRANTED;
    req(w.nReq[0]).obj = building;
    uint16_t g[2];
    for (int k = 0; k < 2; ++k) {
        g[k] = own(kGatherer, 22 + k, 22);
        req(w.nReq[2 + k]).status = IAREQST_GRANTED;
        req(w.nReq[2 + k]).obj = g[k];
    }
    EXPECT_EQ(ia_->updateSiteWorks(), 0);  // no drop-off within 12 cells
    const uint16_t main = own(kMain, 33, 20);
    EXPECT_EQ(ia_->updateSiteWorks(), 0);  // 13 cells away
    objectPool[main].xCel = 32;
    queue_->reset();
    EXPECT_EQ(ia_->updateSiteWorks(), 1);
    const std::vector<tOrder> sent = orders(g[0]);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].order, ORDEM_GATHER);
    EXPECT_EQ(sent[0].obj, building);

    // A lost gatherer is charged to the site and asked for again after 10 ticks.
    req(w.nReq[3]).status = IAREQST_FINISHED;
    EXPECT_EQ(ia_->updateSiteWorks(), 0);
    EXPECT_EQ(req(w.nReq[3]).status, IAREQST_DEFERRED);
    EXPECT_EQ(req(w.nReq[3]).timeOut, 10);
    EXPECT_EQ(table_->state(kAi)->oreList[0].zero, 50);
    // A lost processing building is charged and placed again.
    req(w.nReq[1]).status = IAREQST_FINISHED;
    ia_->updateSiteWorks();
    EXPECT_EQ(req(w.nReq[1]).status, IAREQST_DEFERRED);
    EXPECT_EQ(table_->state(kAi)->oreList[0].zero, 750);
    // A failed site building drops the work with every request.
    req(w.nReq[0]).status = IAREQST_FAILED;
    ia_->updateSiteWorks();
    EXPECT_EQ(works().numWork, 0);
    EXPECT_EQ(gather().ptReq, 0);
}

TEST_F(IaGatherTest, SalvageRunsItsWholeCycle) {
    ia_->difficulty = 1;
    const uint16_t main = own(kMain, 20, 20);
    const uint16_t wreck = spawn(256, 8, 27, 26);  // sector (3, 3)
    sector(kAi, 3, 3).scrap = 5;
    tIaGatherData& g = works();
    multi_->tickObjAtual = 100;
    g.wreckFreeze = 100;

    ia_->runWreckSalvage();
    EXPECT_EQ(g.wreckState, 1);  // a target, no gatherer yet
    ia_->runWreckSalvage();
    ASSERT_NE(g.wreckReq, 0);
    EXPECT_EQ(req(g.wreckReq).tipo, kGatherer);
    EXPECT_EQ(req(g.wreckReq).request, IAREQ_WORKER);
    const uint16_t gatherer = own(kGatherer, 21, 21);
    req(g.wreckReq).status = IAREQST_GRANTED;
    req(g.wreckReq).obj = gatherer;
    ia_->runWreckSalvage();
    EXPECT_EQ(g.wreckState, 0);
    ia_->runWreckSalvage();
    EXPECT_EQ(g.wreckState, 2);
    ASSERT_NE(g.wreckTransp, 0);
    EXPECT_EQ(req(g.wreckTransp).request, IAREQ_GROUP);
    EXPECT_EQ(req(g.wreckTransp).transp[0], g.wreckReq);
    EXPECT_LE(iasupport::chebyshev(g.wreckX, g.wreckY, 27, 26), 1);

    req(g.wreckTransp).status = IAREQST_GRANTED;
    queue_->reset();
    ia_->runWreckSalvage();
    EXPECT_EQ(g.wreckState, 4);
    EXPECT_EQ(g.wreckTransp, 0);
    ASSERT_EQ(orders(gatherer).size(), 1u);
    EXPECT_EQ(orders(gatherer)[0].order, ORDEM_GATHER);

    // Blocked while gathering: sent to the sector's wreck itself.
    objectPool[gatherer].order = tOrder{ORDEM_GATHER, 27, 26, wreck, PATH_NONE};
    objectPool[gatherer].stMoveGuard = ST_GUARD_BLOCKED;
    queue_->reset();
    ia_->runWreckSalvage();
    ASSERT_EQ(orders(gatherer).size(), 1u);
    EXPECT_EQ(orders(gatherer)[0].obj, wreck);
    EXPECT_EQ(g.wreckState, 4);

    // Stuck on the way back: brought to the drop-off.
    objectPool[gatherer].order = tOrder{ORDEM_RETURN, 0, 0, main, PATH_NONE};
    objectPool[gatherer].state = ST_CALC_RETURN;
    objectPool[gatherer].stateTimer = 3;
    ia_->runWreckSalvage();
    EXPECT_EQ(g.wreckState, 3);
    ASSERT_NE(g.wreckTransp, 0);
    EXPECT_EQ(req(g.wreckTransp).x, 20);
    req(g.wreckTransp).status = IAREQST_FAILED;
    ia_->runWreckSalvage();
    EXPECT_EQ(req(g.wreckTransp).status, IAREQST_DEFERRED);  // retried after 10 ticks
    req(g.wreckTransp).status = IAREQST_GRANTED;
    queue_->reset();
    ia_->runWreckSalvage();
    EXPECT_EQ(g.wreckState, 5);
    EXPECT_EQ(orders(gatherer)[0].order, ORDEM_RETURN);

    objectPool[gatherer].set<int32_t>(OFS_UNIT_KIND + 8, 4);
    ia_->runWreckSalvage();
    EXPECT_EQ(g.wreckState, 5);  // still unloading
    objectPool[gatherer].set<int32_t>(OFS_UNIT_KIND + 8, 0);
    ia_->runWreckSalvage();
    EXPECT_EQ(g.wreckState, 0);

    // The gatherer lost: everything dropped, a pause of 600 ticks.
    req(g.wreckReq).status = IAREQST_FINISHED;
    sector(kAi, 3, 3).scrap = 0;
    ia_->runWreckSalvage();
    EXPECT_EQ(g.wreckReq, 0);
    EXPECT_EQ(g.wreckFreeze, 700);
    EXPECT_EQ(gather().ptReq, 0);
}

TEST_F(IaGatherTest, WreckTargetsNeedSafetyAndADropOffWithin32Cells) {
    ia_->difficulty = 1;
    own(kMain, 4, 4);
    spawn(256, 8, 27, 26);
    sector(kAi, 3, 3).scrap = 5;
    EXPECT_EQ(ia_->dropOffFactor(3, 3), (32 - 24) * 1000 / 32);
    EXPECT_EQ(ia_->dropOffFactor(7, 7), -1);  // 56 cells away
    sector(kAi, 2, 3).friendlyFireGround = 10;
    sector(kAi, 3, 3).friendlyFireGround = 5;
    EXPECT_EQ(ia_->wreckSectorSafety(3, 3), 10 + 2 * 5);
    int32_t x = 0, y = 0;
    EXPECT_EQ(ia_->chooseWreckTarget(x, y), 1);
    sector(kAi, 4, 4).hostileFireGround = 1;
    EXPECT_EQ(ia_->wreckSectorSafety(3, 3), -1);
    EXPECT_EQ(ia_->chooseWreckTarget(x, y), 0);
    // Every approach of the wreck closed: not found.
    sector(kAi, 4, 4).hostileFireGround = 0;
    for (auto [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) grid_->setTerrainClass(27 + dx, 26 + dy, 1);
    EXPECT_EQ(ia_->findWreckInSector(3, 3), 0);
}

TEST_F(IaGatherTest, ModuleStartsOnlyFromConservativeAndClaimsNothingAtLevelsTwoAndFour) {
    gather().st = 1;
    block().agLev = IALEVEL_PASSIVE;
    ia_->gatherModule();
    EXPECT_EQ(gather().st, 0);
    for (uint8_t level : {IALEVEL_CONSERVATIVE, IALEVEL_AGGRESSIVE, IALEVEL_EXPANSIONIST}) {
        block().agLev = level;
        gather().st = 1;
        ia_->gatherModule();
        EXPECT_EQ(gather().st, 11);
        table_->state(kAi)->numOreList = 0;
        site(20, 20, 0, 100);
        ia_->gatherModule();
        EXPECT_EQ(works().numWork, level == IALEVEL_EXPANSIONIST ? 1 : 0) << int(level);
        EXPECT_EQ(gather().prior, 100);
    }
}

// At priority 100 the module shuts every other one out of the pool: while its
// requests wait for money that neither the credits nor the balance (income
// less upkeep and research) will bring, it gives way as a running module
// does, and takes the lead again once the money can come. A small income that
// upkeep eats brings none. A request under way is paid already: it keeps the
// lead.
TEST_F(IaGatherTest, TheModuleGivesWayWhileNothingCanPayForItsRequests) {
    struct Case {
        const char* name;
        int32_t credits, income, upkeep;
        int32_t works;     // standalone site works, 900 credits each
        bool firstTaken;   // the first work's request is under way
        uint16_t prior;
    };
    const Case cases[] = {
        {"no money, no income", 0, 0, 0, 1, false, 95},
        {"899 credits", 899, 0, 0, 1, false, 95},
        {"900 credits pay for it", 900, 0, 0, 1, false, 100},
        {"a balance of 50 pays for it in time", 0, 50, 0, 1, false, 100},
        {"an income that upkeep eats", 0, 200, 200, 1, false, 95},
        {"an income that upkeep nearly eats", 0, 200, 199, 1, false, 100},
        {"a request under way beside an unpayable one", 0, 0, 0, 2, true, 100},
        {"nothing waits", 0, 0, 0, 0, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (gather().ptReq != 0) ia_->removeRequest(kAi, IAMOD_GATHER, gather().ptReq);
        freshMap();
        block().agLev = IALEVEL_CONSERVATIVE;  // adds no work of its own
        economy_ = std::make_unique<cEconomy>();
        economy = economy_.get();
        types_[kSiteS].price = 900;
        economy_->credit(kAi, c.credits + 4 * c.upkeep, CRED_NONE);
        economy_->credit(kAi, 4 * c.income, CRED_INCOME);
        economy_->debit(kAi, 4 * c.income, CRED_NONE);
        economy_->debit(kAi, 4 * c.upkeep, CRED_MAINT);
        for (int32_t w = 0; w < 4; ++w)
            for (int32_t t = 0; t < kHistoryWindowTurns; ++t) economy_->tickHistory();
        const int kSites[2][2] = {{20, 20}, {44, 36}};
        for (int32_t w = 0; w < c.works; ++w) {
            site(kSites[w][0], kSites[w][1], 0, 100);
            addWork(kSites[w][0], kSites[w][1], kSiteS);
        }
        ia_->gatherModule();
        ASSERT_EQ(works().numWork, c.works);
        for (int32_t w = 0; w < c.works; ++w) ASSERT_NE(works().workList[w].nReq[0], 0);
        if (c.firstTaken) {
            req(works().workList[0].nReq[0]).status = IAREQST_TAKEN;
            ia_->gatherModule();
        }
        EXPECT_EQ(gather().prior, c.prior);
    }
}

// Builders made at the depot stay at its entry; three of them and two rocks
// shut a gatherer in there for good, and the income stops. The module sends
// each idle builder beside a shut-in gatherer of its works one cell away from
// it; a gatherer with a way out, one not blocked, a busy builder, a soldier
// and another player's builder are left alone.
TEST_F(IaGatherTest, IdleBuildersBesideAShutInGathererStepAwayFromIt) {
    constexpr uint16_t kBuilder = 0, kSoldier = 2, kRock = 230;
    constexpr int kGx = 20, kGy = 21;
    struct Case {
        const char* name;
        bool blocked;          // the gatherer's move is blocked
        bool wayOut;           // one cell around it is open
        uint8_t builderOrder;  // the order of the builder at (21, 22)
        uint16_t southType;    // what stands at (20, 22)
        uint8_t southOwner;
        int movedBuilders;     // of the three cells (19, 20), (21, 22), (20, 22)
    };
    const Case cases[] = {
        {"shut in by three idle builders", true, false, ORDEM_GUARD, kBuilder, kAi, 3},
        {"a way out", true, true, ORDEM_GUARD, kBuilder, kAi, 0},
        {"not blocked", false, false, ORDEM_GUARD, kBuilder, kAi, 0},
        {"a busy builder stays", true, false, ORDEM_BUILD, kBuilder, kAi, 2},
        {"a soldier stays", true, false, ORDEM_GUARD, kSoldier, kAi, 2},
        {"another player's builder stays", true, false, ORDEM_GUARD, kBuilder, kEnemy, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (gather().ptReq != 0) ia_->removeRequest(kAi, IAMOD_GATHER, gather().ptReq);
        freshMap();
        queue_->reset();
        block().agLev = IALEVEL_CONSERVATIVE;  // adds no work of its own
        const int32_t w = addWork(40, 40, kSiteS);
        const uint16_t gatherer = own(kGatherer, kGx, kGy);
        objectPool[gatherer].order = tOrder{ORDEM_RETURN, 20, 20, 0, PATH_NONE};
        objectPool[gatherer].stMoveGuard = c.blocked ? ST_GUARD_BLOCKED : ST_GUARD_WAITING;
        const uint16_t r = ia_->addRequest(kAi, IAMOD_GATHER, request(IAREQ_WORKER, 4, kGatherer));
        ASSERT_NE(r, 0);
        req(r).status = IAREQST_GRANTED;
        req(r).obj = gatherer;
        works().workList[w].nReq[2] = r;
        // The depot above, rocks at the sides, builders below and beside.
        for (int x = kGx - 1; x <= kGx + 1; ++x) spawn(kRock, 8, x, kGy - 1);
        if (!c.wayOut) spawn(kRock, 8, kGx + 1, kGy);
        spawn(kRock, 8, kGx - 1, kGy + 1);
        const uint16_t builders[3] = {own(kBuilder, kGx - 1, kGy), own(kBuilder, kGx + 1, kGy + 1),
                                      spawn(c.southType, c.southOwner, kGx, kGy + 1)};
        objectPool[builders[1]].order.order = c.builderOrder;
        ia_->gatherModule();
        int moved = 0;
        for (uint16_t b : builders) {
            const std::vector<tOrder> sent = orders(b);
            if (sent.empty()) continue;
            ++moved;
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].order, ORDEM_MOVE);
            EXPECT_EQ(iasupport::chebyshev(sent[0].x, sent[0].y, objectPool[b].xCel, objectPool[b].yCel), 1);
            EXPECT_GE(iasupport::chebyshev(sent[0].x, sent[0].y, kGx, kGy), 2) << "away from the gatherer";
            EXPECT_EQ(grid_->objTer(sent[0].x, sent[0].y), 0) << "to an open cell";
        }
        EXPECT_EQ(moved, c.movedBuilders);
    }
}

// A blocked gatherer with a way about it waits for good for the entry it
// heads for while an idle builder of ours stands there: that builder and the
// idle builders around the entry, which box it in, each park on an open cell
// (every neighbour free) off the entry, no two side by side. A busy builder,
// a soldier and another player's builder are left alone; a soldier or a busy
// builder on the entry moves nobody, nor does a gatherer that is not blocked.
TEST_F(IaGatherTest, IdleBuildersOnTheEntryABlockedGathererWaitsForParkOffIt) {
    constexpr uint16_t kBuilder = 0, kSoldier = 2;
    constexpr int kEx = 20, kEy = 20;  // the entry; the gatherer waits east of it
    struct Case {
        const char* name;
        bool blocked;
        uint16_t onEntryType;  // what stands on the entry
        uint8_t onEntryOwner;
        uint8_t onEntryOrder;
        int movedBuilders;     // of the entry's and the two beside it
    };
    const Case cases[] = {
        {"idle builders on the entry and beside it", true, kBuilder, kAi, ORDEM_GUARD, 3},
        {"the gatherer is not blocked", false, kBuilder, kAi, ORDEM_GUARD, 0},
        {"a soldier on the entry", true, kSoldier, kAi, ORDEM_GUARD, 0},
        {"a busy builder on the entry", true, kBuilder, kAi, ORDEM_BUILD, 0},
        {"another player's builder on the entry", true, kBuilder, kEnemy, ORDEM_GUARD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (gather().ptReq != 0) ia_->removeRequest(kAi, IAMOD_GATHER, gather().ptReq);
        freshMap();
        queue_->reset();
        block().agLev = IALEVEL_CONSERVATIVE;  // adds no work of its own
        const int32_t w = addWork(40, 40, kSiteS);
        const uint16_t gatherer = own(kGatherer, kEx + 1, kEy);
        objectPool[gatherer].order = tOrder{ORDEM_RETURN, kEx, kEy, 0, PATH_NONE};
        objectPool[gatherer].stMoveGuard = c.blocked ? ST_GUARD_BLOCKED : ST_GUARD_WAITING;
        const uint16_t r = ia_->addRequest(kAi, IAMOD_GATHER, request(IAREQ_WORKER, 4, kGatherer));
        ASSERT_NE(r, 0);
        req(r).status = IAREQST_GRANTED;
        req(r).obj = gatherer;
        works().workList[w].nReq[2] = r;
        const uint16_t onEntry = spawn(c.onEntryType, c.onEntryOwner, kEx, kEy);
        objectPool[onEntry].order.order = c.onEntryOrder;
        const uint16_t beside[2] = {own(kBuilder, kEx - 1, kEy), own(kBuilder, kEx, kEy + 1)};
        // Left alone whatever the case: a busy builder and a soldier by the entry.
        const uint16_t busy = own(kBuilder, kEx, kEy - 1);
        objectPool[busy].order.order = ORDEM_BUILD;
        const uint16_t soldier = own(kSoldier, kEx - 1, kEy - 1);
        ia_->gatherModule();
        EXPECT_TRUE(orders(busy).empty());
        EXPECT_TRUE(orders(soldier).empty());
        EXPECT_TRUE(orders(gatherer).empty());
        int moved = 0;
        std::vector<tOrder> targets;
        for (uint16_t b : {onEntry, beside[0], beside[1]}) {
            const std::vector<tOrder> sent = orders(b);
            if (sent.empty()) continue;
            ++moved;
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].order, ORDEM_MOVE);
            EXPECT_GE(iasupport::chebyshev(sent[0].x, sent[0].y, kEx, kEy), 2) << "off the entry";
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    EXPECT_EQ(grid_->objTer(sent[0].x + dx, sent[0].y + dy), 0) << "an open cell";
            for (const tOrder& o : targets) EXPECT_GE(iasupport::chebyshev(sent[0].x, sent[0].y, o.x, o.y), 2);
            targets.push_back(sent[0]);
        }
        EXPECT_EQ(moved, c.movedBuilders);
    }
}

TEST_F(IaGatherTest, StandaloneSiteStillFreeAsksForItsResearch) {
    struct Case {
        const char* name;
        int32_t side;
        uint8_t level;
        uint16_t onSite;  // 255 the free site, else the built site building
        uint8_t pesq;
    };
    const Case cases[] = {
        {"human side, site still free", 0, IALEVEL_EXPANSIONIST, 255, 10},
        {"robot side, site still free", 1, IALEVEL_AGGRESSIVE_EXP, 255, 91},
        {"site building already stands", 0, IALEVEL_EXPANSIONIST, kSiteS, 0},
        {"level 4 leaves the wish as it was", 0, IALEVEL_AGGRESSIVE, 255, 77},
    };
    for (const Case& c : cases) {
        freshMap();
        table_->info(kAi)->side = c.side;
        block().agLev = c.level;
        gather().pesqMod = tIaResearchWish{0, 77};
        spawn(c.onSite, c.onSite == 255 ? 8 : uint8_t(kAi), 20, 20);
        addWork(20, 20, c.side == 1 ? 41 : kSiteS);
        ia_->gatherModule();
        EXPECT_EQ(gather().pesqMod.pesq, c.pesq) << c.name;
        if (c.pesq == 10 || c.pesq == 91) {
            EXPECT_EQ(gather().pesqMod.prior, 1 + 300) << c.name;
        }
    }
    table_->info(kAi)->side = 0;
}

TEST_F(IaGatherTest, SavedBlocksWithModuleCountsPastTheirLimitsAreRefused) {
    std::vector<uint8_t> saved;
    ia_->save(saved);
    const size_t at = cIA::kSavedTailBytes + 4;
    struct Case {
        const char* name;
        size_t offset;
        int width;
        uint32_t value;
    };
    const Case cases[] = {
        {"49 site works", offsetof(tDataIA, gather) + offsetof(tIaGatherData, numWork), 1, 49},
        {"scout state 3", offsetof(tDataIA, recon) + offsetof(tIaReconData, stScout), 1, 3},
        {"site work request 4096", offsetof(tDataIA, gather) + 5 * sizeof(tIaGatherWork) + 2, 2, 4096},
        {"salvage request 4096", offsetof(tDataIA, gather) + offsetof(tIaGatherData, wreckReq), 2, 4096},
    };
    cIA fresh;
    fresh.init();
    EXPECT_EQ(fresh.load(saved.data(), saved.size()), 1);
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = saved;
        ByteWriter w(bad.data(), bad.size());
        if (c.width == 1) w.u8(at + c.offset, uint8_t(c.value));
        else w.u16(at + c.offset, uint16_t(c.value));
        EXPECT_EQ(fresh.load(bad.data(), bad.size()), 0) << c.name;
    }
    std::vector<uint8_t> full = saved;
    ByteWriter(full.data(), full.size()).u8(at + offsetof(tDataIA, gather) + offsetof(tIaGatherData, numWork), 48);
    EXPECT_EQ(fresh.load(full.data(), full.size()), 1);
}

}  // namespace
