// The battle driver: set-up and close with their log lines, repeated cycles
// that leave the heap as they found it, a session that cannot start, the
// speed of a networked battle, pause and the turns after a result.
#include <gtest/gtest.h>

#include "app/world_hooks.h"
#include "base/log_file.h"
#include "base/memory_heap.h"
#include "base/random.h"
#include "battle/bat_info.h"
#include "battle/battle.h"
#include "battle/multi.h"
#include "demo_copy.h"
#include "demo_maps.h"
#include "global_heap.h"
#include "sim/battle_runner.h"
#include "world/intel/intelligence.h"
#include "test_support.h"
#include "world/world_checksum.h"

namespace {

using testsupport::TempDir;

struct DriverFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        ensureHeap();
        installWorldHooks();
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    }
    bool load(BattleRunner& runner) {
        std::string error;
        const bool ok = runner.load(dir.path(), "Skirmish.MAP", 0, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
};

TEST_F(DriverFixture, SetUpAndCloseWriteTheirLogLinesInOrder) {
    cLogFile log;
    log.open(dir.file("Veskarn.log"));
    logFile = &log;
    {
        BattleRunner runner;
        ASSERT_TRUE(load(runner));
        runner.runTurn();
    }
    logFile = nullptr;
    const std::string text = testsupport::readFile(dir.file("Veskarn.log"));
    const char* lines[] = {"\n[Initializing Battle]\n", "Allocating memory...\n", "Reading unit information...\n",
                           "Reading player information...\n", "Initializing interf...\n",
                           "Initializing batInfo...\n", "Reading battle map...\n", "Initializing timer...\n", "Running battle...\n",
                           "\n[Profile]\n", "Minimum FPS: 1000\n", "Maximum FPS: 0\n", "\n[Memory Statistics]\n",
                           "\n[Sound Statistics]\n", "\n[Closing Battle]\n", "Releasing AI...\n",
                           "Deallocating memory...\n"};
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
        at = found;
    }
}

TEST_F(DriverFixture, TenSetUpAndCloseCyclesLeaveTheHeapAsTheyFoundIt) {
    tHeapStatistics first{};
    for (int cycle = 0; cycle < 10; ++cycle) {
        {
            BattleRunner runner;
            ASSERT_TRUE(load(runner));
            for (int t = 0; t < 5; ++t) runner.runTurn();
        }
        const tHeapStatistics now = memoryHeap.statistics();
        if (cycle == 0) first = now;
        EXPECT_EQ(now.blocks, first.blocks) << "cycle " << cycle;
        EXPECT_EQ(now.allocated, first.allocated) << "cycle " << cycle;
    }
}

TEST_F(DriverFixture, ANetworkedBattleWithoutATransportFailsToSynchroniseAndQuits) {
    tGameSetup setup = {};
    std::snprintf(setup.mapFile, sizeof setup.mapFile, "Skirmish.MAP");
    setup.singlePlayer = 0;
    setup.hostId = 1;
    setup.localId = 2;
    setup.slotCount = 2;
    setup.slots[0].netId = 1;
    setup.slots[1].netId = 2;
    setup.slots[1].mapPlayer = 1;
    tBattleEnvironment env;
    env.installFolder = dir.path().c_str();
    env.headless = true;
    env.gameSpeed = 4;
    EXPECT_EQ(initBattle(setup, env), 0);
    ASSERT_NE(batInfo, nullptr);
    EXPECT_EQ(int32_t(batInfo->quit), 1);
    EXPECT_EQ(multi->configuredSpeed(), 2) << "a networked battle plays at the normal speed";
    EXPECT_EQ(multi->localPlayer, 0) << "the session never started";
    closeBattle();
    EXPECT_EQ(battleOutcome().syncFailed, 1);
    EXPECT_EQ(batInfo, nullptr);
}

// The wind is drawn from the seeded generator right after the espionage deck
// is shuffled, before the map's objects draw their headings and timers.
TEST_F(DriverFixture, TheWindIsDrawnAfterTheEspionageDeckAndBeforeTheMapsObjects) {
    for (const char* map : {"Skirmish.MAP", "Wilds.MAP", "Abilities.MAP"}) {
        tGameSetup setup = {};
        std::snprintf(setup.mapFile, sizeof setup.mapFile, "%s", map);
        setup.singlePlayer = 1;
        setup.randomSeed = 4242;
        tBattleEnvironment env;
        env.installFolder = dir.path().c_str();
        env.headless = true;
        ASSERT_NE(initBattle(setup, env), 0) << map;
        cRandom expected;
        expected.setSeed(setup.randomSeed);
        cRandom* const battleRandom = rnd;
        rnd = &expected;
        { const cIntelligence deck; }
        rnd = battleRandom;
        const int32_t direction = expected.nextInt(16);
        const int32_t strength = expected.nextInt(100);
        EXPECT_EQ(int32_t(batInfo->windDir), direction) << map;
        EXPECT_EQ(int32_t(batInfo->windForce), strength) << map;
        EXPECT_GT(rnd->draws(), 2) << map << ": the map's objects draw after the wind";
        closeBattle();
    }
}

TEST_F(DriverFixture, ASinglePlayerKeepsItsOwnSpeedAndTheOutcomeCountsTheMapsPlayers) {
    tGameSetup setup = {};
    std::snprintf(setup.mapFile, sizeof setup.mapFile, "Skirmish.MAP");
    setup.singlePlayer = 1;
    tBattleEnvironment env;
    env.installFolder = dir.path().c_str();
    env.headless = true;
    env.gameSpeed = 4;
    ASSERT_NE(initBattle(setup, env), 0);
    EXPECT_EQ(multi->configuredSpeed(), 4);
    EXPECT_EQ(int32_t(batInfo->effectiveSpeed), 4);
    closeBattle();
    EXPECT_EQ(battleOutcome().playerCount, 2);
    EXPECT_EQ(battleOutcome().syncFailed, 0);
}

TEST_F(DriverFixture, AfterAResultTheWorldRunsTwentyFiveTurnsAndThenStandsStill) {
    BattleRunner runner;
    ASSERT_TRUE(load(runner));
    std::vector<tScriptedOrder> orders;
    std::string error;
    ASSERT_TRUE(parseOrderStream(demoBattleOrders(), orders, error));
    runner.setOrders(orders);
    for (int t = 0; t < 20; ++t) runner.runTurn();
    batInfo->tickLimit = multi->tickObjAtual + 25;
    uint64_t last = 0;
    int changed = 0;
    for (int t = 0; t < 40; ++t) {
        const uint64_t sum = runner.runTurn();
        if (t > 0 && sum != last) changed = t;
        last = sum;
    }
    EXPECT_LE(changed, 26);
    EXPECT_GE(changed, 20);
    EXPECT_EQ(runner.turn(), 60) << "turns still arrive";
}

}  // namespace
