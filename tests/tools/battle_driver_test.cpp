// The battle driver: set-up and close with their log lines, repeated cycles
// that leave the heap as they found it, a session that cannot start, the
// speed of a networked battle, pause and the turns after a result.
#include <gtest/gtest.h>

#include "app/world_hooks.h"
#include "base/const_table.h"
#include "base/log_file.h"
#include "base/memory_heap.h"
#include "base/random.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/battle_clock.h"
#include "battle/battle.h"
#include "battle/frame/game_menu.h"
#include "battle/commands/multi.h"
#include "demo_copy.h"
#include "engine/sound_lib.h"
#include "engine/sound_manager.h"
#include "demo_maps.h"
#include "global_heap.h"
#include "sim/battle_runner.h"
#include "world/intel/intelligence.h"
#include "test_support.h"
#include "world/economy/maintenance.h"
#include "world/player_table.h"
#include "world/economy/research_tree.h"
#include "net/protocol.h"
#include "world/sync/world_checksum.h"

namespace {

using testsupport::TempDir;

// Demo battles are run without a window, and the checks look at what the driver does around the
// world: its log, the heap, the global pointers, the speed, the clock and the outcome. Each test
// has its own copy of the demo installation, so a test may rewrite a map there. Some tests step a
// BattleRunner, whose destructor closes the battle; others call initBattle and closeBattle
// themselves. The battle is reached through globals such as players, batInfo and multi, which are
// read between set-up and close, while battleOutcome is read after the close.
struct DriverFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        ensureHeap();
        installWorldHooks();
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    }
    // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value.
    // The reason for a failed load is recorded here, and the caller stops on the false it gets
    // back.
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
        // The runner lives in its own block so that its destructor closes the battle while logFile
        // is still set. Clearing logFile first would lose the closing lines checked below.
        BattleRunner runner;
        ASSERT_TRUE(load(runner));
        runner.runTurn();
    }
    logFile = nullptr;
    const std::string text = testsupport::readFile(dir.file("Veskarn.log"));
    const char* lines[] = {"\n[Initializing Battle]\n", "Allocating memory...\n", "Initializing order effects...\n",
                           "Reading unit information...\n",
                           "Reading guard and fog masks...\n", "Reading move tables...\n",
                           "Reading intelligence information...\n", "Reading market information...\n",
                           "Reading player information...\n", "Initializing artificial intelligence...\n",
                           "Initializing interf...\n", "Initializing batInfo...\n", "Reading battle map...\n",
                           "Initializing AI unit lists...\n",
                           "Initializing save game feature...\n", "Waiting sound cache flush...\n",
                           "Initializing timer...\n", "Releasing load library...\n", "Running battle...\n",
                           "\n[Profile]\n", "Minimum FPS: 1000\n", "Maximum FPS: 0\n", "\n[Memory Statistics]\n",
                           "\n[Sound Statistics]\n", "\n[Closing Battle]\n", "Releasing AI...\n",
                           "Deallocating memory...\n"};
    size_t at = 0;
    for (const char* line : lines) {
        // Each search starts where the last line was found, so the order is checked while other
        // lines may stand between. The start is not moved past the match, so two equal entries in
        // a row would both be satisfied by one line in the log.
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
        at = found;
    }
}

