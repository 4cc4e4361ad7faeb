// Per-turn upkeep, the power refresh and unit production.
#include <gtest/gtest.h>

#include "behaviour_fixture.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/works/upkeep_production.h"
#include "world/rules/trigger_data.h"

#include <cstring>

namespace {

// Type 13 serves as the factory and type 2 as the unit it makes. Progress counts 256ths of a hit
// point, so 200 hp over a build time of 10 gives 200 * 256 / 10 = 5,120 a turn, a figure several
// tests rely on.
class Upkeep : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        types_[13].exitX = 0;
        types_[13].exitY = 2;
        types_[2].buildTime = 10;
        types_[2].maxHp = 200;
    }
    // The fast-work switches are a global that outlives the fixture, so they are cleared here even
    // when a test stops early at a failed assertion.
    void TearDown() override {
        fastWorkPlayers = 0;
        BehaviourFixture::TearDown();
    }
    // Places a working factory whose queue entries lie side by side as 16-bit type ids, first to
    // be made in front. The cell is fixed at (20, 20), so a test calls this once.
    uint16_t factory(uint8_t player, std::initializer_list<uint16_t> queue) {
        const uint16_t f = place(13, player, 20, 20);
        tObject& o = objectPool[f];
        o.state = ST_MAKING;
        o.hp = 200;
        int k = 0;
        // The increment inside the offset also leaves k as the number of entries, which becomes
        // the queue count below.
        for (uint16_t type : queue) o.set<uint16_t>(OFS_PROD_QUEUE + 2 * k++, type);
        o.set<uint8_t>(OFS_PROD_COUNT, uint8_t(k));
        o.set<uint8_t>(OFS_RALLY_X, 25);
        o.set<uint8_t>(OFS_RALLY_Y, 26);
        o.set<uint8_t>(OFS_RALLY_ROUTE, 255);
        return f;
    }
};

TEST_F(Upkeep, AFactoryAtTheUnitLimitKeepsItsQueueAndProgressUntouched) {
    const uint16_t f = factory(0, {2, 3});
    // A progress other than zero, so that a reset would show as well as an advance.
    objectPool[f].set<int32_t>(OFS_PROD_PROGRESS, 1234);
    // This count puts the owner at the limit; produce then answers 0, where a working factory
    // answers 1.
    countLiving(0, 0, 150);
    EXPECT_EQ(produce(f), 0);
    EXPECT_EQ(objectPool[f].get<int32_t>(OFS_PROD_PROGRESS), 1234);
    EXPECT_EQ(objectPool[f].get<uint8_t>(OFS_PROD_COUNT), 2);
}

TEST_F(Upkeep, ProgressIsCappedAtTheMaximumAndTheUnitGoesToTheRallyPoint) {
    const uint16_t f = factory(0, {2, 3});
    // 200 hp x 256 / 10 per turn: ten turns.
    for (int turn = 0; turn < 9; ++turn) EXPECT_EQ(produce(f), 1);
    EXPECT_EQ(objectPool[f].get<int32_t>(OFS_PROD_PROGRESS), 9 * 5120);
    // One short of the maximum of 51,200. The next turn's 5,120 would reach 56,319, but the
    // surplus 5,119 must not pass to the next unit, so the progress below is 0.
    objectPool[f].set<int32_t>(OFS_PROD_PROGRESS, 200 * 256 - 1);
    EXPECT_EQ(produce(f), 1);
    EXPECT_EQ(objectPool[f].get<int32_t>(OFS_PROD_PROGRESS), 0);
    EXPECT_EQ(objectPool[f].get<uint8_t>(OFS_PROD_COUNT), 1);
    // The second entry has moved to the front of the queue.
    EXPECT_EQ(objectPool[f].get<uint16_t>(OFS_PROD_QUEUE), 3);
    ASSERT_EQ(events.size(), 1u);
    // The creation event carries the new unit's id, which is how the test finds the unit.
    const uint16_t u = events[0].a;
    EXPECT_EQ(events[0], (tAiEventRecord{0, 10, u, f}));
    EXPECT_EQ(int(objectPool[u].tipo), 2);
    tOrder queued{};
    int queuedCount = 0;
    // Keeps the last order seen and counts them all, so the checks on its fields hold for the
    // unit's one and only order.
    queue_->forEach(u, [&](const tOrder& q, bool) {
        queued = q;
        ++queuedCount;
    });
    ASSERT_EQ(queuedCount, 1);
    EXPECT_EQ(int(queued.order), ORDEM_ATTACK | 0x80);
    EXPECT_EQ(std::pair(int(queued.x), int(queued.y)), std::pair(25, 26));
}

