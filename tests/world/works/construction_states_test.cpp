// Construction, repair, demolition and morph: money, progress and refusals.
#include <gtest/gtest.h>

#include "behaviour_fixture.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/combat/impact.h"
#include "world/works/construction_states.h"
#include "world/looks/sprite_parts.h"

namespace {

// Drives the building work of a unit one step at a time and checks hit points, progress, credits,
// states and events. worker() makes a unit with an order and the heading its work needs, and
// workOn() ties it to an existing building; a test then usually calls an init step, which sets the
// states, and after it the repeated step. These steps share the target's hp and
// OFS_BUILD_PROGRESS, which counts 1/256 of a hit point. With 200 hp and a build time of 32, types
// 13 and 23 take 20 turns, so a step moves 2,560 parts or 10 hp.
class Construction : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        types_[13].maxHp = 200;
        types_[13].price = 300;
        types_[13].buildTime = 32;
        types_[23].kind = TYPEKIND_BUILDING;
        types_[23].ground = 1;
        types_[23].maxHp = 200;
        types_[23].price = 400;
        types_[23].buildTime = 32;
        types_[23].smokeThreshold = 60;
        types_[23].footprint[3][4] = 1;
    }
    void TearDown() override {
        fastWorkPlayers = 0;
        BehaviourFixture::TearDown();
    }
    // A worker at (10, 10) facing the target cell (x, y) with its order.
    uint16_t worker(uint8_t code, uint16_t obj, int x, int y, uint16_t type = 0) {
        const uint16_t w = place(type, 0, 10, 10);
        tObject& o = objectPool[w];
        o.order = {code, uint8_t(x), uint8_t(y), obj, 255};
        o.set<uint8_t>(OFS_WORK_X, uint8_t(x));
        o.set<uint8_t>(OFS_WORK_Y, uint8_t(y));
        // stepInitBuild does not start work until the unit faces its target, so the heading is set
        // here and a test can expect the first call to act.
        setPartHeading(o, 0, kWorkHeading[workQuadrant(10, 10, x, y)]);
        return w;
    }
    uint16_t workOn(uint8_t code, uint16_t building) {
        const tObject& b = objectPool[building];
        const uint16_t w = worker(code, building, b.xCel, b.yCel);
        // The repeated steps find the building through this field, so a test can call one of them
        // with no init step before it.
        objectPool[w].set<uint16_t>(OFS_WORK_TARGET, building);
        return w;
    }
    bool holding(uint16_t w) const { return (objectPool[w].parts[1].pose & POSE_FROZEN) != 0; }
};

TEST_F(Construction, TheQuadrantPicksHeadingAndAnimations) {
    struct Case {
        int wx, wy, tx, ty, heading, build, demolish;
    } cases[] = {{5, 5, 4, 4, 14, 3, 5}, {5, 4, 4, 4, 10, 2, 4}, {4, 5, 4, 4, 2, 3, 5}, {4, 4, 4, 4, 6, 2, 4}};
    // The worker stands on each of four cells at the target's corner. The work headings lie 4
    // apart, 2, 6, 10 and 14, while the animations here follow y alone: 3 and 5 for wy 5, 2 and 4
    // for wy 4.
    for (const Case& c : cases) {
        const int q = workQuadrant(c.wx, c.wy, c.tx, c.ty);
        EXPECT_EQ(kWorkHeading[q], c.heading);
        EXPECT_EQ(kBuildAnim[q], c.build);
        EXPECT_EQ(kDemolishAnim[q], c.demolish);
    }
}