TEST_F(DriverFixture, TheCloseLogShowsTheSoundStatisticsWhileSoundRuns) {
    cSoundLib lib;
    ASSERT_EQ(lib.init(tSoundStart{nullptr, 22050, 16, 10, 16, 0}, true), 1);
    cSoundManager manager;
    manager.init(&lib);
    cLogFile log;
    log.open(dir.file("Veskarn.log"));
    logFile = &log;
    // Stays set until the runner's block has ended, because the statistics are written as the
    // battle ends.
    soundManager = &manager;
    {
        BattleRunner runner;
        EXPECT_TRUE(load(runner));
        runner.runTurn();
    }
    soundManager = nullptr;
    logFile = nullptr;
    lib.shutdown();
    const std::string text = testsupport::readFile(dir.file("Veskarn.log"));
    EXPECT_NE(text.find("\n[Sound Statistics]\nsndStat.hwSounds:         0\nsndStat.totalSounds:      0\n"),
              std::string::npos);
    EXPECT_NE(text.find("sndStat.maxMissLatency:   0\nsndStat.avgMissLatency:     0.0\n"), std::string::npos);
    EXPECT_EQ(text.find("Sound support disabled"), std::string::npos);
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
        // The mark is the heap after the first cycle, not before it. What the first battle
        // allocates once and keeps is therefore allowed, but any difference between later cycles
        // and the first is not.
        if (cycle == 0) first = now;
        EXPECT_EQ(now.blocks, first.blocks) << "cycle " << cycle;
        EXPECT_EQ(now.allocated, first.allocated) << "cycle " << cycle;
    }
}

// Start-up's player table, research tree, generator and idle protocol
// object are lent to nobody: the battle uses its own and gives the names
// back at its close, so shutdown releases the originals.
TEST_F(DriverFixture, TheProcessWideObjectsAreBackAfterTheBattleCloses) {
    cPlayerTable table;
    cResearchTree tree;
    cRandom random;
    cProtocol idle;
    // The locals play start-up's part. They are left empty, as only their addresses matter to the
    // checks.
    players = &table;
    researchTree = &tree;
    rnd = &random;
    protocol = &idle;
    {
        BattleRunner runner;
        ASSERT_TRUE(load(runner));
        runner.runTurn();
        // Without these checks the test would also pass if the battle had never replaced the
        // pointers.
        EXPECT_NE(players, &table);
        EXPECT_NE(protocol, &idle);
    }
    EXPECT_EQ(players, &table);
    EXPECT_EQ(researchTree, &tree);
    EXPECT_EQ(rnd, &random);
    EXPECT_EQ(protocol, &idle);
    // The globals must not outlive the locals they point at, or the next test would find dangling
    // pointers.
    players = nullptr;
    researchTree = nullptr;
    rnd = nullptr;
    protocol = nullptr;
}

TEST_F(DriverFixture, ANetworkedBattleWithoutATransportFailsToSynchroniseAndQuits) {
    tGameSetup setup = {};
    std::snprintf(setup.mapFile, sizeof setup.mapFile, "Skirmish.MAP");
    setup.singlePlayer = 0;
    // The host's id belongs to slot 0 and the local id to slot 1, so this machine is not the host
    // and has another to wait for.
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
    cLogFile log;
    log.open(dir.file("Veskarn.log"));
    logFile = &log;
    // A result of 0 does not undo the set-up: batInfo and multi can still be read below, and
    // closeBattle is still needed to release them.
    EXPECT_EQ(initBattle(setup, env), 0);
    logFile = nullptr;
    const std::string text = testsupport::readFile(dir.file("Veskarn.log"));
    const size_t failed = text.find("Synchronization failed...\n");
    ASSERT_NE(failed, std::string::npos);
    // Searching from the failure line on shows that the load library is released after the
    // failure, not only on the way to a running battle.
    EXPECT_NE(text.find("Releasing load library...\n", failed), std::string::npos);
    EXPECT_EQ(text.find("Running battle..."), std::string::npos);
    ASSERT_NE(batInfo, nullptr);
    EXPECT_EQ(int32_t(batInfo->quit), 1);
    // The environment asked for speed 4, which a single-player battle keeps.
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
        // The expected wind is found by repeating the battle's first draws on a second generator
        // with the same seed. It stands in rnd while a cIntelligence is constructed, since the
        // deck is shuffled through that global, and its next two draws must then be the wind.
        cRandom expected;
        expected.setSeed(setup.randomSeed);
        cRandom* const battleRandom = rnd;
        rnd = &expected;
        { const cIntelligence deck; }
        // Put back before the checks, because rnd->draws() below must count the battle's own
        // generator and the close must not meet a pointer to this local.
        rnd = battleRandom;
        // The order of the two draws is part of what is checked: the direction is drawn first out
        // of 16, then the strength out of 100. Swapping them would give other numbers from the
        // same seed.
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
    // The set-up left slotCount at 0, so the 2 can only come from the map.
    EXPECT_EQ(battleOutcome().playerCount, 2);
    EXPECT_EQ(battleOutcome().syncFailed, 0);
}

