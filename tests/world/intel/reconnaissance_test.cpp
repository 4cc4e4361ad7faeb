// The sector survey, the scan's pace and pass end, remembered sites, the
// initial site knowledge and the scouting score.
#include "world/intel/reconnaissance.h"

#include <utility>
#include <vector>

#include "base/random.h"
#include "spatial_fixture.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/life/object_creation.h"

namespace {

enum : uint16_t { T_HEAVY = 35, T_SITE = 255, T_SCRAP = 256 };

int32_t gTick = 77;
int gResets = 0;

class ReconTest : public SpatialFixture {
protected:
    void SetUp() override {
        SpatialFixture::SetUp();
        savedHooks_ = reconHooks;
        savedRnd_ = rnd;
        rnd = &random_;
        reconHooks = {};
        reconHooks.currentTick = [] { return gTick; };
        reconHooks.aiEvent = [](int32_t, int32_t event) { gResets += event == IAEVENT_KNOWLEDGE_RESET; };
        gResets = 0;
        tTypeInfo& tower = types_[T_TOWER];
        tower.maxHp = 100;
        tower.reloadDelay[0] = 10;
        tower.weaponDamage[0] = 40;
        tTypeInfo& heavy = types_[T_HEAVY];
        heavy.kind = TYPEKIND_UNIT;
        heavy.ground = 1;
        heavy.maxHp = 200;
        heavy.weaponMask[0] = TARGET_GROUND | TARGET_AIR;
        heavy.weaponDamage[0] = 20;
        heavy.reloadDelay[0] = 10;
        for (uint16_t t : {T_SITE, T_SCRAP}) types_[t].kind = TYPEKIND_OTHER;
        for (int p = 0; p < 3; ++p) players->state(p)->xRecon = players->state(p)->yRecon = 32;
    }
    void TearDown() override {
        reconHooks = savedHooks_;
        rnd = savedRnd_;
        SpatialFixture::TearDown();
    }
    // Starts a map-wide sight effect (type 188) of `player`.
    uint16_t startMapSweep(uint8_t player) {
        types_[188].kind = TYPEKIND_OTHER;
        types_[188].fxSound = 0xFFFF;
        types_[188].fxDuration = 5;
        tFxSpawn sweep;
        sweep.type = 188;
        sweep.player = player;
        return createFx(sweep);
    }
    uint16_t unitAt(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = spawn(type, owner, x, y);
        objectPool[id].set<uint8_t>(OFS_MAINT, 100);
        return id;
    }
    tReconSector& sector(int p, int sx, int sy) { return players->state(p)->sectors[sx][sy]; }