TEST_F(Construction, AWorkerTurnsFirstThenStartsAPrepaidEighth) {
    const uint16_t w = worker(ORDEM_BUILD, 13, 20, 20);
    setPartHeading(objectPool[w], 0, 0);
    stepInitBuild(w);
    EXPECT_EQ(int(objectPool[w].state), ST_GUARD) << "still turning";
    setPartHeading(objectPool[w], 0, kWorkHeading[3]);
    const int32_t before = credits(0);
    stepInitBuild(w);
    ASSERT_EQ(int(objectPool[w].state), ST_BUILD);
    const uint16_t b = objectPool[w].get<uint16_t>(OFS_WORK_TARGET);
    ASSERT_NE(b, 0);
    const tObject& o = objectPool[b];
    EXPECT_EQ(before - credits(0), 300);
    // An eighth of the building exists at once: 200 x 256 / 8 = 6,400, which is 25 hp. Its share
    // of the price is 300 / 8 = 37.5, kept as 37, and 12.5% is shown as 12. The whole 300 has been
    // taken all the same.
    EXPECT_EQ(o.get<int32_t>(OFS_BUILD_PROGRESS), 200 * 32);
    EXPECT_EQ(int(o.hp), 25);
    EXPECT_EQ(o.get<int32_t>(OFS_BUILD_PAID), 37);
    EXPECT_EQ(o.get<uint8_t>(OFS_PERCENT_SHOWN), 12);
    EXPECT_EQ(int(o.state), ST_INCOMPLETE);
    EXPECT_TRUE(o.flags & OBJF_PREPAID);
    EXPECT_FALSE(o.flags & OBJF_COMMANDABLE);
    EXPECT_EQ(int(o.refCont), 1);
    EXPECT_EQ(events.back(), (tAiEventRecord{0, 2, b, w}));

    // Prepaid: the steps charge nothing even without credits.
    setCredits(0, 0);
    int turns = 0;
    // 175 hp are left and a step adds 10, so 17 steps reach 195 and the 18th finishes. The limit
    // of 100 ends the loop if the state never changes.
    while (o.state == ST_INCOMPLETE && turns < 100) {
        stepBuild(w);
        ++turns;
    }
    EXPECT_EQ(credits(0), 0);
    EXPECT_FALSE(holding(w));
    EXPECT_EQ(int(o.hp), 200);
    EXPECT_EQ(int(o.state), ST_MAKING);
    EXPECT_FALSE(o.flags & OBJF_PREPAID);
    EXPECT_EQ(o.get<int32_t>(OFS_BUILD_PROGRESS), 0);
    // research 27 (effect 10): 32 x 10 / 16 = 20 turns, less the first eighth.
    EXPECT_EQ(turns, 18);
    EXPECT_EQ(events.back(), (tAiEventRecord{0, 3, b, w}));
}

TEST_F(Construction, RefusalsTellTheOwnerAndSendTheWorkerToGuard) {
    struct Case {
        uint16_t type;
        int credits;
        int slot;  // unique slot already taken, -1 none
        int buildings;
        int32_t text;
    } cases[] = {{13, 299, -1, 0, 394}, {12, 100000, 0, 0, 388}, {19, 100000, 1, 0, 389},
                 {21, 100000, 2, 0, 390}, {13, 100000, -1, 100, 464}};
    // Each row breaks one rule: 299 credits for a price of 300, one of three unique slots taken,
    // or 100 buildings standing. The other rows have credits to spare, so only the rule under test
    // can refuse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setCredits(0, c.credits);
        for (int k = 0; k < kKeyBuildings; ++k) table_->state(0)->keyBuildings[k] = k == c.slot ? 77 : 0;
        std::vector<uint16_t> extra;
        for (int k = 0; k < c.buildings; ++k) extra.push_back(place(13, 0, 1 + k % 60, 50 + k / 60));
        told.clear();
        const uint16_t w = worker(ORDEM_BUILD, c.type, 20, 20);
        stepInitBuild(w);
        EXPECT_EQ(told, std::vector<int32_t>{c.text});
        EXPECT_EQ(int(objectPool[w].order.order), ORDEM_GUARD);
        EXPECT_EQ(objectPool[w].get<uint16_t>(OFS_WORK_TARGET), 0);
        for (uint16_t id : extra) objectLists->freeUnit(id);
        objectLists->freeUnit(w);
    }
    // Everything the test placed has been freed, so a count above 0 would mean that a refused
    // order still left a building.
    EXPECT_EQ(buildingCount(0), 0);
}

