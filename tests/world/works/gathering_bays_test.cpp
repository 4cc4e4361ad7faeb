// The economy at work: gatherers at raw sites and extractors, drop-offs and
// processors earning credits, and the recycler taking units in.
#include <gtest/gtest.h>

#include <cstring>

#include "order_fixture.h"
#include "world/combat/damage.h"
#include "world/works/gathering_bays.h"
#include "world/life/map_presence.h"
#include "world/life/unit_behaviours.h"

namespace {

// Each value is both an index into types_ and the type handed to place(), so the numbers a test
// relies on have to be in types_ before the object is placed.
enum : uint16_t { T_DEPOT = 15, T_EXTRACTOR = 16, T_PROCESSOR = 17, T_RECYCLER = 45, T_RAW = 256, T_ROBOT_TANK = 26 };

// The tests call the step functions directly, one call standing for one turn, and then read the
// objects' raw fields. The type numbers are small and round so that a result can be worked out by
// hand.
class GatheringBaysTest : public OrderFixture {
protected:
    // The base SetUp runs first, so the values written here stand over whatever the fixture has
    // put into types_.
    void SetUp() override {
        OrderFixture::SetUp();
        // The loop gives the buildings 1000 hit points. The raw site's own maximum of 1 is written
        // after it and would be lost if the two were swapped.
        for (uint16_t id : {T_DEPOT, T_EXTRACTOR, T_PROCESSOR, T_RECYCLER, T_RAW}) {
            tTypeInfo& t = types_[id];
            t.kind = TYPEKIND_BUILDING;
            t.ground = 1;
            t.maxHp = 1000;
            t.footprint[3][4] = 1;
        }
        types_[T_RAW].setU32At(885, 10);         // units per hit point
        types_[T_RAW].maxHp = 1;                 // never slowed by damage
        types_[T_RAW].setU32At(432, 16);         // rate: 16 units a turn at full power
        types_[T_EXTRACTOR].setU32At(432, 32);   // with the research (effect 10): 20
        types_[T_EXTRACTOR].setU32At(423, 100);  // units per richness step
        types_[T_PROCESSOR].setU32At(432, 64);   // with the research: 40
        types_[T_PROCESSOR].setU32At(423, 100);
        types_[T_DEPOT].setU32At(432, 100);      // refining rate
        // The capacity is shared by the three kinds: 470 units of one kind leave room for 30 of
        // another.
        types_[T_DEPOT].setU32At(444, 500);      // stock capacity
        types_[T_RECYCLER].setU32At(432, 80);
        types_[T_RECYCLER].setU32At(444, 10000);
        types_[T_RECYCLER].side = 1;
        types_[T_HARVESTER].setU32At(436, 300);  // load capacity
        types_[T_HARVESTER].setU32At(440, 50);   // unload rate
        types_[T_ROBOT_TANK].price = 400;
        types_[T_ROBOT_TANK].maxHp = 200;
        types_[T_ROBOT_TANK].buildTime = 4;
    }