// Quitting to the results leaves the shared table alone while turns may still
// run on this machine; the results at close show the local player lost.
TEST_F(DriverFixture, QuittingToTheResultsIsALossAtCloseButNotInTheTurnsStillRun) {
    BattleRunner runner;
    ASSERT_TRUE(load(runner));
    for (int t = 0; t < 5; ++t) runner.runTurn();
    // Taken now because the index is needed after closeBattle, when players no longer names the
    // battle's table.
    const int32_t me = players->localPlayer();
    quitToResults();
    EXPECT_EQ(batInfo->quit, 1);
    EXPECT_EQ(players->battleStatus(me), PLSTATUS_PLAYING);
    // Closed by hand so that the outcome can be read here; the runner's destructor later meets a
    // battle that is already closed.
    closeBattle();
    EXPECT_EQ(battleOutcome().localLost, 1);
    EXPECT_EQ(battleOutcome().localLeft, 1);
    EXPECT_EQ(battleOutcome().status[me], PLSTATUS_LOST);
}

// The upkeep tuning is simulation: it comes from the one constants section
// every machine reads, not from the table this machine's interface loaded.
TEST_F(DriverFixture, TheUpkeepTuningComesFromTheSharedConstantsWhateverTheLocalTable) {
    cConstTable shared;
    ASSERT_EQ(shared.load(dir.file("Veskarn.dat"), "[CONST_HUM_640]"), 1);
    // The highest index read below is 196, so the table needs at least 197 values.
    ASSERT_GE(shared.count(), 197);
    cConstTable local;
    ASSERT_EQ(local.load(dir.file("Veskarn.dat"), "[CONST_MENU]"), 1);
    cConstTable* const saved = constants;
    // The menu's table is put in the global on purpose: a battle that took its tuning through
    // constants would read it from there instead of the shared section.
    constants = &local;
    {
        BattleRunner runner;
        ASSERT_TRUE(load(runner));
        const tMaintenanceTuning& t = maintenance->tuning();
        EXPECT_EQ(t.divisor, shared.value32(192));
        EXPECT_EQ(t.upwardPeriod, shared.value32(193));
        EXPECT_EQ(t.downwardPeriod, shared.value32(194));
        EXPECT_EQ(t.surchargeClass0, shared.value32(195));
        EXPECT_EQ(t.surchargeClass1, shared.value32(196));
        // Keeps the comparisons from passing merely because both sides are zero.
        EXPECT_NE(t.surchargeClass0, 0) << "the demo data charges a surcharge";
    }
    constants = saved;
}

TEST_F(DriverFixture, AfterAResultTheWorldRunsTwentyFiveTurnsAndThenStandsStill) {
    BattleRunner runner;
    ASSERT_TRUE(load(runner));
    std::vector<tScriptedOrder> orders;
    std::string error;
    ASSERT_TRUE(parseOrderStream(demoBattleOrders(), orders, error));
    runner.setOrders(orders);
    for (int t = 0; t < 20; ++t) runner.runTurn();
    // Sets the end tick by hand, as a result would, so the test need not play a battle out.
    batInfo->tickLimit = multi->tickObjAtual + 25;
    uint64_t last = 0;
    int changed = 0;
    for (int t = 0; t < 40; ++t) {
        const uint64_t sum = runner.runTurn();
        // Ends as the last index whose checksum differed from the turn before; index 0 has none to
        // compare with. With 25 turns left the world moves at indices 0 to 24. The upper bound of
        // 26 leaves room at the edge, and the lower bound of 20 catches a world that stops too
        // soon.
        if (t > 0 && sum != last) changed = t;
        last = sum;
    }
    EXPECT_LE(changed, 26);
    EXPECT_GE(changed, 20);
    // The 20 turns before the limit was set and the 40 after it make 60, so the runner counts
    // turns even while the world stands.
    EXPECT_EQ(runner.turn(), 60) << "turns still arrive";
}