TEST_F(Construction, AWreckBecomesAConstructionChargedStepByStepThatWaitsForCredits) {
    const uint16_t b = place(23, 0, 20, 20);
    objectPool[b].state = ST_GENERATING_ENERGY;
    objectPool[b].hp = 60;
    const uint16_t w = workOn(ORDEM_REPAIR, b);
    stepInitRepair(w);
    const tObject& o = objectPool[b];
    EXPECT_EQ(int(o.state), ST_INCOMPLETE);
    // Progress is taken over from the hit points: 60 x 256 = 15,360, and 60 / 200 of the price of
    // 400 counts as paid, which is 120.
    EXPECT_EQ(o.get<int32_t>(OFS_BUILD_PROGRESS), 60 * 256);
    EXPECT_EQ(o.get<int32_t>(OFS_BUILD_PAID), 120);
    EXPECT_EQ(int(objectPool[w].state), ST_BUILD);
    // The order's obj, the building's id until now, becomes its type 23, the same as in an order
    // for a new building.
    EXPECT_EQ(int(objectPool[w].order.obj), 23);
    // One step: 200 x 256 / 20 = 2,560 = 10 hp, worth 20 credits.
    setCredits(0, 19);
    stepBuild(w);
    // With 19 credits for a step of 20 nothing is taken and nothing is built; the worker's part is
    // frozen until a later step can be paid.
    EXPECT_TRUE(holding(w));
    EXPECT_EQ(int(o.hp), 60);
    EXPECT_EQ(credits(0), 19);
    setCredits(0, 20);
    stepBuild(w);
    EXPECT_FALSE(holding(w));
    EXPECT_EQ(int(o.hp), 70);
    EXPECT_EQ(credits(0), 0);
    EXPECT_EQ(o.get<int32_t>(OFS_BUILD_PAID), 140);
}

TEST_F(Construction, RepairCostTruncatesEachShareAndIsZeroAtFullHealth) {
    types_[13].price = 7;
    types_[13].buildTime = 48;  // x 10 / 16 = 30 turns: 1,706 per step
    const uint16_t b = place(13, 0, 20, 20);
    objectPool[b].state = ST_MAKING;
    objectPool[b].hp = 101;
    const uint16_t w = workOn(ORDEM_REPAIR, b);
    stepInitRepair(w);
    ASSERT_EQ(int(objectPool[w].state), ST_REPAIR);
    const int32_t before = credits(0);
    stepRepair(w);
    // 101 + 1706 / 256 = 107; 107 x 7 / 200 - 101 x 7 / 200 = 3 - 3.
    EXPECT_EQ(int(objectPool[b].hp), 107);
    // 1,706 is 6 whole hit points (1,536) and 170 parts of 256. The rest is kept in the progress
    // field, or the fraction of the step would be lost.
    EXPECT_EQ(objectPool[b].get<int32_t>(OFS_BUILD_PROGRESS), 1706 & 255);
    EXPECT_EQ(before - credits(0), 0);
    objectPool[b].hp = 200;
    stepRepair(w);
    EXPECT_EQ(int(objectPool[b].hp), 200);
    EXPECT_EQ(before - credits(0), 0);
}