    // A building at full hit points, so that damage does not slow its work.
    uint16_t building(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = place(type, owner, x, y);
        objectPool[id].hp = types_[type].maxHp;
        return id;
    }
    // The site is of kind 2, so what is gathered from it appears in load(unit, 2) and not in the
    // other two counters.
    uint16_t rawSite(int x, int y, int32_t amount) {
        const uint16_t id = building(T_RAW, kNeutralPlayer, x, y);
        objectPool[id].set<int32_t>(OFS_SITE_AMOUNT, amount);
        objectPool[id].set<uint8_t>(OFS_SITE_KIND, 2);
        return id;
    }
    // The loads are 32-bit counters lying side by side, one per kind, so kind 2 sits 8 bytes past
    // OFS_LOADS. The stored amounts read by stock() are laid out the same way.
    int32_t load(uint16_t unit, int kind) const { return objectPool[unit].get<int32_t>(OFS_LOADS + 4 * kind); }
    int32_t stock(uint16_t b, int kind) const { return objectPool[b].get<int32_t>(OFS_STORED + 4 * kind); }
    // This writes the three stock counters and nothing else. The refining kind and accumulator
    // keep what earlier steps left in them, which matters when a test changes the stock between
    // two steps.
    void setStock(uint16_t b, int32_t s0, int32_t s1, int32_t s2) {
        objectPool[b].set<int32_t>(OFS_STORED, s0);
        objectPool[b].set<int32_t>(OFS_STORED + 4, s1);
        objectPool[b].set<int32_t>(OFS_STORED + 8, s2);
    }
    // Tests compare this with a value read beforehand, so they do not depend on the balance the
    // fixture starts with.
    int32_t credits(int player) const { return economy_->available(player); }
};

TEST_F(GatheringBaysTest, AGathererAtASiteHoldingLessThanItCouldTakeGetsExactlyTheRestAndTheSiteDies) {
    const uint16_t site = rawSite(12, 10, 25);
    const uint16_t harvester = place(T_HARVESTER, 0, 11, 10);
    // The order names the site and the state is set by hand, so the walk and the docking are
    // skipped and the first gatherStep already takes material.
    give(harvester, tOrder{ORDEM_GATHER, 12, 10, site, PATH_NONE});
    objectPool[harvester].state = ST_GATHER;
    gatherStep(harvester);
    EXPECT_EQ(load(harvester, 2), 16);
    // 25 units less one turn's 16. The 9 left are fewer than the next turn could take, which sets
    // up the case in the test's name.
    EXPECT_EQ(objectPool[site].get<int32_t>(OFS_SITE_AMOUNT), 9);
    EXPECT_EQ(int(objectPool[site].hp), 1) << "hit points follow the amount, at least 1";
    gatherStep(harvester);
    // The second turn offers 16 but the site has 9, so the load goes from 16 to 25 and not to 32.
    EXPECT_EQ(load(harvester, 2), 25);
    EXPECT_EQ(objectPool[site].get<int32_t>(OFS_SITE_AMOUNT), 0);
    EXPECT_EQ(objectPool[site].get<int32_t>(OFS_SITE_EXTRACTED), 32) << "the total counts what the rate offered";
    // The emptied site is told to die through its order and is still there to be read after the
    // step.
    EXPECT_EQ(objectPool[site].order.order, ORDEM_DIE);
}

TEST_F(GatheringBaysTest, AFullGathererAndAFrozenOrUnfinishedSiteTakeNothing) {
    const uint16_t site = rawSite(12, 10, 1000);
    const uint16_t harvester = place(T_HARVESTER, 0, 11, 10);
    give(harvester, tOrder{ORDEM_GATHER, 12, 10, site, PATH_NONE});
    // The load of 300 is of kind 0 while the site holds kind 2. The harvester still counts as
    // full, because its capacity of 300 covers all kinds together.
    objectPool[harvester].set<int32_t>(OFS_LOADS, 300);
    gatherStep(harvester);
    EXPECT_EQ(load(harvester, 2), 0);
    // Emptying the harvester leaves the freeze as the one reason for the next refusal.
    objectPool[harvester].set<int32_t>(OFS_LOADS, 0);
    objectPool[site].freeze = 3;
    gatherStep(harvester);
    // The freeze is lifted before the state changes, so that the last step is refused for the
    // unfinished state alone.
    objectPool[site].freeze = 0;
    objectPool[site].state = ST_INCOMPLETE;
    gatherStep(harvester);
    EXPECT_EQ(load(harvester, 2), 0);
    EXPECT_EQ(objectPool[site].get<int32_t>(OFS_SITE_AMOUNT), 1000);
}

// Each case is one call of extract(). The amount taken is added to an accumulator, and when that
// reaches the 100 units set for the type, richness drops by one. From 50 with 95 counted, the 10
// units taken make 105: richness 49, and 5 carried over.
TEST_F(GatheringBaysTest, RichnessFallsOneStepAtATimeAndNeverBelowTwentyFive) {
    struct Case {
        uint8_t richness;
        int32_t acc;
        uint8_t richnessAfter;
        int32_t accAfter;
    };
    // The extractor yields richness x 20 / 100 units a turn.
    const Case cases[] = {
        {50, 0, 50, 10},    // 10 units, no step yet
        {50, 95, 49, 5},    // reaching the step keeps the overflow
        {26, 95, 25, 0},    // the last step clears the accumulator
        {25, 95, 25, 95},   // at 25 nothing is counted any more
    };
    for (const Case& c : cases) {
        const uint16_t ex = building(T_EXTRACTOR, 0, 20, 20);
        objectPool[ex].set<uint8_t>(OFS_SITE_RICHNESS, c.richness);
        objectPool[ex].set<int32_t>(OFS_SITE_ACC, c.acc);
        const int64_t taken = extract(ex, 1000);
        // The division drops the fraction: richness 26 yields 520 / 100 = 5 units, which with the
        // 95 already counted reaches the step of 100 exactly.
        EXPECT_EQ(taken, c.richness * 20 / 100) << int(c.richness);
        EXPECT_EQ(objectPool[ex].get<uint8_t>(OFS_SITE_RICHNESS), c.richnessAfter) << int(c.richness);
        EXPECT_EQ(objectPool[ex].get<int32_t>(OFS_SITE_ACC), c.accAfter) << int(c.richness);
        // The cell has to be cleared along with the unit, since the next case places its extractor
        // on the same spot.
        objectLists->freeUnit(ex);
        cellGrid->setObjTer(20, 20, 0);
    }
}

TEST_F(GatheringBaysTest, TheGathererFindsTheNearestRawSiteBeforeAnyExtractor) {
    const uint16_t harvester = place(T_HARVESTER, 0, 10, 10);
    const uint16_t ownExtractor = building(T_EXTRACTOR, 0, 11, 10);
    // It stands as near to the harvester as the player's own extractor, so distance alone could
    // not decide between the two.
    building(T_EXTRACTOR, 1, 10, 11);  // another player's
    EXPECT_EQ(findGatherSite(harvester, 10, 10), ownExtractor);
    objectPool[ownExtractor].freeze = 1;
    // The result of 0 also shows that the other player's extractor is not taken as a substitute.
    EXPECT_EQ(findGatherSite(harvester, 10, 10), 0) << "a frozen extractor is no site";
    objectPool[ownExtractor].freeze = 0;
    rawSite(14, 10, 100);
    // Three cells away against four for the other raw site, while the player's extractor is just
    // one cell away.
    const uint16_t nearer = rawSite(10, 13, 100);
    EXPECT_EQ(findGatherSite(harvester, 10, 10), nearer) << "a raw site wins over a nearer extractor";
    // The search starts from the cell passed in and not from where the harvester stands, which is
    // still 10, 10 beside usable sites.
    EXPECT_EQ(findGatherSite(harvester, 40, 40), 0) << "nothing within sight of the cell";
}

TEST_F(GatheringBaysTest, TheDropOffTakesOneKindPerTurnWithinTheUnloadRateAndItsRoom) {
    const uint16_t depot = building(T_DEPOT, 0, 10, 10);
    const uint16_t harvester = place(T_HARVESTER, 0, 10, 12);
    give(harvester, tOrder{ORDEM_RETURN, 0, 0, depot, PATH_NONE});
    objectPool[harvester].state = ST_RETURN;
    objectPool[harvester].set<int32_t>(OFS_LOADS, 70);
    objectPool[harvester].set<int32_t>(OFS_LOADS + 8, 30);
    // The stock is of kind 2 and the first load to come in is of kind 0, so the 30 units of room
    // must be worked out from the total.
    setStock(depot, 0, 0, 470);
    dropOffStep(harvester);
    // The smallest of three limits counts: 70 in the load, 50 for the unload rate, 30 of room.
    EXPECT_EQ(stock(depot, 0), 30) << "50 offered, 30 of room left";
    EXPECT_EQ(load(harvester, 0), 40);
    dropOffStep(harvester);
    EXPECT_EQ(load(harvester, 0), 40) << "a full drop-off leaves the gatherer waiting";
    setStock(depot, 0, 0, 0);
    dropOffStep(harvester);
    EXPECT_EQ(load(harvester, 0), 0);
    // The 40 units of kind 0 leave 10 of the unload rate unused. These are not filled up with kind
    // 2, as a turn handles a single kind.
    EXPECT_EQ(load(harvester, 2), 30) << "kind 2 waits for the next turn";
    dropOffStep(harvester);
    EXPECT_EQ(load(harvester, 2), 0);
    // The 40 come from the third step alone, since the stock was set to zero after the first 30
    // had gone in.
    EXPECT_EQ(stock(depot, 0), 40);
    EXPECT_EQ(stock(depot, 2), 30);
}

// A credit costs 60 units of kind 0, 90 of kind 1 and 40 of kind 2. The accumulator collects up to
// the refining rate each turn, while the stock falls just by what was paid for.
TEST_F(GatheringBaysTest, RefiningPaysWholeCreditsAndKeepsTheExactRemainder) {
    const uint16_t depot = building(T_DEPOT, 0, 10, 10);
    // Each stock is one unit short of a credit for its kind, so a wrong price for any of them
    // would show up here.
    setStock(depot, 59, 89, 39);
    const int32_t before = credits(0);
    EXPECT_EQ(refiningStep(depot), 0) << "no kind holds a credit's worth";
    // 255 marks that no kind is being refined.
    EXPECT_EQ(objectPool[depot].get<uint8_t>(OFS_REFINE_KIND), 255);
    setStock(depot, 130, 0, 0);
    // The rate brings 100 units into the accumulator. One credit uses 60 of them, so 40 stay
    // counted and the stock goes from 130 to 70.
    EXPECT_EQ(refiningStep(depot), 1);
    EXPECT_EQ(credits(0), before + 1);
    EXPECT_EQ(stock(depot, 0), 70);
    EXPECT_EQ(objectPool[depot].get<int32_t>(OFS_REFINE_ACC), 40);
    // The cap of 70 pays one credit and leaves 10 in the accumulator, the same 10 that are still
    // in stock. Without the cap, 140 would pay two credits from material that is not there.
    EXPECT_EQ(refiningStep(depot), 1);  // 40 + 100, at most the 70 in stock
    EXPECT_EQ(credits(0), before + 2);
    EXPECT_EQ(stock(depot, 0), 10);
    EXPECT_EQ(objectPool[depot].get<int32_t>(OFS_REFINE_ACC), 10);
    // The 10 units left are less than the 60 a credit takes, so nothing is paid.
    EXPECT_EQ(refiningStep(depot), 0);
}

TEST_F(GatheringBaysTest, AProcessorEarnsFromItsRichnessWithTheResearchBonus) {
    const uint16_t p = building(T_PROCESSOR, 0, 10, 10);
    objectPool[p].set<uint8_t>(OFS_SITE_KIND, 1);  // 90 units a credit
    objectPool[p].set<uint8_t>(OFS_SITE_RICHNESS, 100);
    const int32_t before = credits(0);
    processingStep(p);  // 40 units
    processingStep(p);
    // Two turns make 80 units, still short of the 90 for a credit.
    EXPECT_EQ(credits(0), before);
    processingStep(p);
    EXPECT_EQ(credits(0), before + 1);
    // The third turn brings 120 units: 90 pay the credit and 30 wait for the next one.
    EXPECT_EQ(objectPool[p].get<int32_t>(OFS_PROCESS_ACC), 30);
    EXPECT_EQ(objectPool[p].get<int32_t>(OFS_SITE_EXTRACTED), 120);
    EXPECT_EQ(objectPool[p].get<uint8_t>(OFS_SITE_RICHNESS), 99) << "120 units passed one step of 100";
}

TEST_F(GatheringBaysTest, ASiteOfAnUnknownKindYieldsNothing) {
    const uint16_t p = building(T_PROCESSOR, 0, 10, 10);
    // 3 is the first value past the kinds 0 to 2, and the site below uses one far beyond them.
    // Taken as an index into the load counters, 200 would reach 800 bytes past OFS_LOADS, so the
    // kind has to be checked before use.
    objectPool[p].set<uint8_t>(OFS_SITE_KIND, 3);
    objectPool[p].set<uint8_t>(OFS_SITE_RICHNESS, 100);
    const uint16_t site = rawSite(12, 10, 100);
    objectPool[site].set<uint8_t>(OFS_SITE_KIND, 200);
    const uint16_t harvester = place(T_HARVESTER, 0, 11, 10);
    give(harvester, tOrder{ORDEM_GATHER, 12, 10, site, PATH_NONE});
    const int32_t before = credits(0);
    // At 40 units a turn, ten turns would bring 400, enough for several credits if the kind were
    // wrongly priced like a known one.
    for (int k = 0; k < 10; ++k) {
        processingStep(p);
        gatherStep(harvester);
    }
    EXPECT_EQ(credits(0), before);
    EXPECT_EQ(objectPool[site].get<int32_t>(OFS_SITE_AMOUNT), 100);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(load(harvester, k), 0);
}

// The site died and its id went to a tank: the gatherer neither docks at it nor
// takes anything from it, and the tank's record is left as it was.
TEST_F(GatheringBaysTest, AGatherSiteIdReusedByAnotherObjectIsLeftAlone) {
    const uint16_t harvester = place(T_HARVESTER, 0, 11, 10);
    types_[T_ROBOT_TANK].setU32At(432, 32);  // a record read as a work rate
    const uint16_t tank = place(T_ROBOT_TANK, 0, 12, 10);
    // The tank gets a valid kind and full richness, so its fields alone would pass for a working
    // site. The refusal has to come from what the object is.
    tObject& t = objectPool[tank];
    t.set<uint8_t>(OFS_SITE_KIND, 1);
    t.set<uint8_t>(OFS_SITE_RICHNESS, 100);
    objectPool[harvester].set<uint16_t>(OFS_GATHER_SITE, tank);
    objectPool[harvester].state = ST_INIT_GATHER;
    // The copy is taken after the last change made by the test and compared byte for byte, so that
    // even a counter or a reference touched by mistake is noticed.
    const tObject before = t;
    for (int k = 0; k < 4; ++k) arriveGather(harvester);
    // The state is set by hand so that gatherStep is tried on the stale id as well, whatever the
    // arrival calls did with the harvester.
    objectPool[harvester].state = ST_GATHER;
    gatherStep(harvester);
    EXPECT_EQ(std::memcmp(&before, &objectPool[tank], sizeof before), 0);
    EXPECT_EQ(gatherLoad(objectPool[harvester]), 0);
}

TEST_F(GatheringBaysTest, RecyclingAUnitAtHalfHitPointsStoresHalfItsPriceInMaterial) {
    const uint16_t recycler = building(T_RECYCLER, 1, 20, 20);
    const uint16_t tank = place(T_ROBOT_TANK, 1, 20, 22);
    objectPool[tank].hp = 100;
    EXPECT_EQ(recycleArrive(recycler, tank), 1);
    // Half of the price of 400 is 200 credits, and at 40 units a credit that makes 8000 units.
    EXPECT_EQ(objectPool[recycler].get<int32_t>(OFS_RECYCLE_STOCK), 400 * 20);
    EXPECT_EQ(objectPool[tank].order.order, ORDEM_DIE);
    // A full store leaves the next unit waiting.
    const uint16_t other = place(T_ROBOT_TANK, 1, 21, 22);
    // At full hit points this tank is worth 400 x 40 = 16000 units, and 8000 of the 10000 are
    // already taken.
    objectPool[other].hp = 200;
    // A result of 0 means not accepted. The unit must not get the order to die, or it would be
    // lost without payment.
    EXPECT_EQ(recycleArrive(recycler, other), 0);
    EXPECT_NE(objectPool[other].order.order, ORDEM_DIE);
    // The material turns into credits at the recycler's rate (80 a turn, 2 credits).
    const int32_t before = credits(1);
    recycleStep(recycler);
    EXPECT_EQ(credits(1), before + 2);
    EXPECT_EQ(objectPool[recycler].get<int32_t>(OFS_RECYCLE_STOCK), 8000 - 80);
}

}  // namespace

