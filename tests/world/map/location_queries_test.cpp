// The location queries of the triggers: new locations, moves, random cells,
// the object walk and the cached counts.
#include <vector>

#include "trigger_eval_fixture.h"

namespace {

// Checks the trigger locations against a small world of placed units: how ids are given out, how a
// rectangle moves, how random cells are drawn, and how objects inside a location are walked and
// counted. Counts are cached per location, so a result can outlive a change to the rectangle until
// clearCounts is called. The tests share the fixture's area_ and build their objects with place
// and spawn, which differ in the anchor bit.
class LocationQueries : public TriggerEvalFixture {};

TEST_F(LocationQueries, NewLocationsTakeFreeIdsButNeverTheLastOne) {
    locations_.reset();
    // add returns 0 once no id is left, which ends the loop. The ids run from 1 to 126, and 127
    // stays unused.
    int added = 0;
    while (locations_.add(1, 1, 2, 2) != 0) ++added;
    EXPECT_EQ(added, 126);
    EXPECT_EQ(locations_.locationCount, 126);
    EXPECT_TRUE(locations_.exists(1) && locations_.exists(126));
    EXPECT_FALSE(locations_.exists(127));
}

TEST_F(LocationQueries, AMovedLocationKeepsItsSizeInsideTheMap) {
    const int32_t id = locations_.add(30, 30, 10, 4);
    // The target is the new centre. Half of width 10 puts the left edge at 2 - 5 = -3, so the
    // rectangle is shifted to 1..11, whose centre is 6. Vertically it is pushed up until its
    // bottom is the last row, with the top 4 above it.
    locations_.moveTo(id, 2, 62);
    const tLocationRect r = locations_.loc[id];
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 11);
    EXPECT_EQ(r.bottom, kMapSide - 1);
    EXPECT_EQ(r.top, kMapSide - 5);
    int32_t x = 0, y = 0;
    locations_.centre(id, x, y);
    EXPECT_EQ(x, 6);
    locations_.centre(99, x, y);
    EXPECT_EQ(x, kMapSide / 2) << "an id not in use is the whole map";

    // As wide and as high as the map: the rectangle stays on it.
    const int32_t whole = locations_.add(0, 0, kMapSide, kMapSide);
    // A span of kMapSide would end one past the last cell, so here both edges are clamped instead
    // of the size being kept.
    locations_.moveTo(whole, 40, 40);
    const tLocationRect w = locations_.loc[whole];
    EXPECT_EQ(w.left, 0);
    EXPECT_EQ(w.top, 0);
    EXPECT_EQ(w.right, kMapSide - 1);
    EXPECT_EQ(w.bottom, kMapSide - 1);
}

TEST_F(LocationQueries, ARandomCellOfAnEmptyColumnIsItsLeftEdgeWithoutAdvancingTheGenerator) {
    const int32_t id = locations_.add(7, 3, 0, 5);
    const int64_t before = rnd->seed();
    int32_t x = 0, y = 0;
    locations_.randomCell(id, x, y);
    EXPECT_EQ(x, 7);
    EXPECT_GE(y, 3);
    EXPECT_LT(y, 8);
    // A second generator starts from the same seed and makes one draw of 5. Had the zero width
    // also cost a draw, the real seed would be a step further and later random results would
    // shift.
    cRandom once;
    once.setSeed(before);
    once.nextInt(5);
    EXPECT_EQ(rnd->seed(), once.seed()) << "only the y draw advanced it";
}

TEST_F(LocationQueries, TheWalkGivesEveryObjectOnceAtItsOwnCellAirFirst) {
    const uint16_t flyer = place(T_FLYER, 0, 12, 11);
    const uint16_t below = place(T_TANK, 1, 12, 11);
    const uint16_t first = place(T_TANK, 0, 11, 11);
    spawn(T_TANK, 0, 13, 11);  // no anchor bit: part of a larger object
    place(T_TANK, 0, 25, 25);  // outside
    // The objects are created in another order than the walk returns them: cell (11,11) comes
    // before (12,11), and within a cell the flyer comes before the tank. beginObjects must precede
    // nextObject, and id 0 ends the walk.
    std::vector<uint16_t> seen;
    locations_.beginObjects(area_);
    for (uint16_t id = locations_.nextObject(area_); id != 0; id = locations_.nextObject(area_)) seen.push_back(id);
    EXPECT_EQ(seen, (std::vector<uint16_t>{first, flyer, below}));
}