TEST_F(Construction, DemolitionRefundsThePriceShareRemovedAndKillsAtTheEnd) {
    const uint16_t b = place(13, 0, 20, 20);
    tObject& o = objectPool[b];
    o.state = ST_MAKING;
    o.hp = 200;
    o.flags |= OBJF_COMMANDABLE;
    o.set<uint8_t>(OFS_PROD_COUNT, 1);
    o.set<uint16_t>(OFS_PROD_QUEUE, 2);
    const uint16_t w = workOn(ORDEM_DEMOLISH, b);
    const int32_t before = credits(0);
    stepInitDemolish(w);
    EXPECT_EQ(int(o.state), ST_DEMOLISHED);
    EXPECT_EQ(credits(0) - before, 300) << "the queued unit";
    EXPECT_EQ(events.back(), (tAiEventRecord{0, 18, b, w}));
    int turns = 0;
    while (o.state != ST_DYING && turns < 100) {
        stepDemolish(w);
        ++turns;
    }
    EXPECT_EQ(turns, 20);
    // 300 for the queued unit came at the start and 300 for the building over its 20 steps, 200 hp
    // at 10 a step.
    EXPECT_EQ(credits(0) - before, 600);
}

TEST_F(Construction, DemolishingASiteRefundsNothingAtTheStart) {
    const uint16_t b = place(13, 0, 20, 20);
    objectPool[b].state = ST_INCOMPLETE;
    objectPool[b].set<uint8_t>(OFS_PROD_COUNT, 1);
    objectPool[b].set<uint16_t>(OFS_PROD_QUEUE, 2);
    const uint16_t w = workOn(ORDEM_DEMOLISH, b);
    const int32_t before = credits(0);
    stepInitDemolish(w);
    EXPECT_EQ(int(objectPool[b].state), ST_DEMOLISHED);
    // A site gives no money for its queue, though OFS_PROD_COUNT is 1 just as in the finished
    // building of the test before.
    EXPECT_EQ(credits(0), before);
    const uint16_t second = workOn(ORDEM_DEMOLISH, b);
    stepInitDemolish(second);
    EXPECT_EQ(objectPool[b].get<uint8_t>(OFS_DEMOLISHERS), 1);
}

TEST_F(Construction, FastBuildSpeedsOnlyThePlayerWhoSetIt) {
    types_[13].buildTime = 320;  // x 10 / 16 = 200 turns
    const uint16_t mine = place(13, 0, 20, 20), theirs = place(13, 1, 30, 30);
    fastWorkPlayers = 1u << 1;  // the one fast switch of player 1
    EXPECT_EQ(constructionTime(objectPool[mine]), 200);
    // Only the bit of the building's owner counts. The fast time is a sixteenth of 200, 12.5 cut
    // to 12.
    EXPECT_EQ(constructionTime(objectPool[theirs]), 12);
    types_[13].buildTime = 0;
    EXPECT_EQ(constructionTime(objectPool[mine]), 1) << "a time of 0 counts as 1";
}

TEST_F(Construction, AFreedAndReusedWorkTargetIsLeftAlone) {
    const uint16_t b = place(13, 0, 20, 20);
    objectPool[b].state = ST_INCOMPLETE;
    const uint16_t w = workOn(ORDEM_BUILD, b);
    // The order expects type 13; once the id holds type 2 the three steps must leave it untouched.
    // The second half restores the type but frees the id, so a matching type alone is not enough
    // for stepBuild.
    objectPool[w].order.obj = 13;
    objectPool[b].setType(2);  // the id now holds a unit
    objectPool[b].hp = 50;
    stepBuild(w);
    stepRepair(w);
    stepDemolish(w);
    EXPECT_EQ(int(objectPool[b].hp), 50);
    objectPool[b].setType(13);
    objectLists->freeUnit(b);
    stepBuild(w);
    EXPECT_EQ(int(objectPool[b].hp), 50);
}

