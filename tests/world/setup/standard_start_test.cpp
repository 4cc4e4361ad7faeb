// The standard start: nearest sites, all-or-nothing buildings, and the
// builder-and-credits start when a site is too far.
#include "map_fixture.h"
#include "world/setup/standard_start.h"

namespace {

// Two seated players on a full-size map with made-up prices. Types 15 and 22 become buildings of a
// single cell, which keeps the placing easy to predict. The prices differ from each other, so a
// sum of credits tells which parts were paid out.
class StandardStart : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        for (uint16_t id : {15, 22}) {
            types_[id].kind = TYPEKIND_BUILDING;
            types_[id].ground = 1;
            types_[id].footprint[3][4] = 1;
        }
        types_[15].price = 700;
        types_[12].price = 1500;
        types_[22].price = 300;
        types_[16].price = 900;
        types_[T_HARVESTER].price = 400;
        table_->info(2)->kind = PLKIND_NONE;
        map_.width = map_.height = kMapSide;
        map_.gameType = 1;
        // Starting from zero, the credits after a run are exactly what the standard start paid.
        for (int p = 0; p < 3; ++p) table_->info(p)->credits = 0;
    }
    void startAt(int p, int x, int y) {
        table_->info(p)->startX = x;
        table_->info(p)->startY = y;
    }
    // The pool also holds effects, so a slot counts only if the lists know it as a unit.
    int count(int type, int player) const {
        int n = 0;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            n += lists_->isUnit(id) && objectPool[id].tipo == type && objectPool[id].player == player;
        return n;
    }
};

TEST_F(StandardStart, OfTwoDepotPlacesEquallyNearTheEdgesTheFirstOfTheGroupWins) {
    // From (20, 20) the first group offers (20, 16) first and (16, 20) last:
    // both score 20 + 16 + 16 nearest the edges; the two others score more.
    int x = 20, y = 20;
    // The coordinates go in as the place to build near and come back as the cell chosen.
    ASSERT_EQ(cStandardStart(map_).placeDepot(x, y), 1);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 16);
}

// The sites lie 3 and 2 cells from the starts, well within reach. A base that is built in full
// brings no money, hence the zero credits.
TEST_F(StandardStart, EveryPlayerGetsTheWholeBaseOnItsNearestSite) {
    startAt(0, 12, 12);
    startAt(1, 50, 50);
    createSite(T_SITE, 8, 15, 12, 800, 0, 30, false);
    createSite(T_SITE, 8, 48, 50, 800, 1, 10, false);
    cStandardStart(map_).run();
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(count(16, p), 1) << p;
        EXPECT_EQ(count(15, p), 1) << p;
        EXPECT_EQ(count(12, p), 1) << p;
        EXPECT_EQ(count(22, p), 2) << p;
        EXPECT_EQ(count(T_HARVESTER, p), 4) << p;
        EXPECT_EQ(count(0, p), 1) << p;
        EXPECT_EQ(table_->info(p)->credits, 0) << p;
    }
    // The start moves onto the site, from column 12 to 15.
    EXPECT_EQ(table_->info(0)->startX, 15);
    // Both neutral sites are used up; the extractor standing there takes over the 800.
    EXPECT_EQ(count(T_SITE, 8), 0);
    EXPECT_EQ(objectPool[grid_->objTer(15, 12)].get<int32_t>(OFS_SITE_AMOUNT), 800);
}

// Player 0 has open ground and still goes without, because the buildings are given to all or to
// none. Both get their price instead: 700 + 1500 + 600 = 2800.
TEST_F(StandardStart, ADepotThatFitsNowhereForOnePlayerIsBuiltForNobody) {
    startAt(0, 12, 12);
    startAt(1, 50, 50);
    createSite(T_SITE, 8, 15, 12, 800, 0, 30, false);
    createSite(T_SITE, 8, 48, 50, 800, 1, 10, false);
    // Rock all around player 1's site except the site itself.
    for (int x = 38; x <= 58; ++x)
        for (int y = 40; y <= 60; ++y)
            if (x != 48 || y != 50) grid_->setTerrainClass(x, y, 1);
    cStandardStart(map_).run();
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(count(15, p), 0) << p;
        EXPECT_EQ(count(12, p), 0) << p;
        EXPECT_EQ(count(22, p), 0) << p;
        EXPECT_EQ(table_->info(p)->credits, 700 + 1500 + 2 * 300) << p;
    }
    EXPECT_EQ(count(12, 0), 0);
}

// One distant site changes the start for everybody, although player 0's is 2 cells away. The
// payment is the whole base, 1600 + 600 + 900 + 700 + 1500 = 5300.
TEST_F(StandardStart, ASiteBeyondTwelveCellsGivesOnlyBuildersAndTheMoneyOfABase) {
    startAt(0, 12, 12);
    startAt(1, 50, 50);
    createSite(T_SITE, 8, 14, 12, 800, 0, 30, false);
    createSite(T_SITE, 8, 30, 50, 800, 1, 10, false);  // 20 cells from player 1
    cStandardStart(map_).run();
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(count(0, p), 1) << p;
        EXPECT_EQ(count(16, p), 0) << p;
        EXPECT_EQ(table_->info(p)->credits, 4 * 400 + 2 * 300 + 900 + 700 + 1500) << p;
    }
}

// Having no site is not treated like having one too far off: player 1 loses only the extractor,
// and the rest is built around its start.
TEST_F(StandardStart, APlayerWithoutASiteBuildsAtItsStartWithoutAnExtractor) {
    startAt(0, 12, 12);
    startAt(1, 50, 50);
    createSite(T_SITE, 8, 14, 12, 800, 0, 30, false);
    cStandardStart(map_).run();
    EXPECT_EQ(count(16, 0), 1);
    EXPECT_EQ(count(16, 1), 0);
    EXPECT_EQ(count(15, 1), 1);
    EXPECT_EQ(count(T_HARVESTER, 1), 4);
}

}  // namespace
