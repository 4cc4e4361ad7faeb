// The synchronisation check sees a split in any synchronised state on the turn it happens.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ai/ia.h"
#include "base/random.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/battle_clock.h"
#include "battle/battle_loop.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "battle/input/unit_groups.h"
#include "demo_copy.h"
#include "demo_maps.h"
#include "objects/object_lists.h"
#include "net/protocol.h"
#include "objects/order_queue.h"
#include "sim/battle_runner.h"
#include "sim/machines.h"
#include "test_support.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/combat/damage.h"
#include "world/combat/wind_fire.h"
#include "world/economy/economy.h"
#include "world/map/battle_map.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"
#include "world/sync/world_checksum.h"

namespace {

using testsupport::TempDir;

// The demo battle a few turns in: every synchronised table is filled.
class SyncCheck : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        ASSERT_TRUE(runner_.load(dir_.path(), "Frontier.MAP", 1, error)) << error;
        for (int t = 0; t < 5; ++t) ASSERT_TRUE(runner_.advanceTurn());
    }
    TempDir dir_;
    BattleRunner runner_;
};

// Each change is one that a machine could make alone (a stray draw, a lost
// or doubled command); the checksum must move with it and come back with the
// undo, so that it hashes the value and not the address.
TEST_F(SyncCheck, EverySynchronisedTableMovesTheChecksum) {
    uint16_t unit = 0;
    for (uint16_t id = 1; id < kObjectPoolSize && !unit; ++id)
        if (objectLists->isUnit(id)) unit = id;
    ASSERT_TRUE(orderQueue->queueOrder(unit, tOrder{ORDEM_MOVE, 8, 9, 0, PATH_NONE}));
    const struct {
        const char* what;
        std::function<void(int)> change;  // +1 applies, -1 undoes
    } cases[] = {
        // The unit's record stays the same: only the waiting order's target moves.
        {"a queued order", [&](int d) {
             orderQueue->queueOrder(unit, tOrder{ORDEM_MOVE, uint8_t(d > 0 ? 9 : 8), 9, 0, PATH_NONE});
         }},
        {"a player's credits", [](int d) { players->info(1)->credits += d; }},
        {"a player's result text", [](int d) { players->state(0)->resultText[3] = char(d > 0 ? 'x' : 0); }},
        {"credits counting in", [](int d) { economy->credit(0, d > 0 ? 50 : -50, CRED_NONE); }},
        {"a trigger switch", [](int d) { triggers->sw[17] = uint8_t(d > 0); }},
        {"a trigger timer", [](int d) { triggers->cdTimer[3] += d; }},
        {"the wind", [](int d) { wind.windStrengthGoal += d; }},
        {"an invulnerability cheat", [](int d) { debugInvulnerable[1] = d > 0; }},
        {"a fast-work cheat", [](int d) { fastWorkPlayers = uint8_t(d > 0 ? fastWorkPlayers | 2 : fastWorkPlayers & ~2); }},
        {"the critters' cap", [](int d) { battleMap->maxAbo += d; }},
        {"the critters' count", [](int d) { battleMap->numAbo += d; }},
        {"the critters' area", [](int d) { battleMap->hAbo += d; }},
        {"a missile in flight", [](int d) { battleMissiles().count += d; }},
        {"a missile taken over", [](int d) { battleMissiles().values[7] += d; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = worldChecksum();
        c.change(+1);
        EXPECT_NE(worldChecksum(), before);
        c.change(-1);
        EXPECT_EQ(worldChecksum(), before);
    }
}

// What one player keeps for himself: his unit groups (and the group number
// each unit shows), his message lines and history.
TEST_F(SyncCheck, TheLocalGroupsAndMessagesAreLeftOut) {
    ASSERT_TRUE(unitGroups && messageLines && messageHistory) << "every battle has them, headless too";
    const uint64_t before = worldChecksum();
    const int32_t turnBefore = turnSyncChecksum();
    std::vector<uint16_t> units;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id)
        if (objectLists->isUnit(id)) units.push_back(id);
    ASSERT_GE(units.size(), 2u);
    ASSERT_TRUE(unitGroups->assign(units.data(), int32_t(units.size()), 3, 7));
    ASSERT_TRUE(unitGroups->assign(units.data(), 1, 1, 2));
    unitGroups->remove(units[1]);
    messageLines->show("Unit lost", kNoMessageSound, true);
    messageLines->update(0);
    messageHistory->add("Unit lost");
    EXPECT_EQ(objectPool[units[0]].group, 2);
    EXPECT_EQ(worldChecksum(), before);
    EXPECT_EQ(turnSyncChecksum(), turnBefore);
}

TEST_F(SyncCheck, TheLocalSeatIsLeftOut) {
    const uint64_t before = worldChecksum();
    ASSERT_EQ(players->setLocal(1, 0), 1);
    EXPECT_EQ(worldChecksum(), before);
}

// The turn's checksum is measured anew on every turn: a machine whose random
// generator drew once more, or whose game speed or pause differs, carries
// another checksum on the very next turn.
TEST_F(SyncCheck, TheTurnChecksumIsMeasuredOnEveryTurn) {
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"one more draw", [] { rnd->nextInt(100); }},
        {"another speed", [] { batInfo->effectiveSpeed += 1; }},
        {"a pause", [] { batInfo->paused = !batInfo->paused; }},
        {"a speed request", [] { batInfo->speedRequests[3] += 1; }},
        {"another step on the battle clock", [] { battleClock->advance(); }},
        {"a computer player's difficulty", [] {
             ASSERT_NE(ia, nullptr);
             ia->difficulty += 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runner_.advanceTurn());
        const int32_t before = turnSyncChecksum();
        EXPECT_EQ(turnSyncChecksum(), before) << "nothing changed";
        c.change();
        EXPECT_NE(turnSyncChecksum(), before);
    }
}