TEST_F(Construction, AMorphWithAFullPoolLeavesTheUnitAlive) {
    const uint16_t u = place(25, 0, 20, 20);
    objectPool[u].order = {ORDEM_MORPH, 20, 20, 36, 255};
    objectPool[u].set<uint8_t>(OFS_WORK_X, 20);
    objectPool[u].set<uint8_t>(OFS_WORK_Y, 20);
    std::vector<uint16_t> filler;
    for (uint16_t id = objectLists->allocUnit(); id != 0; id = objectLists->allocUnit()) filler.push_back(id);
    const int32_t before = credits(0);
    stepMorph(u);
    // The unit may die only if the building gets an id. With the pool full it stays alive and pays
    // nothing, and the same call succeeds once ids are free.
    EXPECT_NE(int(objectPool[u].state), ST_DYING);
    EXPECT_EQ(credits(0), before);
    for (uint16_t id : filler) objectLists->freeUnit(id);
    stepMorph(u);
    EXPECT_EQ(int(objectPool[u].state), ST_DYING);
    ASSERT_EQ(events.back().event, 6);
    const uint16_t b = events.back().a;
    EXPECT_EQ(int(objectPool[b].tipo), 36);
    EXPECT_EQ(int(objectPool[b].state), ST_INCOMPLETE);
    EXPECT_EQ(objectPool[b].get<uint16_t>(OFS_BUILDER_HP), 100);
    EXPECT_EQ(int(objectPool[b].refCont), 0);
    EXPECT_EQ(before - credits(0), 300);
}

// A dominated unit that morphs keeps the strength its marker has left, which
// the building hands to the new marker when it gives the unit back.
TEST_F(Construction, AMorphedBuildingRemembersTheDominationStrength) {
    const uint16_t u = place(25, 0, 20, 20);
    objectPool[u].order = {ORDEM_MORPH, 20, 20, 36, 255};
    objectPool[u].set<uint8_t>(OFS_WORK_X, 20);
    objectPool[u].set<uint8_t>(OFS_WORK_Y, 20);
    const uint16_t marker = objectLists->allocFx();
    objectPool[marker].setType(89);
    // Unit and marker point at each other: the marker names the unit as its source, and fxAttached
    // leads from the unit to the marker and its 77.
    objectPool[marker].set<uint16_t>(OFS_FX_SOURCE, u);
    objectPool[marker].set<uint16_t>(OFS_FX_TARGET, 1);     // the marker's active value
    objectPool[marker].set<uint16_t>(FXOFS_STRENGTH, 77);  // what is left of its strength
    objectPool[u].fxAttached = marker;
    stepMorph(u);
    ASSERT_EQ(events.back().event, 6);
    const uint16_t b = events.back().a;
    EXPECT_EQ(objectPool[b].get<uint16_t>(OFS_BUILDER_FX), 77);
}

// The resource site dies before the extractor or processor is made on it: with
// no free id the site, the worker and the credits stay as they were.
TEST_F(Construction, BuildingOnASiteWithAFullPoolLeavesTheSiteStanding) {
    for (uint16_t id : {17, 40, 255}) {
        types_[id].kind = TYPEKIND_BUILDING;
        types_[id].ground = 1;
        types_[id].maxHp = 200;
        types_[id].price = id == 255 ? 0 : 300;
        types_[id].footprint[3][4] = 1;
    }
    types_[40].side = 1;
    struct Case {
        uint16_t unitType, building;
        uint8_t code;
        void (*step)(uint16_t);
    } cases[] = {{0, 16, ORDEM_BUILD, stepInitBuild}, {0, 17, ORDEM_BUILD, stepInitBuild},
                 {25, 40, ORDEM_MORPH, stepMorph}};
    int x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.building);
        x += 4;
        const uint16_t site = place(255, kNeutralPlayer, x, 20);
        objectPool[site].set<int32_t>(OFS_SITE_AMOUNT, 5000);
        objectPool[site].set<uint8_t>(OFS_SITE_KIND, 1);
        objectPool[site].set<uint8_t>(OFS_SITE_RICHNESS, 60);
        const uint16_t w = worker(c.code, c.building, x, 20, c.unitType);
        std::vector<uint16_t> filler;
        for (uint16_t id = objectLists->allocUnit(); id != 0; id = objectLists->allocUnit()) filler.push_back(id);
        const int32_t before = credits(0);
        // The first call meets an empty pool and must change nothing; the second, after the ids
        // are returned, carries out the same order.
        c.step(w);
        EXPECT_EQ(int(objectPool[site].state), ST_NONE);
        EXPECT_EQ(int(objectPool[w].state), ST_GUARD);
        EXPECT_EQ(credits(0), before);
        for (uint16_t id : filler) objectLists->freeUnit(id);
        c.step(w);
        EXPECT_EQ(int(objectPool[site].state), ST_DYING);
        ASSERT_EQ(before - credits(0), 300);
        // The cell grid must now name the new building. The site's amount, kind and richness are
        // expected in it, as the site itself is dying.
        const uint16_t b = cellGrid->objTer(x, 20);
        ASSERT_NE(b, site);
        EXPECT_EQ(int(objectPool[b].tipo), c.building);
        EXPECT_EQ(int(objectPool[b].state), ST_INCOMPLETE);
        EXPECT_EQ(objectPool[b].get<int32_t>(OFS_SITE_AMOUNT), 5000);
        EXPECT_EQ(objectPool[b].get<uint8_t>(OFS_SITE_KIND), 1);
        EXPECT_EQ(objectPool[b].get<uint8_t>(OFS_SITE_RICHNESS), 60);
    }
}