// Fifteen steps make a second; the clock stands once the world stands (past
// the end tick), and the results show it as it stood at close.
TEST_F(DriverFixture, TheBattleClockCountsStepsWhileTheWorldAdvancesAndTheOutcomeKeepsIt) {
    BattleRunner runner;
    ASSERT_TRUE(load(runner));
    ASSERT_NE(battleClock, nullptr) << "a headless battle has its clock";
    for (int t = 0; t < 100; ++t) runner.runTurn();
    const int32_t seconds = battleClock->totalSeconds();
    // Twenty seconds are 300 steps, so the 100 turns are taken as three steps each. 19 passes too,
    // as 299 steps would give 299 / 15 = 19 whole seconds.
    EXPECT_GE(seconds, 19);
    EXPECT_LE(seconds, 20);
    // One below the current tick, so the world is already past its end and the next turns must add
    // nothing to the clock.
    batInfo->tickLimit = multi->tickObjAtual - 1;
    // Copied into a string because battleClock is null after the close.
    const std::string shown = battleClock->text();
    for (int t = 0; t < 30; ++t) runner.runTurn();
    EXPECT_EQ(battleClock->text(), shown) << "the world stands";
    closeBattle();
    EXPECT_EQ(std::string(battleOutcome().timeText), shown);
    EXPECT_EQ(battleClock, nullptr);
}

// A map from another player whose two records are allies: the built-in
// rules play the skirmish's own seats as enemies with the standard credits,
// so the rules do not end it at their first evaluation.
TEST_F(DriverFixture, AnAlliedRecordMapUnderTheFirstRuleSetPlaysTheSetUpsSeatsAsEnemies) {
    const std::vector<uint8_t> frontier = testsupport::readBytes(dir.path() + "/Maps/Frontier.MAP");
    // The player records start at byte 3776 and take 2188 bytes each, so two of them end at 3776 +
    // 4376 = 8152. The file must reach beyond that before the records are rewritten in place.
    ASSERT_GT(frontier.size(), size_t(3776 + 2 * 2188));
    // The map's records: allies, with `credits` each.
    auto writeAllied = [&](int32_t credits) {
        // Starts from the untouched Frontier bytes each time, so the maps of the two runs differ
        // only in their credits.
        std::vector<uint8_t> map = frontier;
        for (int p = 0; p < 2; ++p) {
            tPlayerInfo record;
            ASSERT_EQ(decodePlayerInfo(map.data() + 3776 + p * 2188, record), 1);
            // Both entries are set, so the same lines make either record an ally of the other.
            record.stance[0] = record.stance[1] = STATUS_ALLY;
            record.credits = credits;
            encodePlayerInfo(record, map.data() + 3776 + p * 2188);
        }
        testsupport::writeBytes(dir.path() + "/Maps/Allied.MAP", map);
    };
    tGameSetup setup = {};
    std::snprintf(setup.mapFile, sizeof setup.mapFile, "Allied.MAP");
    setup.singlePlayer = 1, setup.gameType = 1, setup.randomSeed = 2330247, setup.slotCount = 2;
    setup.slots[0] = tPlayerSlot{0, "Ana", 0, 0, PLKIND_HUMAN};
    setup.slots[1] = tPlayerSlot{0, "Computer", 1, 1, PLKIND_COMPUTER};
    tBattleEnvironment env;
    env.installFolder = dir.path().c_str();
    std::string error;
    int32_t startCredits[2][2] = {};
    // The two values lie on either side of 5,000. Credits taken from the map would differ between
    // the runs and also miss the range checked at the end, being below 5,000 in one and 40,000 in
    // the other.
    const int32_t mapCredits[2] = {300, 40000};
    for (int run = 0; run < 2; ++run) {
        writeAllied(mapCredits[run]);
        BattleRunner runner;
        ASSERT_TRUE(runner.load(setup, env, error)) << error;
        EXPECT_EQ(players->kind(0), PLKIND_HUMAN);
        EXPECT_EQ(players->kind(1), PLKIND_COMPUTER);
        EXPECT_STREQ(players->info(0)->name, "Ana");
        EXPECT_EQ(players->relation(0, 1), STATUS_ENEMY);
        for (int p = 0; p < 2; ++p) startCredits[run][p] = players->info(p)->credits;
        for (int t = 0; t < 12; ++t) runner.runTurn();
        // gtest evaluates the streamed message only when the check fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(runner.results().empty()) << resultLine(runner.results().front());
    }
    // 5,000 each and what the standard start could not place, whatever the map says.
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(startCredits[0][p], startCredits[1][p]) << p;
        EXPECT_GE(startCredits[0][p], 5000) << p;
        EXPECT_LT(startCredits[0][p], 40000) << p;
    }
}

