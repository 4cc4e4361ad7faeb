// Trigger actions: scenario state, credits and results, object families,
// placement, the out-of-range rows, the offered box answers, and actions of
// the local view leaving the synchronised world alone.
#include "world/rules/trigger_actions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/app_state.h"
#include "map_fixture.h"
#include "world/economy/economy.h"
#include "world/map/map_size.h"
#include "world/rules/trigger_state.h"
#include "world/sync/world_checksum.h"

namespace {

// What the show hooks were asked, in order.
std::vector<std::string> shown;

// Runs single trigger actions against a small battle. MapFixture supplies the map, players and
// objects; this class adds an economy, one trigger for player 0 and empty show hooks. A test fills
// a tItemFields through action(), hands it to run(), which encodes it into the pools and executes
// it at once, and then reads the world back. Tests that care about what is shown install their own
// hook first.
class TriggerActions : public MapFixture {
protected:
    void SetUp() override {
        // The base comes first because players, used at the end of this method, is set up there.
        MapFixture::SetUp();
        economy = &eco_;
        savedShow_ = triggerShowHooks;
        triggerShowHooks = {};
        shown.clear();
        triggers_.allocate(4, 512);
        map_.width = map_.height = kMapSide;
        trigger_ = triggers_.addTrigger(0x0001);
        // One zero byte at the front, so that offset 0 reads as an empty text.
        triggers_.textBlob.assign(1, 0);
        // Credits start from zero, which lets tests compare absolute amounts.
        for (int p = 0; p < 3; ++p) players->info(p)->credits = 0;
    }
    void TearDown() override {
        // Undone in reverse: the hooks and the economy pointer go back before the base takes its
        // world down.
        triggerShowHooks = savedShow_;
        economy = nullptr;
        MapFixture::TearDown();
    }
    // Runs one new action item with these fields (code in `kind`) for player p.
    int run(tItemFields f, const std::string& text = "", int32_t p = 0) {
        // Each call appends another item to the same trigger, so long loops draw on the 512 items
        // allocated in SetUp.
        const uint16_t item = triggers_.addAction(trigger_);
        EXPECT_NE(item, 0);
        // Items are stored with the 0x80 bit set. f is a copy, so the caller can change one field
        // and run the same action again.
        f.kind = uint8_t(0x80 | f.kind);
        f.encode(triggers_.itemPool[item].body);
        // Taken before the text is appended, so it is the position of the text's first byte.
        triggers_.itemPool[item].textOffset = int32_t(triggers_.textBlob.size());
        triggers_.textBlob.insert(triggers_.textBlob.end(), text.begin(), text.end());
        triggers_.textBlob.push_back(0);
        return triggers_.runAction(item, p);
    }
    static tItemFields action(uint8_t code) {
        tItemFields f;
        f.kind = code;
        // Player 0, who is also the player run() uses by default and the local one at the start.
        f.playersA = 0x0001;
        return f;
    }
    // A unit on the map with its anchor bit, so location walks find it.
    uint16_t unit(uint16_t type, uint8_t owner, int x, int y, uint16_t hp = 100) {
        const uint16_t id = spawn(type, owner, x, y, hp);
        // Ground and air units are anchored by different bits, so the type decides which one is
        // set.
        grid_->set(x, y, types_[type].ground ? CELL_GROUND_ANCHOR : CELL_AIR_ANCHOR);
        return id;
    }