TEST_F(Construction, EachBuildingTypeCompletesIntoItsWorkingState) {
    struct Row {
        int type;
        uint8_t state;
    };
    // The state depends on the type number alone, with no object involved. Type 13 goes to
    // ST_MAKING, the state in which the prepaid build above ends.
    const Row rows[] = {{12, ST_REFINING},  {15, ST_REFINING},          {16, ST_EXTRACTING},
                        {17, ST_PROCESSING}, {18, ST_GUARD},             {19, ST_RESEARCH},
                        {20, ST_MARKET},     {21, ST_INTELLIGENCE},      {22, ST_GENERATING_ENERGY},
                        {23, ST_GENERATING_ENERGY}, {47, ST_GENERATING_ENERGY}, {13, ST_MAKING},
                        {14, ST_MAKING},     {24, ST_MAKING},            {48, ST_MAKING}};
    for (const Row& r : rows) EXPECT_EQ(int(stateAfterConstruction(r.type)), int(r.state)) << r.type;
}

TEST_F(Construction, RepairLeavesAloneOnlyADemolishedBuildingAtFullHealth) {
    types_[13].buildTime = 48;  // x 10 / 16 = 30 turns: 1,706 per step
    struct Case {
        uint8_t state;
        uint16_t hp;
        uint16_t hpAfter;
        int32_t progressAfter;
    };
    int x = 20;
    // A step is 200 x 256 / 30 = 1,706, or 6 hp and a rest of 170. From 199 the sum 205 is cut to
    // 200, yet the rest is kept. The building at 200 in ST_MAKING gets the same rest, so a
    // progress of 0 shows that the demolished one was skipped.
    for (const Case c : {Case{ST_DEMOLISHED, 200, 200, 0}, Case{ST_MAKING, 200, 200, 1706 & 255},
                         Case{ST_DEMOLISHED, 199, 200, 1706 & 255}, Case{ST_MAKING, 101, 107, 1706 & 255}}) {
        const uint16_t b = place(13, 0, x, 20);
        x += 4;
        objectPool[b].state = c.state;
        objectPool[b].hp = c.hp;
        const uint16_t w = workOn(ORDEM_REPAIR, b);
        objectPool[w].state = ST_REPAIR;
        stepRepair(w);
        EXPECT_EQ(int(objectPool[b].hp), c.hpAfter) << int(c.state) << " " << c.hp;
        EXPECT_EQ(objectPool[b].get<int32_t>(OFS_BUILD_PROGRESS), c.progressAfter) << int(c.state) << " " << c.hp;
    }
}

}  // namespace