TEST_F(Upkeep, TheOwnersFastSwitchSpeedsHisProductionOnly) {
    // At 160 a plain turn adds 51,200 / 160 = 320 and a fast one 5,120. The two differ widely, so
    // a switch applied to the wrong player would already show at the first check.
    types_[2].buildTime = 160;
    const uint16_t mine = factory(0, {2});
    fastWorkPlayers = 1u << 1;  // another player's switch
    produce(mine);
    EXPECT_EQ(objectPool[mine].get<int32_t>(OFS_PROD_PROGRESS), 200 * 256 / 160);
    fastWorkPlayers = 1u << 0;
    produce(mine);
    EXPECT_EQ(objectPool[mine].get<int32_t>(OFS_PROD_PROGRESS), 200 * 256 / 160 + 200 * 256 / 10);
    fastWorkPlayers = 0;
}

TEST_F(Upkeep, AFinishedUnitOfAWalledInFactoryWaitsForACellWithItsProgress) {
    const uint16_t f = factory(0, {2, 3});
    const int32_t before = credits(0);
    // Fills every cell of the map, so that no search, however wide, finds a place for the finished
    // unit.
    for (int y = 0; y < kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x) grid_->set(x, y, CELL_RESERV_TER);
    objectPool[f].set<int32_t>(OFS_PROD_PROGRESS, 200 * 256 - 1);
    for (int turn = 0; turn < 3; ++turn) {
        // A waiting factory still answers 1. Its progress rests at the cap of 51,200 instead of
        // growing each turn, and the queue entry stays until the unit exists.
        EXPECT_EQ(produce(f), 1);
        EXPECT_EQ(objectPool[f].get<uint8_t>(OFS_PROD_COUNT), 2) << turn;
        EXPECT_EQ(objectPool[f].get<int32_t>(OFS_PROD_PROGRESS), 200 * 256) << turn;
    }
    EXPECT_TRUE(events.empty()) << "no unit yet";
    // Waiting neither charges the owner again nor refunds him.
    EXPECT_EQ(credits(0), before);
    // The free cell lies well away from the factory at (20, 20), so the search has to reach past
    // its surroundings. The unit appears on the very next turn because the finished work was kept.
    grid_->setWord(30, 40, 0);  // one cell frees
    EXPECT_EQ(produce(f), 1);
    ASSERT_EQ(events.size(), 1u);
    const tObject& u = objectPool[events[0].a];
    EXPECT_EQ(int(u.tipo), 2);
    EXPECT_EQ(std::pair(int(u.xCel), int(u.yCel)), std::pair(30, 40));
    EXPECT_EQ(objectPool[f].get<uint8_t>(OFS_PROD_COUNT), 1);
    EXPECT_EQ(objectPool[f].get<uint16_t>(OFS_PROD_QUEUE), 3);
    EXPECT_EQ(objectPool[f].get<int32_t>(OFS_PROD_PROGRESS), 0);
}