TEST_F(LocationQueries, CountsAreCellsCarriersAndCrittersAndStayCachedForTheEvaluation) {
    types_[T_TOWER].maxHp = 10;
    const uint16_t tower = spawn(T_TOWER, 0, 13, 13);  // 2 x 2 footprint, finished
    objectPool[tower].set<uint8_t>(OFS_PERCENT_SHOWN, 100);
    const uint16_t site = spawn(T_WALL, 0, 16, 16);   // under construction: not counted
    objectPool[site].set<uint8_t>(OFS_PERCENT_SHOWN, 40);
    types_[50].ground = 1;
    spawn(50, PLAYER_NEUTRAL, 11, 18);
    const uint16_t carrier = spawn(1, 2, 12, 12);
    const uint16_t flag = lists_->allocFx();
    objectPool[flag].setType(186);
    objectPool[flag].player = 1;
    // The carrier belongs to player 2 and the flag object to player 1, so the two flag counts
    // below tell which owner is used.
    objectPool[carrier].set<uint16_t>(OFS_CARRIED_OBJECT, flag);
    EXPECT_EQ(locations_.countUnits(area_, SEL_BUILDING, 0), 4) << "a building counts at every cell it covers";
    EXPECT_EQ(locations_.countUnits(area_, T_WALL, 0), 0);
    EXPECT_EQ(locations_.countUnits(area_, SEL_CRITTER, 2), 1) << "critters whatever player asks";
    EXPECT_EQ(locations_.countUnits(area_, SEL_FLAG, 2), 1) << "a carried flag counts for the carrier's owner";
    EXPECT_EQ(locations_.countUnits(area_, SEL_FLAG, 1), 0);
    EXPECT_EQ(locations_.countUnits(area_, 200, 0), 0) << "a selector without a count row";
    // moveTo changes the rectangle but leaves the cached counts, so a caller that needs counts at
    // the new place has to clear them first.
    locations_.moveTo(area_, 40, 40);
    EXPECT_EQ(locations_.countUnits(area_, SEL_BUILDING, 0), 4) << "a moved location keeps its counts until cleared";
    locations_.clearCounts(-1);
    EXPECT_EQ(locations_.countUnits(area_, SEL_BUILDING, 0), 0) << "counted again where it lies now";
}

TEST_F(LocationQueries, AnAirUnitCountsInTheAirRowAndAGroundUnitInTheGroundRow) {
    // Flyer and tank share a cell, and both must be counted: one in the air plus two on the ground
    // makes three for SEL_ANY.
    place(T_FLYER, 0, 12, 11);
    place(T_TANK, 0, 12, 11);  // below it, on the same cell
    place(T_TANK, 0, 14, 12);
    struct Case { uint16_t selector; int32_t count; };
    for (const Case c : {Case{T_FLYER, 1}, Case{T_TANK, 2}, Case{SEL_AIR, 1}, Case{SEL_GROUND, 2}, Case{SEL_ANY, 3},
                         Case{SEL_BUILDING, 0}})
        EXPECT_EQ(locations_.countUnits(area_, c.selector, 0), c.count) << c.selector;
}

TEST_F(LocationQueries, TheThirtyThirdLocationReplacesTheOldestCacheEntry) {
    std::vector<int32_t> ids;
    for (int k = 0; k < 33; ++k) ids.push_back(locations_.add(1 + k, 1, 1, 1));
    place(T_TANK, 0, 1, 1);
    // The first 32 locations fill entries 0 to 31, and the 33rd wraps round to entry 0, evicting
    // ids[0]. Asking for ids[0] again scans it into entry 1, which evicts ids[1] in turn.
    for (int32_t id : ids) locations_.countUnits(id, T_TANK, 0);
    EXPECT_EQ(locations_.countCache[0].id, ids[32]);
    EXPECT_EQ(locations_.countCache[1].id, ids[1]);
    EXPECT_EQ(locations_.countUnits(ids[0], T_TANK, 0), 1) << "the oldest is scanned again";
    EXPECT_EQ(locations_.countCache[1].id, ids[0]);
}

}  // namespace