    cEconomy eco_;
    tTriggerShowHooks savedShow_;
    uint16_t trigger_ = 0;
};

TEST_F(TriggerActions, CountersTimersAndSwitchesFollowTheirFieldsAndIgnoreIndexesOutsideTheTables) {
    triggers_.counter[3] = 10;
    struct Case { uint8_t op; int32_t value; int32_t expected; };
    // Starting from 10: operator 0 adds 5 for 15, operator 1 takes 7 for 8, operator 2 sets -4,
    // and operator 3, which is none of these, leaves -4.
    for (const Case& c : {Case{0, 5, 15}, Case{1, 7, 8}, Case{2, -4, -4}, Case{3, 99, -4}}) {
        tItemFields f = action(TRIGACT_COUNTER);
        f.index = 3;
        f.op = c.op;
        f.value = c.value;
        run(f);
        EXPECT_EQ(triggers_.counter[3], c.expected) << "operator " << int(c.op);
    }
    tItemFields perPlayer = action(TRIGACT_COUNTER);
    perPlayer.index = 30;
    perPlayer.perPlayer = 1;
    perPlayer.op = 2;
    perPlayer.value = 7;
    run(perPlayer, "", 1);
    EXPECT_EQ(triggers_.counter[31], 7) << "index 30 plus player 1";
    // Taken between the last valid counter write and the invalid one; the counters are compared
    // with it at the end.
    const tTriggerState before = triggers_;
    run(perPlayer, "", 2);  // 30 + 2 lies past the counters

    tItemFields timer = action(TRIGACT_SET_TIMER);
    timer.minutes = 2;
    timer.seconds = 3;
    timer.value = 31;
    run(timer);
    // 2 minutes 3 seconds are 123 seconds, stored at five counts per second: 123 * 5 = 615. Timer
    // 31 is the last one.
    EXPECT_EQ(triggers_.cdTimer[31], 615);
    tItemFields sw = action(TRIGACT_SET_SWITCH);
    sw.value = 255;
    sw.valueByte = 9;
    run(sw);
    EXPECT_EQ(triggers_.sw[255], 9);

    const tTriggerState kept = triggers_;
    // -1 and 32 lie just outside the timers and 256 just past the switches; 1 << 30 would land far
    // away if it were used as an index.
    for (int32_t bad : {-1, 32, 256, 1 << 30}) {
        timer.value = bad;
        sw.value = bad;
        run(timer);
        if (bad != 32) run(sw);  // 32 is a valid switch
    }
    EXPECT_EQ(std::memcmp(kept.cdTimer, triggers_.cdTimer, sizeof kept.cdTimer), 0);
    EXPECT_EQ(std::memcmp(kept.counter, before.counter, sizeof kept.counter), 0);
}

TEST_F(TriggerActions, CreditsSetByOperatorTwoAreDebitedOrCreditedTheDifference) {
    struct Case { int32_t have, wanted; };
    // The action works by the difference: 500 to 200 debits 300, 100 to 200 credits 100, and equal
    // amounts move nothing.
    for (const Case& c : {Case{500, 200}, Case{100, 200}, Case{200, 200}}) {
        players->info(0)->credits = c.have;
        tItemFields f = action(TRIGACT_CREDITS);
        f.op = 2;
        f.value = c.wanted;
        run(f);
        EXPECT_EQ(eco_.available(0), c.wanted) << "from " << c.have;
    }
    tItemFields add = action(TRIGACT_CREDITS);
    add.value = 50;
    run(add);
    add.op = 1;
    add.value = 20;
    run(add);
    // The loop ended at 200; plus 50 and minus 20 makes 230.
    EXPECT_EQ(eco_.available(0), 230);

    // Differences past 32 bits: the far end of the range is approached, never paid in reverse.
    tItemFields far = action(TRIGACT_CREDITS);
    far.op = 2;
    // From 230 down to INT32_MIN is 2147483878, which is 231 more than an int32_t holds. Wrapped
    // around, it would turn negative and the debit would become a payment. The test fixes the
    // direction, not the exact end value.
    far.value = INT32_MIN;
    run(far);
    const int32_t low = eco_.available(0);
    EXPECT_LT(low, 230) << "brought down towards INT32_MIN";
    far.value = INT32_MAX;
    run(far);
    EXPECT_GT(eco_.available(0), low) << "brought up towards INT32_MAX";
}

TEST_F(TriggerActions, ADefeatAfterAVictoryKeepsTheResultButReplacesItsTextAndCode) {
    tItemFields win = action(TRIGACT_VICTORY);
    // Different codes, 7 here and 9 for the defeat, show which of the two actions wrote resultCode
    // last.
    win.op = 7;
    run(win, "won");
    tItemFields lose = action(TRIGACT_DEFEAT);
    lose.op = 9;
    run(lose, std::string(1000, 'x'));
    EXPECT_EQ(triggers_.result[0], BAT_VITORIA);
    const int32_t code = players->state(0)->resultCode;
    EXPECT_EQ(code, 9);
    EXPECT_EQ(std::strlen(players->state(0)->resultText), 383u) << "bounded by its 384 bytes";
    tItemFields nobody = action(TRIGACT_DEFEAT);
    nobody.playersA = 0x1000;  // "all" alone names no player A
    run(nobody);
    EXPECT_EQ(triggers_.result[1], BAT_CONTINUE);
}

TEST_F(TriggerActions, OnlyTheOnePreserveCodeAsksToStayAlive) {
    // The loop ends at 127 because the top bit of the kind byte is the 0x80 mark. Codes that are
    // no action at all must give 0 too.
    for (int code = 0; code < 128; ++code)
        EXPECT_EQ(run(action(uint8_t(code))), code == TRIGACT_PRESERVE ? 1 : 0) << code;
}

TEST_F(TriggerActions, CreatedUnitsShareOneRandomCellAndStopAtTheUnitLimit) {
    tItemFields f = action(TRIGACT_CREATE_UNITS);
    f.selector = T_TANK;
    f.value = 0;
    // The random stream is shared by the machines, so what matters is the number of draws: two for
    // the item, whatever the count of units.
    const int32_t drawsBefore = rnd->draws();
    run(f);
    EXPECT_EQ(rnd->draws() - drawsBefore, 2) << "the cell is drawn even when nothing is created";
    f.value = 3;
    // A price that isn't zero, so that any charge or booking would show in the checks below.
    types_[T_TANK].price = 40;
    run(f);
    EXPECT_EQ(lists_->units(), 3);
    // Given, not made or bought: no money moves, and nothing is booked as spent.
    const int32_t booked = players->state(0)->creditStats[CRED_UNIT];
    EXPECT_EQ(booked, 0);
    const int32_t spent = players->state(0)->creditStats[CRED_TOTAL];
    EXPECT_EQ(spent, 0);
    const int32_t paid = eco_.available(0);
    EXPECT_EQ(paid, 0) << "no money moves";
    EXPECT_EQ(players->statistic(STAT_MAKE, T_TANK, 0), 0) << "not made by the player";
    EXPECT_EQ(players->statistic(STAT_TOTAL, T_TANK, 0), 3) << "but standing";

    // 149 counted units of the human side leave room for one more.
    const cPlayerTable::tEventObject tank{T_TANK, 0, false, true, kNoTrigGroup, kNoHero};
    // Raises player 1's count without putting objects in the pool. With 149 counted, three are
    // asked for and one is made, so units() goes from 3 to 4 and the limit is 150.
    for (int k = 0; k < 149; ++k) players->applyEvent(STATEV_MAKE, tank, 1);
    f.playersA = 0x0002;
    run(f);
    EXPECT_EQ(lists_->units(), 4);
}

TEST_F(TriggerActions, ARobotPlayerAt99CountedUnitsGetsOneMore) {
    // Row 31 is turned into a ground unit of side 1, which makes it something a robot player can
    // be given.
    types_[31].kind = TYPEKIND_UNIT;
    types_[31].ground = 1;
    types_[31].side = 1;
    // Rows 25..31 and 33..35 count; row 32 does not.
    auto alive = [&](int32_t type, int n) {
        const cPlayerTable::tEventObject o{type, 0, false, true, kNoTrigGroup, kNoHero};
        for (int k = 0; k < n; ++k) players->applyEvent(STATEV_MAKE, o, 2);
    };
    // 50 + 49 = 99 units count. If the 20 of row 32 counted as well, the total of 119 would
    // already be over the limit and nothing would be created.
    alive(25, 50);
    alive(35, 49);
    alive(32, 20);
    tItemFields f = action(TRIGACT_CREATE_UNITS);
    f.selector = 31;
    f.value = 3;
    f.playersA = 0x0004;
    run(f);
    EXPECT_EQ(lists_->units(), 1);
}

TEST_F(TriggerActions, CreationSelectorsOutsideTheKindTestsCreateNothingButStillDrawTheCell) {
    // Selectors that lead to no unit or building, up to the largest 16-bit value. The two draws
    // are still made, so the random stream doesn't depend on whether a selector is valid.
    for (uint16_t selector : {uint16_t(52), uint16_t(55), uint16_t(81), uint16_t(383), uint16_t(384), uint16_t(65535)}) {
        tItemFields f = action(TRIGACT_CREATE_UNITS);
        f.selector = selector;
        f.value = 1;
        const int32_t draws = rnd->draws();
        run(f);
        EXPECT_EQ(rnd->draws() - draws, 2) << selector;
    }
    tItemFields scenery = action(TRIGACT_CREATE_UNITS);
    scenery.selector = T_TREE;  // kind "other": no unit and no building
    scenery.value = 1;
    run(scenery);
    EXPECT_EQ(lists_->units(), 0);
}

TEST_F(TriggerActions, HitPointsStayBetweenOneAndTheMaximum) {
    const uint16_t id = unit(T_TANK, 0, 10, 10, 150);
    struct Case { uint8_t op; int32_t value; uint16_t hp; };
    // Each row starts from the hit points the row before left: 150 + 80 = 230 is held at 200, and
    // so on. 200 - 70000 = -69800 has to be limited before it is stored: cut to 16 bits first, it
    // would be 61272 and end at 200 instead of 1.
    const Case cases[] = {{0, 80, 200}, {2, 0, 1}, {2, 5000, 200}, {0, -70000, 1}, {2, 120, 120}, {2, -5, 1}};
    for (const Case& c : cases) {
        tItemFields f = action(TRIGACT_SET_HIT_POINTS);
        f.selector = T_TANK;
        f.op = c.op;
        f.value = c.value;
        run(f);
        const uint16_t hp = objectPool[id].hp;
        EXPECT_EQ(hp, c.hp) << int(c.op) << " " << c.value;
    }
}

TEST_F(TriggerActions, KillingCarriedFlagsDestroysTheFlagsOfThePlayerAndSparesTheirCarriers) {
    for (uint16_t t : {uint16_t(1), uint16_t(62)}) {
        types_[t].kind = TYPEKIND_UNIT;
        types_[t].ground = 1;
    }
    // A carrier of type 1 holding the carried form (186) of `flagOwner`'s flag.
    auto carrying = [&](uint8_t owner, uint8_t flagOwner, int x) {
        const uint16_t carrier = unit(1, owner, x, 10);
        const uint16_t flag = spawn(62, flagOwner, x, 30);
        const uint16_t fx = lists_->allocFx();
        objectPool[fx].setType(186);
        objectPool[fx].player = flagOwner;
        objectPool[fx].set<uint16_t>(OFS_FX_SOURCE, carrier);
        objectPool[fx].set<uint16_t>(OFS_FX_TARGET, flag);
        objectPool[carrier].set<uint16_t>(OFS_CARRIED_OBJECT, fx);
        return std::vector<uint16_t>{carrier, flag};
    };
    const auto own = carrying(1, 0, 10);    // player 0's flag, carried by player 1
    const auto other = carrying(0, 1, 14);  // player 1's flag
    tItemFields kill = action(TRIGACT_KILL_UNITS);
    kill.selector = SEL_FLAG;
    // The action names player 0. What has to match is the owner of the flag, not of its carrier,
    // so the flag held by player 1 dies while the one held by player 0 stays.
    run(kill);
    EXPECT_EQ(objectPool[own[1]].state, ST_DYING) << "player 0's flag is destroyed";
    EXPECT_NE(objectPool[own[0]].state, ST_DYING) << "its carrier lives";
    EXPECT_EQ(objectPool[own[0]].get<uint16_t>(OFS_CARRIED_OBJECT), 0);
    EXPECT_NE(objectPool[other[1]].state, ST_DYING) << "another player's flag is not his";
    EXPECT_NE(objectPool[other[0]].get<uint16_t>(OFS_CARRIED_OBJECT), 0);
}

TEST_F(TriggerActions, ATakenUnitComesBackAndAnUntakenOneStaysWhereItIs) {
    const uint16_t taken = unit(T_HARVESTER, 0, 10, 10);
    tItemFields off = action(TRIGACT_REMOVE_FROM_MAP);
    off.selector = T_HARVESTER;
    run(off);
    EXPECT_TRUE(objectPool[taken].flags & OBJF_OFF_MAP);
    // Made after the removal, so it matches the selector but was never off the map. Putting units
    // back has to skip it.
    const uint16_t other = unit(T_HARVESTER, 0, 20, 20);
    tItemFields back = action(TRIGACT_PUT_ON_MAP);
    back.selector = T_HARVESTER;
    const int32_t draws = rnd->draws();
    run(back);
    EXPECT_GE(rnd->draws() - draws, 2);
    EXPECT_FALSE(objectPool[taken].flags & OBJF_OFF_MAP);
    EXPECT_EQ(objectPool[taken].xCel, 10) << "location 0: back at its own cell";
    EXPECT_EQ(objectPool[other].xCel, 20);
}

TEST_F(TriggerActions, TeleportedUnitsLandNearTheSecondLocationsCentreAndCannotBeTargetedAtOnce) {
    locations_.reset();
    // The location spans 40..43 both ways, so its centre is (42, 42).
    const int32_t to = locations_.add(40, 40, 4, 4);
    const uint16_t a = unit(T_HARVESTER, 0, 10, 10), b = unit(T_HARVESTER, 0, 12, 10);
    const uint16_t enemy = unit(T_HARVESTER, 1, 14, 10);
    tItemFields f = action(TRIGACT_TELEPORT);
    f.selector = T_HARVESTER;
    f.location2 = uint8_t(to);
    run(f);
    for (uint16_t id : {a, b}) {
        const tObject& o = objectPool[id];
        // Two units can't both stand on the centre, so a distance of two steps is allowed.
        EXPECT_LE(std::abs(o.xCel - 42) + std::abs(o.yCel - 42), 2) << id;
        EXPECT_EQ(o.flags & OBJF_UNTARGETABLE, OBJF_UNTARGETABLE) << id;
    }
    EXPECT_EQ(objectPool[enemy].xCel, 14) << "player 1's unit does not match for A";
}

TEST_F(TriggerActions, SelectionTakesTheFirst256MatchesOnlyOnTheLocalMachine) {
    // Static because the hook is a plain function pointer, and a lambda that captures can't become
    // one.
    static int count = 0;
    static uint16_t first = 0;
    triggerShowHooks.selectUnits = [](const uint16_t* ids, int n) {
        count = n;
        first = ids[0];
    };
    std::vector<uint16_t> ids;
    // Sixty to a row over five rows, so that all 300 stand on cells of their own.
    for (int k = 0; k < 300; ++k) ids.push_back(unit(T_HARVESTER, 0, 2 + k % 60, 2 + k / 60));
    run(action(TRIGACT_SELECT_UNITS));  // selector 0 names no harvester
    EXPECT_EQ(count, 0);
    tItemFields f = action(TRIGACT_SELECT_UNITS);
    f.selector = T_HARVESTER;
    run(f);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(first, ids.back()) << "the unit list puts the newest first";
    // A value the hook can't produce, which tells "not called" from "called with no units".
    count = -1;
    f.playersA = 0x0002;
    run(f);
    EXPECT_EQ(count, -1) << "player 1 is not the local player";
}

TEST_F(TriggerActions, RevealMakesALastingSightEffectUntilItsSwitchIsSet) {
    types_[84].kind = TYPEKIND_OTHER;
    types_[84].fxSound = 0xFFFF;
    tItemFields f = action(TRIGACT_REVEAL);
    // For this action the value is the number of the switch that decides between the lasting and
    // the momentary view.
    f.value = 12;
    run(f);
    EXPECT_EQ(lists_->effects(), 1) << "switch 12 still 0: an effect on every machine";
    triggers_.sw[12] = 1;
    static int refreshed = 0;
    triggerShowHooks.refreshRemembered = [] { ++refreshed; };
    run(f);
    // With the switch set, the pool gains no second effect; the local refresh hook is called
    // instead.
    EXPECT_EQ(lists_->effects(), 1) << "only a momentary view";
    EXPECT_EQ(refreshed, 1);
    f.playersA = 0x0002;
    run(f);
    EXPECT_EQ(refreshed, 1) << "not the local player";
}

// The critter cap a trigger sets: a value below zero spawns none, as zero
// does, and is kept at zero, so that every later save of the battle passes
// the load's check of the critter fields.
TEST_F(TriggerActions, ACritterCapBelowZeroIsKeptAtZero) {
    const struct {
        int32_t value;
        int32_t cap;
    } rows[] = {{7, 7}, {0, 0}, {-1, 0}, {-500, 0}, {INT32_MIN, 0}};
    for (const auto& row : rows) {
        // Set to 3 before each row, so that a cap of 0 can only come from the action and not from
        // the row before.
        map_.maxAbo = 3;
        tItemFields f = action(TRIGACT_ABO_MAX);
        f.value = row.value;
        run(f);
        EXPECT_EQ(map_.maxAbo, row.cap) << row.value;
    }
}

// Without a location the critters spawn over the whole map less its border:
// across by the map's width, down by its height.
TEST_F(TriggerActions, TheCritterAreaWithoutALocationIsTheMapLessItsBorder) {
    const tMapSize saved = battleMapSize;
    // One wide and one tall map: if width and height were swapped, the first would give 22 by 38
    // instead of 38 by 22.
    for (const auto& [width, height] : {std::pair{40, 24}, std::pair{24, 40}}) {
        battleMapSize.set(width, height);
        tItemFields f = action(TRIGACT_ABO_AREA);
        f.location = 0;
        f.valueByte = 0;
        run(f);
        EXPECT_EQ(map_.xAbo, 1);
        EXPECT_EQ(map_.yAbo, 1);
        EXPECT_EQ(map_.wAbo, width - 2) << width << "x" << height;
        EXPECT_EQ(map_.hAbo, height - 2) << width << "x" << height;
    }
    // The size is global and later tests read it, so it is put back.
    battleMapSize = saved;
}

TEST_F(TriggerActions, IndexFieldsOutsideTheirTablesDoNothing) {
    static int calls = 0;
    // Valid words add 1 and others 1000, so a total of 1 means one valid call and no invalid one.
    // The timer hook adds 1000 for the same reason.
    triggerShowHooks.setMarketWord = [](int word, int32_t) { calls += word <= 12 ? 1 : 1000; };
    triggerShowHooks.statusTimer = [](int) { calls += 1000; };
    const uint16_t id = unit(T_HARVESTER, 0, 10, 10);
    cBattleMap critters = map_;
    tItemFields order = action(TRIGACT_ORDER_UNITS);
    order.selector = T_HARVESTER;
    order.value = 9;
    run(order);
    const uint8_t current = objectPool[id].order.order, waiting = objectPool[id].contOrders;
    EXPECT_EQ(current, 0);
    EXPECT_EQ(waiting, 0);
    for (uint8_t code : {TRIGACT_ABO_AREA, TRIGACT_ABO_REVOLT}) {
        tItemFields f = action(code);
        f.valueByte = 7;
        run(f);
    }
    EXPECT_EQ(map_.perAbo, critters.perAbo);
    EXPECT_EQ(map_.revoltAbo, critters.revoltAbo);
    tItemFields price = action(TRIGACT_MARKET_PRICE);
    // Selector 10 is the last with a word, 12; selector 11 would be word 13, and 400 lies far past
    // the end.
    for (uint16_t s : {10, 11, 400}) {
        price.selector = s;
        run(price);
    }
    EXPECT_EQ(calls, 1) << "word 12 is the last";
    tItemFields slot = action(TRIGACT_OBJECTIVE_TEXT);
    tItemFields state = action(TRIGACT_OBJECTIVE_STATE);
    state.valueByte = 2;
    // Objectives are numbered from 1 to 6, so 0 and 7 are the nearest wrong ones. INT32_MIN is
    // there because taking 1 from it to get an index would overflow.
    for (int32_t v : {0, 7, -1, INT32_MIN, INT32_MAX}) {
        slot.value = v;
        run(slot, "never");
        state.value = v;
        run(state);
    }
    for (int i = 0; i < kObjectives; ++i) {
        EXPECT_EQ(players->state(0)->objectives[i].text[0], 0);
        EXPECT_EQ(players->state(0)->objectives[i].status, 0);
    }
    // Must survive three bad requests: a credit kind one past the end, statistic kind 6, and a
    // valid kind with a type row one past the end.
    triggers_.counter[4] = 77;
    tItemFields stat = action(TRIGACT_STORE_PLAYER_STAT);
    stat.index = 4;
    stat.valueByte = kCreditKinds;
    run(stat);
    tItemFields kind = action(TRIGACT_STORE_STAT);
    kind.index = 4;
    kind.valueByte = 6;
    run(kind);
    kind.valueByte = STAT_TOTAL;
    kind.selector = kStatRows;
    run(kind);
    EXPECT_EQ(triggers_.counter[4], 77);
    tItemFields timer = action(TRIGACT_STATUS_TIMER);
    timer.value = 32;
    // The count is still 1: timer 32 doesn't exist, so the status hook wasn't called.
    run(timer);
    EXPECT_EQ(calls, 1);
}

TEST_F(TriggerActions, HeroSelectorsWithoutALivingHeroLeaveLocationsAndObjectsAlone) {
    locations_.reset();
    const int32_t loc = locations_.add(4, 4, 6, 6);
    const tLocationRect before = locations_.loc[loc];
    // The hero record is filled in, but its number leads to no living object, so the location has
    // no place to move to.
    triggers_.heroes[2].unitId = 4000;  // not a live object
    tItemFields move = action(TRIGACT_MOVE_LOCATION);
    move.location = uint8_t(loc);
    move.selector = SEL_HERO + 2;
    run(move);
    EXPECT_EQ(std::memcmp(&before, &locations_.loc[loc], sizeof before), 0);
    const uint16_t hero = unit(T_HARVESTER, 0, 30, 40);
    triggers_.heroes[2].unitId = hero;
    run(move);
    // The 6 x 6 location is centred on the hero at (30, 40): 30 - 3 = 27 and 40 - 3 = 37.
    EXPECT_EQ(locations_.loc[loc].left, 27);
    EXPECT_EQ(locations_.loc[loc].top, 37);
}

TEST_F(TriggerActions, MapAndMenuTextsAreBoundedAndTheNextMapIsAPlainFileName) {
    std::strcpy(appState.nextMapName, "Kept.MAP");
    // Names with a slash, a backslash or a step up are refused, so the next map can't lead out of
    // its folder. The old name stays in place.
    for (const char* bad : {"../Saves/evil.MAP", "Maps/x.MAP", "..", "a\\b"}) {
        run(action(TRIGACT_NEXT_MAP), bad);
        EXPECT_STREQ(appState.nextMapName, "Kept.MAP") << bad;
    }
    run(action(TRIGACT_NEXT_MAP), std::string(200, 'n'));
    EXPECT_STREQ(appState.nextMapName, "Kept.MAP") << "a name that does not fit is refused whole";
    run(action(TRIGACT_NEXT_MAP), "CAMP02.MAP");
    EXPECT_STREQ(appState.nextMapName, "CAMP02.MAP");
    // Unlike a file name, which is useless when cut, a text is shortened to its buffer less the
    // terminator.
    run(action(TRIGACT_SET_MENU_TEXT), std::string(500, 'm'));
    EXPECT_EQ(std::strlen(appState.afterBattleText), sizeof appState.afterBattleText - 1);
    tItemFields objective = action(TRIGACT_OBJECTIVE_TEXT);
    // Number 6 is the last objective and lands in slot 5.
    objective.value = 6;
    run(objective, std::string(300, 'o'));
    EXPECT_EQ(std::strlen(players->state(0)->objectives[5].text), size_t(kObjectiveTextSize - 1));
}

TEST_F(TriggerActions, ABuildingGoesToTheFirstFreeCellOfTheRingsClockwiseFromTopLeft) {
    // The centre (20, 20) is blocked; ring 1 starts at (19, 19).
    grid_->setObjTer(20, 20, 1);
    EXPECT_FALSE(canPlaceFootprint(T_EXTRACTOR, 20, 20));
    // The cell given is the top left of the footprint. From (21, 19) it covers x 21..22 and y
    // 19..20, the first spot on the ring that misses (20, 20).
    const uint16_t first = createBuildingAt(T_TOWER, 0, 20, 20, 0, 0);
    ASSERT_NE(first, 0);
    EXPECT_EQ(objectPool[first].xCel, 21) << "(19,19) and (20,19) overlap the blocked cell with a 2 x 2 footprint";
    EXPECT_EQ(objectPool[first].yCel, 19);
    EXPECT_EQ(players->statistic(STAT_MAKE, T_TOWER, 0), 0) << "given, not built";
    EXPECT_EQ(players->statistic(STAT_TOTAL, T_TOWER, 0), 1) << "standing";
}

TEST_F(TriggerActions, FootprintsOffTheMapOnBlockedTerrainOrOnMarkedCellsDoNotFit) {
    EXPECT_TRUE(canPlaceFootprint(T_EXTRACTOR, 10, 10));
    // kMapSide is the first column off the map, and kTypeCount below the first type past the
    // table.
    EXPECT_FALSE(canPlaceFootprint(T_EXTRACTOR, kMapSide, 10));
    EXPECT_FALSE(canPlaceFootprint(T_EXTRACTOR, -1, 10));
    EXPECT_FALSE(canPlaceFootprint(kTypeCount, 10, 10));
    grid_->setTerrainClass(11, 11, 1);
    EXPECT_FALSE(canPlaceFootprint(T_EXTRACTOR, 11, 11));
    grid_->set(12, 12, CELL_KEEP_CLEAR);
    EXPECT_FALSE(canPlaceFootprint(T_EXTRACTOR, 12, 12));
    grid_->set(13, 13, CELL_RESERV_TER);
    EXPECT_FALSE(canPlaceFootprint(T_EXTRACTOR, 13, 13));
    grid_->set(14, 14, CELL_RESERV_AER | CELL_HAS_MINE);
    EXPECT_TRUE(canPlaceFootprint(T_EXTRACTOR, 14, 14)) << "air reservations and mines do not block";
}

TEST_F(TriggerActions, WithoutAnyFreeCellNoBuildingIsCreated) {
    // With no cell left, the search has to end by itself and answer 0.
    for (int x = 0; x < kMapSide; ++x)
        for (int y = 0; y < kMapSide; ++y) grid_->setTerrainClass(x, y, 2);
    EXPECT_EQ(createBuildingAt(T_EXTRACTOR, 0, 30, 30, 0, 0), 0);
    EXPECT_EQ(lists_->units(), 0);
}

TEST_F(TriggerActions, ABoxAnswerCountsOnlyForASwitchAScriptBoxOffersToThatPlayer) {
    tItemFields box = action(TRIGACT_SCRIPT_BOX_2);
    box.value = 10;
    box.index = 11;
    box.kind = uint8_t(0x80 | box.kind);
    // The boxes are only written into the pools and not run: whether an answer is offered is read
    // from the triggers as they stand.
    box.encode(triggers_.itemPool[triggers_.addAction(trigger_)].body);
    const uint16_t second = triggers_.addTrigger(0x0006);
    tItemFields event = action(TRIGACT_SCRIPT_BOX);
    event.kind = uint8_t(0x80 | event.kind);
    // This names no player by number but whoever the trigger runs for, so its mask 0x0006 offers
    // switch 20 to players 1 and 2 and not to player 0.
    event.playersA = 0x0100;
    event.value = 20;
    event.encode(triggers_.itemPool[triggers_.addAction(second)].body);
    struct Case { int32_t player; int index; bool offered; };
    // The first box offers both its value and its index, hence 10 and 11 for player 0. The last
    // two rows are a switch past the table and a player past the table, which must be refused
    // without a lookup.
    const Case cases[] = {{0, 10, true}, {0, 11, true}, {1, 10, false}, {0, 12, false}, {0, 0, false},
                          {1, 20, true}, {2, 20, true}, {0, 20, false}, {0, 256, false}, {9, 10, false}};
    for (const Case& c : cases)
        EXPECT_EQ(boxChoiceOffered(triggers_, c.player, c.index), c.offered) << c.player << " " << c.index;
}

TEST_F(TriggerActions, ActionsOfTheLocalViewLeaveTheSynchronisedWorldAsItWas) {
    for (int k = 0; k < 6; ++k) unit(T_HARVESTER, 0, 10 + k, 12);
    // The loop passes value 3 to each action, and for TRIGACT_REVEAL that is a switch number. Left
    // at 0, the switch would make it create a lasting effect, which belongs to the shared world.
    triggers_.sw[3] = 1;
    auto runLocalActions = [&] {
        const uint8_t codes[] = {TRIGACT_CENTER_VIEW, TRIGACT_PING, TRIGACT_MESSAGE, TRIGACT_PLAY_VOICE,
                                 TRIGACT_STATUS_OBJECTIVE, TRIGACT_STATUS_TIMER, TRIGACT_STATUS_COUNTER,
                                 TRIGACT_STATUS_CLEAR, TRIGACT_SCRIPT_BOX, TRIGACT_SCRIPT_TITLE,
                                 TRIGACT_SELECT_UNITS, TRIGACT_REVEAL};
        for (uint8_t code : codes) {
            tItemFields f = action(code);
            f.selector = T_HARVESTER;
            f.value = 3;
            run(f, "text");
        }
        return worldChecksum();
    };
    triggerShowHooks.message = [](const char* t) { shown.push_back(t); };
    const int32_t draws = rnd->draws();
    // The same actions run once with player 0 as the local player and once without. Equal
    // checksums mean that who is watching doesn't reach the compared state.
    const uint64_t asLocal = runLocalActions();
    EXPECT_EQ(shown.size(), 1u);
    table_->setLocal(1, 0);
    const uint64_t asOther = runLocalActions();
    EXPECT_EQ(shown.size(), 1u) << "another machine shows nothing";
    EXPECT_EQ(asLocal, asOther);
    // Covers both passes. A draw made for the local view alone would put this machine's random
    // stream out of step with the others.
    EXPECT_EQ(rnd->draws(), draws);
}

}  // namespace