TEST_F(DriverFixture, AClosedSeatLeavesItsPlayerOutOfTheBattle) {
    tGameSetup setup = {};
    std::snprintf(setup.mapFile, sizeof setup.mapFile, "Frontier.MAP");
    setup.singlePlayer = 1, setup.gameType = 1, setup.randomSeed = 2330247, setup.slotCount = 1;
    // The only seat takes map player 1, so the local player's index is 1 although its slot is 0.
    // Map player 0 has no seat, and the checks below expect it to have no kind and to count as
    // lost from the start.
    setup.slots[0] = tPlayerSlot{0, "Ana", 1, 0, PLKIND_HUMAN};
    BattleRunner runner;
    std::string error;
    tBattleEnvironment env;
    env.installFolder = dir.path().c_str();
    ASSERT_TRUE(runner.load(setup, env, error)) << error;
    EXPECT_EQ(players->localPlayer(), 1);
    EXPECT_EQ(players->kind(1), PLKIND_HUMAN);
    EXPECT_EQ(players->kind(0), PLKIND_NONE);
    EXPECT_EQ(players->battleStatus(0), PLSTATUS_LOST);
}

// The same map is refused alike with or without a screen: at set-up, with
// its reason, before the screen would end the game over it.
TEST_F(DriverFixture, AMapNamingATileItsTilesetLacksIsRefusedAtSetUp) {
    std::vector<uint8_t> map = testsupport::readBytes(dir.path() + "/Maps/Skirmish.MAP");
    // One byte of each value is read, which is enough while both are below 256. The local players
    // hides the global player table in this test.
    const int32_t players = int32_t(map[28]), width = int32_t(map[20]);
    // The cells follow the player records, two bytes each and row by row, so cell 3, 2 lies two
    // full rows and three cells in. With 2 players and a width of 64, say, that is 8152 + (128 +
    // 3) * 2 = 8414.
    const size_t cell = 3776 + size_t(players) * 2188 + (size_t(2) * size_t(width) + 3) * 2;  // cell 3, 2
    ASSERT_LT(cell + 1, map.size());
    map[cell] = 0xFF, map[cell + 1] = 0x0F;
    testsupport::writeBytes(dir.path() + "/Maps/Skirmish.MAP", map);
    BattleRunner runner;
    std::string error;
    EXPECT_FALSE(runner.load(dir.path(), "Skirmish.MAP", 0, error));
    // The message must name both the cause and the cell, so a map refused for another reason does
    // not pass.
    EXPECT_NE(error.find("tile"), std::string::npos) << error;
    EXPECT_NE(error.find("3, 2"), std::string::npos) << error;
}

}  // namespace