TEST_F(Upkeep, RegenerationFollowsMaintenanceAndCarriesTheFraction) {
    // The accumulator holds 65,536ths of a hit point. At 100 % two turns of 0x8000 make one whole
    // point and leave 0; at 50 % a turn adds 0x4000, so it takes four. In the last case 0xC000 +
    // 0x8000 gives one point, reaching 200, and the remaining 0x4000 is dropped.
    types_[2].setU32At(609, 0x8000);  // half a hit point per turn at 100 %
    struct Case {
        uint8_t maint;
        int turns;
        uint16_t hp;
        uint16_t acc;
        uint16_t startHp = 100;
        uint16_t startAcc = 0;
    } cases[] = {{0, 4, 100, 0},      {100, 1, 100, 0x8000}, {100, 2, 101, 0}, {100, 3, 101, 0x8000}, {50, 4, 101, 0},
                 // one fraction short of the maximum: the overshoot is dropped, not carried
                 {100, 1, 200, 0, 199, 0xC000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.maint) << "% for " << c.turns << " from " << c.startHp);
        const uint16_t u = place(2, 0, 30, 30);
        objectPool[u].hp = c.startHp;
        objectPool[u].set<uint16_t>(OFS_MAINT_ACC, c.startAcc);
        // Cleared so that the check after the loop sees only what regenerate sets.
        objectPool[u].flags &= ~OBJF_STATUS_DIRTY;
        objectPool[u].set<uint8_t>(OFS_MAINT, c.maint);
        for (int k = 0; k < c.turns; ++k) regenerate(u);
        EXPECT_EQ(int(objectPool[u].hp), c.hp);
        EXPECT_EQ(objectPool[u].get<uint16_t>(OFS_MAINT_ACC), c.acc);
        EXPECT_EQ((objectPool[u].flags & OBJF_STATUS_DIRTY) != 0, c.hp != c.startHp) << "worked only when hp changed";
        // The next case places its unit on the same cell, so both the unit and its mark on the
        // grid have to go first.
        objectLists->freeUnit(u);
        cellGrid->setObjTer(30, 30, 0);
    }
    // A unit already at its maximum must not gain a point even at full maintenance.
    const uint16_t full = place(2, 0, 31, 31);
    objectPool[full].hp = 200;
    objectPool[full].set<uint8_t>(OFS_MAINT, 100);
    regenerate(full);
    EXPECT_EQ(int(objectPool[full].hp), 200);
}

TEST_F(Upkeep, OneSmokeEffectStaysAliveAndAReusedIdIsNotTouched) {
    types_[13].smokeFx = 93;
    types_[13].smokeThreshold = 50;
    types_[13].smokeTimer = 40;
    types_[93].kind = TYPEKIND_OTHER;
    const uint16_t b = place(13, 0, 20, 20);
    objectPool[b].state = ST_MAKING;
    // 50 is the highest value that still smokes under this threshold; the end of the test goes to
    // 51, where the building drops its effect.
    objectPool[b].hp = 50;
    damageSmoke(b);
    const uint16_t smoke = objectPool[b].get<uint16_t>(OFS_SMOKE_FX);
    ASSERT_NE(smoke, 0);
    // Nearly run out, so that the renewal to the type's 40 can be told from a timer left alone.
    objectPool[smoke].set<int32_t>(OFS_FX_TIMER, 3);
    damageSmoke(b);
    EXPECT_EQ(objectPool[b].get<uint16_t>(OFS_SMOKE_FX), smoke) << "no second smoke";
    EXPECT_EQ(objectPool[smoke].get<int32_t>(OFS_FX_TIMER), 40);
    // The smoke ran out and its id went to another effect.
    objectPool[smoke].setType(85);
    objectPool[smoke].set<int32_t>(OFS_FX_TIMER, 3);
    damageSmoke(b);
    EXPECT_EQ(objectPool[smoke].get<int32_t>(OFS_FX_TIMER), 3);
    EXPECT_NE(objectPool[b].get<uint16_t>(OFS_SMOKE_FX), smoke);
    objectPool[b].hp = 51;
    damageSmoke(b);
    EXPECT_EQ(objectPool[b].get<uint16_t>(OFS_SMOKE_FX), 0);
}

TEST_F(Upkeep, DismantlingFromFullHealthRefundsThePriceInTotal) {
    types_[36].maxHp = 100;
    types_[36].price = 300;
    types_[36].buildTime = 7;
    const uint16_t b = place(36, 1, 20, 20);
    objectPool[b].hp = 100;
    objectPool[b].state = ST_DEMOLISHED;
    const int32_t before = credits(1);
    int turns = 0;
    // The bound of 100 turns ends the loop should the building never reach ST_DYING.
    while (objectPool[b].state != ST_DYING && turns < 100) {
        selfDismantle(b);
        ++turns;
    }
    EXPECT_EQ(credits(1) - before, 300);
    // 25,600 / 7 is 3,657 with 1 left over, so seven turns take 25,599 and an eighth removes the
    // last 256th. The refund must still add up to exactly 300, without loss from rounding each
    // turn.
    EXPECT_EQ(turns, 8) << "3,657 of 25,600 a turn";
}