namespace {

// Reuses the type numbers of the base fixture. The recycler's bay is a list of unit ids kept in
// the production queue's fields, with its length in OFS_PROD_COUNT.
class RepairBayTest : public GatheringBaysTest {
protected:
    // The slot is read without looking at the count, so a test can also check that a slot behind
    // the last entry was cleared.
    uint16_t bayUnit(uint16_t r, int k) const { return objectPool[r].get<uint16_t>(OFS_PROD_QUEUE + 2 * k); }
    int bayCount(uint16_t r) const { return objectPool[r].get<uint8_t>(OFS_PROD_COUNT); }
};

TEST_F(RepairBayTest, TheBayTakesDamagedUnitsOffTheMapAndRefusesAFullOneOrASeventh) {
    const uint16_t recycler = building(T_RECYCLER, 1, 20, 20);
    const uint16_t sound = place(T_ROBOT_TANK, 1, 20, 22);
    objectPool[sound].hp = 200;
    EXPECT_EQ(repairArrive(recycler, sound), 0) << "full hit points";
    uint16_t ids[7];
    for (int k = 0; k < 7; ++k) {
        ids[k] = place(T_ROBOT_TANK, 1, 10 + k, 30);
        objectPool[ids[k]].hp = 50;
    }
    for (int k = 0; k < 6; ++k) EXPECT_EQ(repairArrive(recycler, ids[k]), 1) << k;
    EXPECT_EQ(repairArrive(recycler, ids[6]), 0) << "a seventh";
    EXPECT_EQ(bayCount(recycler), 6);
    // Units are kept in the order they arrived, so the sixth is in slot 5.
    EXPECT_EQ(bayUnit(recycler, 5), ids[5]);
    EXPECT_TRUE(objectPool[ids[0]].flags & OBJF_OFF_MAP);
    // The tank stood at 10, 30. Its position now follows the recycler's, although it is off the
    // map.
    EXPECT_EQ(objectPool[ids[0]].xCel, 20);
    EXPECT_EQ(objectPool[ids[0]].refCont, 1) << "the bay holds it";
}

TEST_F(RepairBayTest, AUnitRepairedToExactlyItsMaximumLeavesInTheSameTurnWithTheRallyOrderFirst) {
    const uint16_t recycler = building(T_RECYCLER, 1, 20, 20);
    objectPool[recycler].set<uint8_t>(OFS_RALLY_X, 25);
    objectPool[recycler].set<uint8_t>(OFS_RALLY_Y, 26);
    objectPool[recycler].set<uint8_t>(OFS_RALLY_ROUTE, PATH_NONE);
    const uint16_t tank = place(T_ROBOT_TANK, 1, 20, 22);
    const uint16_t waiting = place(T_ROBOT_TANK, 1, 21, 23);
    // A build time of 4 turns with research 122 (effect 10): 2 turns, 100 hit points a turn.
    objectPool[tank].hp = 100;
    objectPool[waiting].hp = 10;
    ASSERT_EQ(repairArrive(recycler, tank), 1);
    ASSERT_EQ(repairArrive(recycler, waiting), 1);
    const int32_t before = credits(1);
    // One step does it all: the first tank goes from 100 to 200 and leaves, the second moves from
    // slot 1 to slot 0 and goes from 10 to 110. A loop that moved on after the removal would skip
    // the second.
    recycleStep(recycler);
    EXPECT_EQ(int(objectPool[tank].hp), 200);
    EXPECT_FALSE(objectPool[tank].flags & OBJF_OFF_MAP) << "left the bay in the same turn";
    EXPECT_EQ(objectPool[tank].refCont, 0);
    EXPECT_EQ(bayCount(recycler), 1);
    EXPECT_EQ(bayUnit(recycler, 0), waiting) << "the list closed up and the next was repaired too";
    EXPECT_EQ(int(objectPool[waiting].hp), 110);
    tOrder first{};
    bool seen = false;
    // The visitor runs for each queued order, so the flag keeps the first and ignores those after
    // it.
    queue_->forEach(tank, [&](const tOrder& q, bool) {
        if (seen) return;
        seen = true;
        first = q;
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(first.order, 0x83);
    EXPECT_EQ(first.x, 25);
    EXPECT_EQ(first.y, 26);
    // Price 400, cost factor 10/16: 250 a full repair; 100 + 100 hit points.
    EXPECT_EQ(credits(1), before - 125 - 125);
}

TEST_F(RepairBayTest, ShortCreditsHoldTheRepair) {
    const uint16_t recycler = building(T_RECYCLER, 1, 20, 20);
    const uint16_t tank = place(T_ROBOT_TANK, 1, 20, 22);
    objectPool[tank].hp = 100;
    ASSERT_EQ(repairArrive(recycler, tank), 1);
    // Leaves exactly 10 credits, while the 100 missing hit points would cost 125.
    economy_->debit(1, credits(1) - 10, CRED_NONE);
    recycleStep(recycler);
    // Neither a part of the repair nor a part of the payment is made: the hit points and the 10
    // credits both stay, and the unit keeps its place in the bay.
    EXPECT_EQ(int(objectPool[tank].hp), 100);
    EXPECT_EQ(bayCount(recycler), 1);
    EXPECT_EQ(credits(1), 10);
}

// A bay entry whose unit died and whose id went to a unit on the map is only
// dropped: the newcomer is neither repaired, charged, nor given the rally order.
TEST_F(RepairBayTest, ABayIdReusedByAUnitOnTheMapIsOnlyDropped) {
    const uint16_t recycler = building(T_RECYCLER, 1, 20, 20);
    const uint16_t held = place(T_ROBOT_TANK, 1, 20, 22);
    const uint16_t waiting = place(T_ROBOT_TANK, 1, 21, 23);
    objectPool[held].hp = 100;
    objectPool[waiting].hp = 10;
    ASSERT_EQ(repairArrive(recycler, held), 1);
    ASSERT_EQ(repairArrive(recycler, waiting), 1);
    // The held unit's id now names a fresh tank standing elsewhere.
    std::vector<uint16_t> filler;
    // Allocating until 0 comes back uses up the free ids, so that the held id, once freed, is
    // among the very few that can be handed out again.
    for (uint16_t id = objectLists->allocUnit(); id != 0; id = objectLists->allocUnit()) filler.push_back(id);
    // The bay's reference is dropped by hand without telling the bay, so its list goes on naming
    // an id that no longer belongs to the unit it took in.
    objectPool[held].releaseRef();
    objectLists->freeUnit(held);
    objectLists->freeUnit(filler.back());  // the free list always keeps one id back
    filler.back() = objectLists->allocUnit();
    const uint16_t reused = place(T_ROBOT_TANK, 0, 30, 30);
    // The filler goes back after the tank is placed. Freed earlier, it would give place() many
    // other ids to choose from.
    for (uint16_t id : filler) objectLists->freeUnit(id);
    ASSERT_EQ(reused, held);
    // Below its maximum of 200, so the newcomer would be worth repairing if the bay went by the id
    // alone.
    objectPool[reused].hp = 60;
    const int32_t before = credits(1);
    recycleStep(recycler);
    EXPECT_EQ(int(objectPool[reused].hp), 60);
    EXPECT_EQ(objectPool[reused].xCel, 30);
    EXPECT_EQ(objectPool[reused].refCont, 0);
    int queued = 0;
    queue_->forEach(reused, [&](const tOrder&, bool) { ++queued; });
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(bayCount(recycler), 1);
    EXPECT_EQ(bayUnit(recycler, 0), waiting);
    EXPECT_EQ(int(objectPool[waiting].hp), 110) << "the next entry is still repaired";
    // The 125 are for the waiting tank's 100 hit points. The dropped entry costs nothing.
    EXPECT_EQ(credits(1), before - 125);
}

// An exit point past the map's edge (a recycler built against it) is brought
// back onto the map: the repaired unit leaves instead of staying in for good.
TEST_F(RepairBayTest, AnExitCellPastTheMapEdgeStillLetsTheRepairedUnitOut) {
    types_[T_RECYCLER].exitX = 3;
    // From a recycler at row 20 this puts the exit at row -10.
    types_[T_RECYCLER].exitY = -30;
    const uint16_t recycler = building(T_RECYCLER, 1, 20, 20);
    const uint16_t tank = place(T_ROBOT_TANK, 1, 20, 22);
    // One hit point short, so a single step completes the repair and the exit is tried at once.
    objectPool[tank].hp = 199;
    ASSERT_EQ(repairArrive(recycler, tank), 1);
    recycleStep(recycler);
    EXPECT_EQ(int(objectPool[tank].hp), 200);
    EXPECT_EQ(bayCount(recycler), 0);
    EXPECT_FALSE(objectPool[tank].flags & OBJF_OFF_MAP);
    // The cell must name the tank too. Clearing the off-map flag without entering it in the grid
    // would leave a unit that cannot be found on the map.
    EXPECT_EQ(cellGrid->objTer(objectPool[tank].xCel, objectPool[tank].yCel), tank);
    EXPECT_LE(int(objectPool[tank].yCel), 3) << "near the clamped exit at the top row";
}

// A unit that dies inside the bay (a hologram running out, a trigger) gives
// its slot and the bay's reference back, so that it can be freed.
TEST_F(RepairBayTest, AUnitDestroyedInTheBayLeavesTheListAndCanBeFreed) {
    const uint16_t recycler = building(T_RECYCLER, 1, 20, 20);
    const uint16_t doomed = place(T_ROBOT_TANK, 1, 20, 22);
    const uint16_t waiting = place(T_ROBOT_TANK, 1, 21, 23);
    objectPool[doomed].hp = 10;
    objectPool[waiting].hp = 10;
    ASSERT_EQ(repairArrive(recycler, doomed), 1);
    ASSERT_EQ(repairArrive(recycler, waiting), 1);
    // The unit is destroyed between two recycler steps, so the list must be put right by the
    // destruction itself and not by the next step.
    destroyObject(doomed, 0, DEATH_DESTROYED);
    EXPECT_EQ(objectPool[doomed].state, ST_DYING);
    EXPECT_EQ(objectPool[doomed].refCont, 0) << "nothing holds it: the dying countdown runs";
    ASSERT_EQ(bayCount(recycler), 1);
    EXPECT_EQ(bayUnit(recycler, 0), waiting);
    // The entry behind it moved up and its old slot was cleared, so no stale id stays past the
    // count.
    EXPECT_EQ(bayUnit(recycler, 1), 0);
    recycleStep(recycler);
    EXPECT_EQ(int(objectPool[doomed].hp), 10) << "the dead are not repaired";
    EXPECT_EQ(int(objectPool[waiting].hp), 110);
}

}  // namespace