// Nobody compares a battle of one machine: it takes no whole-world hash,
// and its turns carry none (0 is never compared).
TEST_F(SyncCheck, ABattleOfOneMachineMeasuresNoTurnChecksum) {
    ASSERT_FALSE(protocol->checksumsCompared());
    for (int t = 0; t < 3; ++t) ASSERT_TRUE(runner_.advanceTurn());
    for (int32_t turn = protocol->lastTurn() - 3; turn <= protocol->lastTurn(); ++turn)
        EXPECT_EQ(protocol->measuredChecksum(turn), 0) << "turn " << turn;
}

// One machine alone changes its world right after turn 104, so its measure of
// turn 105 is the first to differ. Every machine of the session, the host and
// the clients that kept step alike, reports the split while it runs turn 105
// or 106 and names turn 105.
TEST(SyncCheckMachines, EveryMachineReportsASplitWhileItRunsTheTurnItShowsInOrTheNext) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    constexpr int kSplitAfter = 104;
    constexpr int kSplitTurn = kSplitAfter + 1;
    using Kind = tMachinesRun::tSplitKind;
    const struct {
        const char* what;
        Kind kind;
        int machines;
        int splitMachine;  // 0 is the host
    } cases[] = {{"one more draw", Kind::SPLIT_EXTRA_DRAW, 2, 1},
                 {"a player's credits", Kind::SPLIT_CREDITS, 2, 1},
                 {"a trigger switch", Kind::SPLIT_TRIGGER_SWITCH, 2, 1},
                 {"a queued order", Kind::SPLIT_QUEUED_ORDER, 2, 1},
                 {"one more draw", Kind::SPLIT_EXTRA_DRAW, 3, 2},
                 {"a player's credits", Kind::SPLIT_CREDITS, 3, 1},
                 {"a trigger switch", Kind::SPLIT_TRIGGER_SWITCH, 3, 0},
                 {"a queued order", Kind::SPLIT_QUEUED_ORDER, 4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << ", " << c.machines << " machines, machine " << c.splitMachine + 1
                                          << " drifts");
        tMachinesRun run;
        run.installFolder = dir.path();
        run.mapName = "Skirmish.MAP";
        run.machines = c.machines;
        run.turns = kSplitTurn + 4;
        run.splitMachine = c.splitMachine;
        run.splitTurn = kSplitAfter;
        run.splitKind = c.kind;
        ASSERT_TRUE(parseOrderStream(demoBattleOrders(), run.orders, error)) << error;
        std::vector<std::vector<uint64_t>> sums;
        std::vector<int32_t> named, seenAt;
        EXPECT_TRUE(runMachines(run, sums, named, seenAt, error)) << error;
        ASSERT_EQ(named.size(), size_t(c.machines));
        for (int m = 0; m < c.machines; ++m) {
            EXPECT_EQ(named[size_t(m)], kSplitTurn) << "machine " << m + 1;
            EXPECT_GE(seenAt[size_t(m)], kSplitTurn) << "machine " << m + 1;
            EXPECT_LE(seenAt[size_t(m)], kSplitTurn + 1) << "machine " << m + 1;
        }
    }
}

}  // namespace