TEST_F(Upkeep, SelfConstructionCompletesIntoItsWorkingStateAndJoinsThePool) {
    types_[44].maxHp = 100;
    types_[44].price = 500;
    types_[44].buildTime = 4;
    types_[44].powerDemand = 7;
    const uint16_t b = place(44, 1, 20, 20);
    tObject& o = objectPool[b];
    o.hp = 12;
    o.state = ST_INCOMPLETE;
    // Progress is kept in 256ths of a hit point and has to agree with the 12 hp set above.
    o.set<int32_t>(OFS_BUILD_PROGRESS, 12 * 256);
    selfConstruct(b);
    // One turn adds 25,600 / 4 = 6,400 to 3,072, giving 9,472, or 37 hp. The amount paid is the
    // running total for that share: 37 % of 500 is 185.
    EXPECT_EQ(int(o.hp), 37);
    EXPECT_EQ(o.get<int32_t>(OFS_BUILD_PAID), 185);
    EXPECT_EQ(o.get<uint8_t>(OFS_PERCENT_SHOWN), 37);
    // Three more turns would come to 112 hp; the building stops at 100 and changes state.
    for (int k = 0; k < 3; ++k) selfConstruct(b);
    EXPECT_EQ(int(o.hp), 100);
    EXPECT_EQ(int(o.state), ST_RESEARCH);
    // The finished building belongs to its owner's pool, here that of player 1, and brings its
    // type's demand of 7 along.
    EXPECT_EQ(powerGrid->group(b), kFirstPowerPool + 1);
    int32_t demand = 0;
    powerGrid->query(b, nullptr, &demand, nullptr);
    EXPECT_EQ(demand, 7);
}

TEST_F(Upkeep, AWindGeneratorInACalmNeverProducesBelowZero) {
    types_[22].kind = TYPEKIND_BUILDING;
    types_[22].powerProduction = 20;
    // Static, so that the lambda can read it without a capture.
    static int32_t windNow = 10;
    creationHooks.windValue = [] { return windNow; };
    const uint16_t g = place(22, 0, 20, 20);
    // 20 + 10 - 50 + research 50 (10) is below 0.
    EXPECT_EQ(powerAmount(g), 0);
    windNow = 90;
    EXPECT_EQ(powerAmount(g), 20 + 40 + 10);
    // A generator created in a calm joins its grid with the same clamped amount.
    windNow = 0;
    const uint16_t built = createBuilding(22, 0, 30, 30, true);
    ASSERT_NE(built, 0);
    // Starts at -1 so that a query that wrote nothing could not pass for the expected 0.
    int32_t production = -1;
    powerGrid->query(built, &production, nullptr, nullptr);
    EXPECT_EQ(production, 0);
}

TEST_F(Upkeep, DemandAndProductionRefreshesKeepTheGridsTotals) {
    types_[13].powerDemand = 10;
    types_[23].kind = TYPEKIND_BUILDING;
    types_[23].powerProduction = 100;
    types_[23].maxHp = 200;
    const uint16_t f = place(13, 0, 20, 20);
    const uint16_t g = place(23, 0, 21, 21);
    objectPool[f].state = ST_MAKING;
    objectPool[g].state = ST_GENERATING_ENERGY;
    objectPool[g].hp = 200;
    // Both join with outdated amounts, 10 and 50. A refresh has to replace them; adding the new
    // amounts on top would give totals of 32 and 170 instead of 22 and 120.
    ASSERT_NE(powerGrid->connect(f, 0, 10), 0);
    ASSERT_NE(powerGrid->connect(g, 50, 0), 0);
    // Each of the three power steps set below costs 4, on top of the type's own 10.
    types_[27].setU16At(620, 4);
    objectPool[f].set<uint8_t>(OFS_POWER_STEPS, 3);
    refreshDemand(f);
    refreshProduction(g);
    int32_t demand = 0, production = 0;
    powerGrid->query(f, nullptr, &demand, nullptr);
    powerGrid->query(g, &production, nullptr, nullptr);
    EXPECT_EQ(demand, 3 * 4 + 10);
    EXPECT_EQ(production, 100 + 10 + 10) << "research 51 and 52 at full health";
    EXPECT_EQ(powerGrid->totalDemand(), 22);
    EXPECT_EQ(powerGrid->playerDemand(0), 22);
    EXPECT_EQ(powerGrid->totalProduction(), 120);
    EXPECT_EQ(powerGrid->playerProduction(0), 120);
}