    tReconHooks savedHooks_;
    cRandom* savedRnd_ = nullptr;
    cRandom random_;
};

TEST_F(ReconTest, SurveyCountsEachObjectOfTheSectorOnceByItsSide) {
    // Sector (1, 1): cells 8..15.
    spawn(T_TOWER, 1, 9, 12);                      // hostile defence building, 2 x 2
    unitAt(T_HEAVY, 1, 10, 9);                     // hostile type 35: k = 75
    spawn(T_WALL, 0, 13, 10);                      // own building, 3 x 1: counted once
    const uint16_t scrap = spawn(T_SCRAP, kNeutralPlayer, 8, 14);
    objectPool[scrap].set<int32_t>(OFS_SITE_AMOUNT, 400);
    const uint16_t scout = unitAt(T_TANK, 1, 11, 11);
    objectPool[scout].state = ST_SCOUT;           // scouts are never counted
    sector(0, 1, 1).aiValue = 1234;

    ASSERT_EQ(updateSector(1, 1, 0), 1);
    const tReconSector& r = sector(0, 1, 1);
    EXPECT_EQ(+r.lastSurvey, gTick);
    EXPECT_EQ(+r.aiValue, 1234);
    EXPECT_EQ(+r.hostileGround, 100 + 100);
    EXPECT_EQ(+r.hostileDefenceHp, 100);
    EXPECT_EQ(+r.hostileFireGround, 40 * 15 / 10 + 20 * 75 / 10);
    EXPECT_EQ(+r.hostileFireAir, 20 * 75 / 10);
    EXPECT_EQ(+r.hostileDefenceFireGround, 40 * 15 / 10);
    EXPECT_EQ(+r.hostileDefenceFireAir, 0);
    EXPECT_EQ(+r.hostileDefences, 1);
    EXPECT_EQ(+r.hostileUnits, 1);
    EXPECT_EQ(+r.hostileBuildings, 0);
    EXPECT_EQ(+r.friendlyBuildings, 1);
    EXPECT_EQ(+r.ownBuildings, 1);
    EXPECT_EQ(+r.scrap, 10);
    EXPECT_EQ(+r.ownersMet, 0x03);
    EXPECT_EQ(+r.flags & (RECON_EXPLORED | RECON_SURVEYED), RECON_EXPLORED | RECON_SURVEYED);
}

TEST_F(ReconTest, ASectorIsSurveyedOncePerPassWhateverAsksForIt) {
    EXPECT_EQ(updateSector(2, 2, 0), 1);
    unitAt(T_TANK, 1, 18, 18);
    EXPECT_EQ(updateSector(2, 2, 0), 0);
    seeCell(18, 18, 0);  // the corner of sectors (1..2, 1..2)
    EXPECT_EQ(+sector(0, 2, 2).hostileUnits, 0);
    EXPECT_EQ(+sector(0, 1, 1).flags & RECON_SURVEYED, RECON_SURVEYED);
    EXPECT_EQ(updateSector(-1, 0, 0) + updateSector(0, 8, 0) + updateSector(0, 0, 5), 0);
}

TEST_F(ReconTest, ExploringTheLastSectorRestartsExploration) {
    battleMapSize.set(256, 256);
    tPlayerState& s = *players->state(0);
    for (int sx = 0; sx < 32; ++sx)
        for (int sy = 0; sy < 32; ++sy) s.sectors[sx][sy].flags = RECON_EXPLORED;
    s.sectors[31][31].flags = 0;
    s.numRecon = 1023;
    updateSector(31, 31, 0);
    EXPECT_EQ(+s.numRecon, 1);
    EXPECT_EQ(gResets, 1);
    EXPECT_EQ(+s.sectors[31][31].flags & RECON_EXPLORED, RECON_EXPLORED);
    EXPECT_EQ(+s.sectors[0][0].flags & RECON_EXPLORED, 0);
}

TEST_F(ReconTest, ScanSurveysFourSectorsInSightPerTurnAndRebuildsAtThePassEnd) {
    for (int k = 0; k < 5; ++k) unitAt(T_HARVESTER, 2, 4 + 8 * k, 4);  // the ally's units: sectors (k, 0)
    tPlayerState& s = *players->state(0);
    scanSectors(0);  // a new player's first scan only rebuilds the marks
    EXPECT_EQ(+s.xRecon, 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(+s.sectors[k][0].flags, RECON_IN_SIGHT) << k;
    EXPECT_EQ(+s.sectors[0][1].flags, 0);  // no computer player: only the units' own sectors
    scanSectors(0);
    EXPECT_EQ(+s.xRecon, 3);
    EXPECT_EQ(+s.sectors[3][0].friendlyUnits, 1);
    EXPECT_EQ(+s.sectors[4][0].flags & RECON_SURVEYED, 0);
    scanSectors(0);  // one more survey, then the pass ends
    EXPECT_EQ(+s.sectors[4][0].flags & RECON_EXPLORED, RECON_EXPLORED);
    EXPECT_EQ(+s.xRecon, 0);
    EXPECT_EQ(+s.sectors[4][0].flags & RECON_SURVEYED, 0);
    EXPECT_EQ(+s.numRecon, 5);
}

// The sectors player p holds in sight, as (sx, sy) pairs in grid order.
std::vector<std::pair<int, int>> inSight(int32_t p) {
    std::vector<std::pair<int, int>> v;
    for (int sx = 0; sx < kSectorsPerSide; ++sx)
        for (int sy = 0; sy < kSectorsPerSide; ++sy)
            if (players->state(p)->sectors[sx][sy].flags & RECON_IN_SIGHT) v.emplace_back(sx, sy);
    return v;
}

bool gAround = false;

struct tSightCase {
    const char* what;
    bool around;
    int32_t player;
    std::vector<std::pair<int, int>> expected;
};

TEST_F(ReconTest, PassEndsInOneRoundMarkTheSectorsOfEachPlayersSightSharers) {
    const std::vector<tSightCase> cases = {
        {"own and the ally's sectors", false, 0, {{1, 1}, {7, 0}}},
        {"an enemy alone", false, 1, {{5, 2}}},
        {"the ally sees the own player's units", false, 2, {{1, 1}, {7, 0}}},
        {"a computer player adds the eight around, kept to the grid", true, 0,
         {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {6, 0}, {6, 1}, {7, 0}, {7, 1}}},
        {"a computer enemy", true, 1, {{4, 1}, {4, 2}, {4, 3}, {5, 1}, {5, 2}, {5, 3}, {6, 1}, {6, 2}, {6, 3}}},
    };
    unitAt(T_HARVESTER, 2, 12, 12);  // the ally: sector (1, 1)
    unitAt(T_HARVESTER, 0, 63, 3);   // own, in the last column: (7, 0)
    unitAt(T_HARVESTER, 1, 44, 20);  // the enemy: (5, 2)
    reconHooks.computerPlayerEnabled = [](int32_t) { return gAround; };
    for (const tSightCase& c : cases) {
        gAround = c.around;
        for (int p = 0; p < 3; ++p) players->state(p)->xRecon = players->state(p)->yRecon = 32;
        {
            const cReconRound round;
            for (int32_t p = 0; p < 3; ++p) scanSectors(p);
        }
        EXPECT_EQ(inSight(c.player), c.expected) << c.what;
    }
}

TEST_F(ReconTest, ARoundForgetsTheSectorsWhenItClosesOrTheComputerPlayerIsTold) {
    const uint16_t ally = unitAt(T_HARVESTER, 2, 12, 12);
    tPlayerState& s = *players->state(0);
    const auto scanInRound = [&] {
        s.xRecon = s.yRecon = 32;
        const cReconRound round;
        scanSectors(1);  // the enemy's pass end takes the sectors first
        scanSectors(0);
    };
    scanInRound();
    EXPECT_EQ(inSight(0), (std::vector<std::pair<int, int>>{{1, 1}}));
    objectPool[ally].xCel = 30;  // moved between turns: sector (3, 1)
    scanInRound();
    EXPECT_EQ(inSight(0), (std::vector<std::pair<int, int>>{{3, 1}})) << "a closed round keeps nothing";

    // Player 0 explores its last sector; the computer player's event may move
    // objects, so the pass end after it looks again.
    static uint16_t moved;
    moved = ally;
    reconHooks.aiEvent = [](int32_t, int32_t) { objectPool[moved].xCel = 50; };
    const cReconRound round;
    players->state(1)->xRecon = players->state(1)->yRecon = 32;
    scanSectors(1);
    s.numRecon = sectorColumns() * sectorRows() - 1;
    s.xRecon = s.yRecon = 0;
    s.sectors[3][1].flags = RECON_IN_SIGHT;
    scanSectors(0);
    EXPECT_EQ(s.numRecon, 1);
    EXPECT_EQ(inSight(0), (std::vector<std::pair<int, int>>{{6, 1}}));
}

TEST_F(ReconTest, APassEndClearsThePassFlagsBeyondTheMapAndAMapWideSightMarksEveryRecord) {
    tPlayerState& s = *players->state(0);
    const int beyondX = sectorColumns() + 3, beyondY = sectorRows() + 2;
    ASSERT_LT(beyondX, kSectorsPerSide);
    ASSERT_LT(beyondY, kSectorsPerSide);
    // Flags beyond the map as a load or an earlier map-wide sight leaves them.
    constexpr uint8_t kAll = RECON_EXPLORED | RECON_SURVEYED | RECON_IN_SIGHT;
    const std::vector<std::pair<int, int>> beyond = {{beyondX, 1}, {2, beyondY}, {beyondX, beyondY}};
    for (const auto& [sx, sy] : beyond) s.sectors[sx][sy].flags = kAll;
    s.sectors[1][1].flags = kAll;  // inside, with no object in sight
    unitAt(T_HARVESTER, 0, 20, 12);  // sector (2, 1)
    const auto passEnd = [&] {
        s.xRecon = s.yRecon = 32;
        scanSectors(0);
    };
    passEnd();
    for (const auto& [sx, sy] : beyond) EXPECT_EQ(+s.sectors[sx][sy].flags, RECON_EXPLORED) << sx << "," << sy;
    EXPECT_EQ(+s.sectors[1][1].flags, RECON_EXPLORED);
    EXPECT_EQ(inSight(0), (std::vector<std::pair<int, int>>{{2, 1}}));

    ASSERT_NE(startMapSweep(0), 0);
    passEnd();
    EXPECT_EQ(inSight(0).size(), size_t(kSectorsPerSide * kSectorsPerSide)) << "the whole record, beyond the map too";
    EXPECT_EQ(+s.sectors[beyondX][beyondY].flags, RECON_EXPLORED | RECON_IN_SIGHT);
}

TEST_F(ReconTest, SitesAreRefreshedByCellAndTheFortyNinthIsRefused) {
    tPlayerState& s = *players->state(0);
    std::vector<uint16_t> sites;
    for (int k = 0; k < 49; ++k) sites.push_back(spawn(T_SITE, kNeutralPlayer, k % 8 * 7 + 1, k / 8 * 7 + 1));
    for (int k = 0; k < 49; ++k) rememberSite(sites[size_t(k)], 0);
    EXPECT_EQ(+s.numOreList, 48);
    EXPECT_EQ(countNeutralSites(0), 48);
    objectPool[sites[0]].player = 1;
    gTick = 90;
    rememberSite(sites[0], 0);
    EXPECT_EQ(+s.numOreList, 48);
    EXPECT_EQ(+s.oreList[0].owner, 1);
    EXPECT_EQ(+s.oreList[0].lastSeen, 90);
    EXPECT_EQ(countNeutralSites(0), 47);
}

struct tSiteCase {
    int sites;
    int playing;
    int learned;
};

TEST_F(ReconTest, InitialSitesAreTheNearestShareOfEachPlayer) {
    // Three sites among two players: 3 / 2 is raised to the least share of 2.
    for (const tSiteCase c : {tSiteCase{1, 2, 1}, tSiteCase{10, 2, 4}, tSiteCase{6, 3, 2}, tSiteCase{3, 2, 2},
                              tSiteCase{10, 0, 0}}) {
        for (int p = 0; p < 3; ++p) {
            players->state(p)->numOreList = 0;
            players->info(p)->startX = 40;
            players->info(p)->startY = 40;
            players->state(p)->battleStatus = p < c.playing ? PLSTATUS_PLAYING : PLSTATUS_LOST;
        }
        lists_->reset();
        for (int k = 0; k < c.sites; ++k) spawn(T_SITE, kNeutralPlayer, 2 + 5 * k, 40);
        learnInitialSites();
        const tPlayerState& s = *players->state(0);
        ASSERT_EQ(+s.numOreList, c.learned) << c.sites << " sites";
        // The nearest to (40, 40) first: x 42, 37, 47, 32 for ten sites.
        if (c.learned == 4) {
            const std::vector<int> xs{s.oreList[0].x, s.oreList[1].x, s.oreList[2].x, s.oreList[3].x};
            EXPECT_EQ(xs, (std::vector<int>{42, 37, 47, 32}));
        }
    }
}

TEST_F(ReconTest, SitesAreSharedWithMutualAlliesOnlyAndByAMapSweep) {
    // Player 1 holds player 0 as an ally, player 0 holds 1 as an enemy.
    table_->setStance(STATUS_ALLY, 0, 1);
    spawn(T_SITE, kNeutralPlayer, 10, 10);
    spawn(T_SITE, kNeutralPlayer, 30, 20);
    spawn(T_TANK, 0, 40, 40);
    shareSites(0);
    EXPECT_EQ(+players->state(2)->numOreList, 2) << "mutual ally";
    EXPECT_EQ(+players->state(1)->numOreList, 0) << "a one-way stance is no alliance";
    EXPECT_EQ(+players->state(2)->oreList[1].x, 10) << "the unit list's order, newest first";

    for (int p = 0; p < 3; ++p) players->state(p)->numOreList = 0;
    ASSERT_NE(startMapSweep(2), 0);
    EXPECT_EQ(+players->state(0)->numOreList, 2) << "the sweep's owner shares with its ally";
    EXPECT_EQ(+players->state(1)->numOreList, 0);
}

TEST_F(ReconTest, ScoutScoreOfAnExploredSectorIsZeroWithoutADraw) {
    const uint16_t scout = unitAt(T_TANK, 0, 30, 30);
    players->info(0)->startX = 4;
    players->info(0)->startY = 4;
    sector(0, 3, 3).flags = RECON_EXPLORED;
    const int64_t seed = rnd->seed();
    EXPECT_EQ(scoutScore(scout, 3, 3, 0), 0);
    EXPECT_EQ(rnd->seed(), seed);
    sector(0, 5, 5).hostileFireGround = 2;
    sector(0, 5, 5).flags = RECON_EXPLORED;
    cRandom copy = *rnd;
    const int32_t draw = copy.nextInt(300);
    // Seven of the nine unexplored, one with ground fire 2; start sector (0, 0)
    // lies 4 sectors away, the scout 6 cells from the sector's centre.
    const int32_t expect = draw + 7 * 100 - 200 + (64 / 8 - 4) * 300 + (64 - 6) * 10;
    EXPECT_EQ(scoutScore(scout, 4, 4, 0), expect);
    EXPECT_NE(rnd->seed(), seed);
}

// Units of one type and owner that differ in their upkeep level each count
// their own firepower; the surveyor meets their owner, and no other.
TEST_F(ReconTest, UnitsOfOneTypeCountTheirOwnUpkeepLevelsAndOnlyTheirOwnerIsMet) {
    unitAt(T_HEAVY, 1, 9, 9);
    const uint16_t unpaid = unitAt(T_HEAVY, 1, 10, 9);
    objectPool[unpaid].set<uint8_t>(OFS_MAINT, 0);
    unitAt(T_HEAVY, 1, 11, 9);
    ASSERT_EQ(updateSector(1, 1, 0), 1);
    // Damage 20 at level 100, a quarter (5) at level 0; k = 75, reload 10.
    EXPECT_EQ(+sector(0, 1, 1).hostileFireGround, 150 + 37 + 150);
    EXPECT_EQ(+sector(0, 1, 1).hostileUnits, 3);
    EXPECT_EQ(+players->state(0)->met[1], 1);
    EXPECT_EQ(+players->state(0)->met[2], 0);
}

// Units of one type and technology owner share their figures only within an
// owner: a friend whose owner has lost counts its hit points but no
// firepower, between two armed units of the surveyor's own.
TEST_F(ReconTest, AFriendOfADefeatedOwnerCountsNoFirepowerBetweenArmedUnitsOfItsType) {
    unitAt(T_HEAVY, 0, 9, 9);
    const uint16_t beaten = unitAt(T_HEAVY, 2, 9, 10);
    objectPool[beaten].techOwner = 0;
    unitAt(T_HEAVY, 0, 9, 11);
    players->state(2)->battleStatus = PLSTATUS_LOST;
    ASSERT_EQ(updateSector(1, 1, 0), 1);
    const tReconSector& r = sector(0, 1, 1);
    EXPECT_EQ(+r.friendlyUnits, 3);
    EXPECT_EQ(+r.friendlyGround, 300);
    EXPECT_EQ(+r.friendlyFireGround, 2 * 150);
    EXPECT_EQ(+r.friendlyFireAir, 2 * 150);
    EXPECT_EQ(+r.hostileUnits, 0);
}

// The surveys of a round share their units' figures, and a round that
// closes forgets them: an army whose owner has lost since counts no
// firepower in the next round.
TEST_F(ReconTest, AClosedRoundForgetsTheFiguresItsSurveysShared) {
    unitAt(T_HEAVY, 1, 9, 9);
    {
        const cReconRound round;
        ASSERT_EQ(updateSector(1, 1, 0), 1);
        EXPECT_EQ(+sector(0, 1, 1).hostileFireGround, 150);
    }
    players->state(1)->battleStatus = PLSTATUS_LOST;
    sector(0, 1, 1).flags &= uint8_t(~RECON_SURVEYED);
    const cReconRound round;
    ASSERT_EQ(updateSector(1, 1, 0), 1);
    EXPECT_EQ(+sector(0, 1, 1).hostileUnits, 1);
    EXPECT_EQ(+sector(0, 1, 1).hostileFireGround, 0);
}

// A survey's sums land in the record's 16-bit fields as if added one object
// at a time: a crowd's hit points wrap, and a building between units of its
// owner is counted on its own.
TEST_F(ReconTest, ACrowdsHitPointsWrapInTheRecordAndABuildingAmongItsUnitsCountsApart) {
    for (int y = 8; y < 11; ++y) objectPool[unitAt(T_HEAVY, 1, 9, y)].hp = 30000;
    spawn(T_WALL, 1, 12, 12);
    objectPool[unitAt(T_HEAVY, 0, 14, 14)].hp = 7;
    ASSERT_EQ(updateSector(1, 1, 0), 1);
    const tReconSector& r = sector(0, 1, 1);
    EXPECT_EQ(+r.hostileGround, int16_t(90000 - 65536));
    EXPECT_EQ(+r.hostileUnits, 3);
    EXPECT_EQ(+r.hostileBuildings, 1);
    EXPECT_EQ(+r.hostileFireGround, 3 * 150);
    EXPECT_EQ(+r.friendlyGround, 7);
    EXPECT_EQ(+r.friendlyUnits, 1);
    EXPECT_EQ(+r.friendlyFireAir, 150);
    EXPECT_EQ(+r.ownersMet, 0x03);
}

}  // namespace