TEST_F(Upkeep, AFrozenBuildingRejoinsTheGridWhenItsCountdownEnds) {
    types_[13].powerDemand = 10;
    const uint16_t f = place(13, 0, 20, 20);
    objectPool[f].state = ST_MAKING;
    // The first call leaves the building frozen and off the grid, the second ends the countdown
    // and connects it, and the third must not count below zero.
    objectPool[f].freeze = 2;
    freezeCountdown(f);
    EXPECT_EQ(powerGrid->group(f), 0);
    freezeCountdown(f);
    EXPECT_NE(powerGrid->group(f), 0);
    EXPECT_EQ(int(objectPool[f].freeze), 0);
    freezeCountdown(f);
    EXPECT_EQ(int(objectPool[f].freeze), 0);
}

}  // namespace

namespace {

TEST_F(Upkeep, TheDisplayNameDependsOnWhoLooks) {
    std::strcpy(types_[2].name, "Trooper");
    std::strcpy(types_[50].name, "Beast");
    std::strcpy(types_[51].name, "Disguised");
    upkeepHooks.gameString = [](int32_t n) { return n == 90 ? "Hologram" : "?"; };
    cTriggers heroes;
    std::strcpy(heroes.heroes[3].name, "Vera");
    heroes.heroes[3].maxHp = 150;  // hit points make the record a hero
    cTriggers* const saved = triggers;
    // The global points at a local object, so it has to be put back before the test returns.
    triggers = &heroes;
    // Pairs of rows differ only in the owner. Player 2's units show what they really are, while
    // player 1's hologram passes under its type's name and his type 51 under the name of type 50.
    // A hero record's name replaces the type's.
    struct Case {
        uint16_t type;
        uint8_t player;
        uint32_t flags;
        uint8_t variant;
        const char* name;
    } cases[] = {{2, 2, OBJF_HOLOGRAM, kNoHero, "Hologram"}, {2, 1, OBJF_HOLOGRAM, kNoHero, "Trooper"},
                 {51, 1, 0, kNoHero, "Beast"},                {51, 2, 0, kNoHero, "Disguised"},
                 {2, 0, 0, 3, "Vera"},                        {2, 1, 0, kNoHero, "Trooper"}};
    for (const Case& c : cases) {
        const uint16_t id = place(c.type, c.player, 30, 30);
        objectPool[id].flags |= c.flags;
        objectPool[id].variant = c.variant;
        EXPECT_STREQ(displayName(id), c.name);
        objectLists->freeUnit(id);
    }
    triggers = saved;
}


TEST_F(Upkeep, EachRobotBuildingTypeBuildsItselfIntoItsWorkingState) {
    struct Row {
        uint16_t type;
        uint8_t state;
    };
    // The state each type must enter once it is complete, whatever its neighbours in the table do.
    const Row rows[] = {{36, ST_REFINING},    {39, ST_REFINING}, {40, ST_EXTRACTING},  {41, ST_PROCESSING},
                        {42, ST_GUARD},        {43, ST_GUARD},    {44, ST_RESEARCH},    {45, ST_RECYCLE},
                        {46, ST_INTELLIGENCE}, {47, ST_GENERATING_ENERGY}, {48, ST_GENERATING_ENERGY},
                        {37, ST_MAKING},       {38, ST_MAKING}};
    int x = 6;
    for (const Row& r : rows) {
        tTypeInfo& t = types_[r.type];
        t.kind = TYPEKIND_BUILDING;
        t.ground = 1;
        t.side = 1;
        t.maxHp = 100;
        t.buildTime = 4;
        const uint16_t b = place(r.type, 1, x, 40);
        // Thirteen buildings four cells apart along row 40 do not overlap.
        x += 4;
        tObject& o = objectPool[b];
        // One hit point short, and a turn is worth 25, so a single call completes the building.
        o.hp = 99;
        o.state = ST_INCOMPLETE;
        o.set<int32_t>(OFS_BUILD_PROGRESS, 99 * 256);
        selfConstruct(b);
        EXPECT_EQ(int(o.state), int(r.state)) << r.type;
    }
}

}  // namespace
