// The headless battle runner plays the demo battle the same way every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "base/random.h"
#include "demo_abilities_battle.h"
#include "demo_battles.h"
#include "demo_copy.h"
#include "demo_maps.h"
#include "demo_market_battle.h"
#include "demo_triggers.h"
#include "net/protocol.h"
#include "platform/files.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/player_table.h"
#include "sim/battle_runner.h"
#include "sim/machines.h"
#include "sim_time_scale.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

constexpr int kEffectsBound = 79;

// The armies and towers of the demo battle are its first 26 objects; the
// economy behind them (drop-offs, gatherers, scrap heaps) takes no part.
constexpr uint16_t kLastFighter = 26;

// Objects of a player still fighting: on the unit list and not dying.
int fighting(int player) {
    int n = 0;
    for (uint16_t id = 1; id <= kLastFighter; ++id)
        if (objectLists->isUnit(id) && objectPool[id].player == player && objectPool[id].state != ST_DYING) ++n;
    return n;
}

// Plays the demo battle; `left` gets the objects each player still has
// fighting, then the number of objects in the world at the end.
std::vector<uint64_t> playDemoBattle(const std::string& folder, int turns, int* left = nullptr) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Skirmish.orders"), orders, error)) << error;
    EXPECT_FALSE(orders.empty());
    BattleRunner runner;
    EXPECT_TRUE(runner.load(folder, "Skirmish.MAP", 0, error)) << error;
    runner.setOrders(orders);
    std::vector<uint64_t> sums;
    for (int t = 0; t < turns; ++t) sums.push_back(runner.runTurn());
    EXPECT_EQ(runner.turn(), turns);
    if (left)
        left[0] = fighting(0), left[1] = fighting(1), left[2] = runner.objects();
    return sums;
}

TEST(SimBattle, TwoArmiesGivenAttackOrdersFightUntilOneSideIsDestroyedTheSameWayOnEveryRun) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    int left[3] = {};
    const std::vector<uint64_t> first = playDemoBattle(dir.path(), 1000, left);
    // Twelve units and a tower each: one side is gone, the other still stands.
    EXPECT_EQ(std::min(left[0], left[1]), 0);
    EXPECT_GT(std::max(left[0], left[1]), 0);
    // The dead were removed and their ids freed: fewer objects than the
    // map's 40 (armies, towers, trees, economy and markers) remain.
    EXPECT_LT(left[2], 40);
    const std::vector<uint64_t> second = playDemoBattle(dir.path(), 1000);
    ASSERT_EQ(first.size(), second.size());
    for (size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "turn " << t + 1;
    testsupport::checkGolden("battle_skirmish_1000", first.back());
}

// What the effects battle showed, seen between turns: the effects alive
// after each turn, by type, and which of them have ended since.
bool isProjectile(uint16_t type) { return type == 74 || type == 128 || type == 132 || type == 140 || type == 168; }

struct EffectsSeen {
    int flights = 0;          // projectiles seen moving between two turns
    int guidedFlights = 0;    // of them guided missiles (168) and seekers (74)
    int missileFlights = 0;   // of them guided missiles
    int shieldsRaised = 0;
    int shieldsEnded = 0;
    int markersExpired = 0;
    int trailPuffs = 0;
    int peakEffects = 0;
    std::map<uint16_t, std::pair<uint16_t, uint32_t>> alive;  // id -> type, position

    void observe() {
        std::map<uint16_t, std::pair<uint16_t, uint32_t>> now;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            if (objectLists->isFx(id))
                now[id] = {uint16_t(objectPool[id].tipo), uint32_t(objectPool[id].xPix) << 16 | uint16_t(objectPool[id].yPix)};
        for (const auto& [id, seen] : now) {
            auto before = alive.find(id);
            const bool isNew = before == alive.end() || before->second.first != seen.first;
            const bool moved = !isNew && before->second.second != seen.second;
            if (moved && isProjectile(seen.first)) ++flights;
            if (moved && (seen.first == 168 || seen.first == 74)) ++guidedFlights;
            if (moved && seen.first == 168) ++missileFlights;
            if ((seen.first == 146 || seen.first == 147) && isNew) ++shieldsRaised;
            if (seen.first == 101 && isNew) ++trailPuffs;
        }
        for (const auto& [id, seen] : alive) {
            auto after = now.find(id);
            if (after != now.end() && after->second.first == seen.first) continue;
            if (seen.first == 146 || seen.first == 147) ++shieldsEnded;
            if (seen.first == 84) ++markersExpired;
        }
        alive = std::move(now);
        peakEffects = std::max(peakEffects, objectLists->effects());
    }
};

std::vector<uint64_t> playEffectsBattle(const std::string& folder, int turns, EffectsSeen& seen) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Effects.orders"), orders, error)) << error;
    BattleRunner runner;
    EXPECT_TRUE(runner.load(folder, "Effects.MAP", 0, error)) << error;
    runner.setOrders(orders);
    std::vector<uint64_t> sums;
    for (int t = 0; t < turns; ++t) {
        sums.push_back(runner.runTurn());
        seen.observe();
    }
    return sums;
}

TEST(SimBattle, TheEffectsBattleFliesProjectilesRaisesShieldsAndEndsItsEffectsTheSameWayOnEveryRun) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    EffectsSeen seen;
    const std::vector<uint64_t> first = playEffectsBattle(dir.path(), 2000, seen);
    EXPECT_GT(seen.flights, 0);
    EXPECT_GT(seen.guidedFlights, 0) << "the Gunships' seekers home on their targets";
    EXPECT_GT(seen.missileFlights, 0) << "the Bastion's charge loads its guided missiles";
    EXPECT_GT(seen.trailPuffs, 0);
    EXPECT_GT(seen.shieldsRaised, 0);
    EXPECT_GT(seen.shieldsEnded, 0);
    EXPECT_GT(seen.markersExpired, 0);
    // Every effect ends: each of the thirteen units has at most one shot in
    // flight, its impact, two puffs of a rocket trail and two sight markers
    // (a marker outlasts one reload) alive at once, 13 x 6 = 78, plus the
    // start cell's marker; ids that leaked would pile up over 2,000 turns.
    EXPECT_LE(seen.peakEffects, kEffectsBound);
    std::printf("effects battle: %d projectile steps, %d guided steps, %d shields up, %d down, %d markers expired, peak %d effects\n",
                seen.flights, seen.guidedFlights, seen.shieldsRaised, seen.shieldsEnded, seen.markersExpired, seen.peakEffects);
    EffectsSeen again;
    const std::vector<uint64_t> second = playEffectsBattle(dir.path(), 2000, again);
    ASSERT_EQ(first.size(), second.size());
    for (size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "turn " << t + 1;
    testsupport::checkGolden("battle_effects_2000", first.back());
}

TEST(SimBattle, TheStreamsOrdersMoveTheArmiesTowardEachOther) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    std::vector<tScriptedOrder> orders;
    ASSERT_TRUE(parseOrderStream(demoBattleOrders(), orders, error)) << error;
    BattleRunner runner;
    ASSERT_TRUE(runner.load(dir.path(), "Skirmish.MAP", 0, error)) << error;
    runner.setOrders(orders);
    for (int t = 0; t < 120; ++t) runner.runTurn();
    EXPECT_EQ(runner.droppedOrders(), 0);
    int east = 0, west = 0;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        if (!objectLists->isUnit(id) || typeInfoOrEmpty(objectPool[id].tipo).kind != TYPEKIND_UNIT) continue;
        if (objectPool[id].player == 0 && objectPool[id].xCel > 14) ++east;
        if (objectPool[id].player == 1 && objectPool[id].xCel < 33) ++west;
    }
    EXPECT_GT(east + west, 0);
}

TEST(SimBattle, TheGatherersOfTheDemoBattleBringTheirLoadsHomeAndTheDropOffsPayForThem) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    std::vector<tScriptedOrder> orders;
    ASSERT_TRUE(parseOrderStream(demoBattleOrders(), orders, error)) << error;
    BattleRunner runner;
    ASSERT_TRUE(runner.load(dir.path(), "Skirmish.MAP", 0, error)) << error;
    runner.setOrders(orders);
    // Gatherers 34 and 37 at scrap heaps 35 and 38, drop-offs 33 and 36.
    ASSERT_EQ(int(objectPool[34].tipo), 1);
    ASSERT_EQ(int(objectPool[37].tipo), 31);
    ASSERT_EQ(int(objectPool[35].tipo), 256);
    ASSERT_EQ(int(objectPool[38].tipo), 256);
    int returns[2] = {};
    for (int t = 0; t < 600; ++t) {
        runner.runTurn();
        for (int p = 0; p < 2; ++p)
            if (objectPool[p == 0 ? 34 : 37].state == ST_RETURN) ++returns[p];
    }
    for (int p = 0; p < 2; ++p) {
        const tObject& heap = objectPool[p == 0 ? 35 : 38];
        EXPECT_GT(heap.get<int32_t>(OFS_SITE_EXTRACTED), 0) << "player " << p;
        EXPECT_GT(returns[p], 0) << "player " << p << " unloaded at its drop-off";
        const int32_t income = players->state(p)->creditStats[CRED_INCOME];  // a packed record: read by value
        EXPECT_GT(income, 0) << "player " << p << " earned from refining";
    }
    EXPECT_EQ(runner.droppedOrders(), 0);
}

TEST(SimBattle, OrderStreamLinesAreReadOrRefusedWithTheirLineNumber) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    ASSERT_TRUE(parseOrderStream("# c\n\n3 1 MOVE+ 10 12 0 5,6\n4 0 1 0 0 0 all\n", orders, error)) << error;
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].order.order, ORDEM_MOVE | ORDER_QUEUE_BEHIND);
    EXPECT_EQ(orders[0].units, (std::vector<uint16_t>{5, 6}));
    EXPECT_TRUE(orders[1].allUnits);
    EXPECT_EQ(orders[1].order.order, ORDEM_GUARD);
    const char* bad[] = {"1 0 MOVE 1 1 0\n", "1 9 MOVE 1 1 0 all\n", "1 0 FLY 1 1 0 all\n", "1 0 MOVE 300 1 0 all\n",
                         "1 0 MOVE 1 1 0 4096\n", "0 0 MOVE 1 1 0 all\n", "1 0 93 1 1 0 all\n",
                         "1 0 MOVE 1 1 0 all extra\n"};
    for (const char* text : bad) {
        orders.clear();
        EXPECT_FALSE(parseOrderStream(std::string("2 0 GUARD 0 0 0 all\n") + text, orders, error)) << text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_TRUE(orders.empty());
    }
}

TEST(SimBattle, OrdersOfAStreamOutOfTurnOrderAreCountedAsDropped) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    std::vector<tScriptedOrder> orders;
    ASSERT_TRUE(parseOrderStream("3 0 GUARD 0 0 0 1\n2 0 GUARD 0 0 0 1\n", orders, error)) << error;
    BattleRunner runner;
    ASSERT_TRUE(runner.load(dir.path(), "Skirmish.MAP", 0, error)) << error;
    runner.setOrders(orders);
    for (int t = 0; t < 4; ++t) runner.runTurn();
    EXPECT_EQ(runner.droppedOrders(), 1) << "the turn-2 line came after the turn-3 line";
}

// The Gunships (4 and 5) of the effects battle start taking off: an order
// given then waits in the unit's queue and starts once it is airborne.
TEST(SimBattle, AnOrderForAnAirUnitStillTakingOffWaitsInItsQueueAndIsNotDropped) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    std::vector<tScriptedOrder> orders;
    ASSERT_TRUE(parseOrderStream("2 0 MOVE 12 20 0 4\n", orders, error)) << error;
    BattleRunner runner;
    ASSERT_TRUE(runner.load(dir.path(), "Effects.MAP", 0, error)) << error;
    runner.setOrders(orders);
    runner.runTurn();
    ASSERT_EQ(int(objectPool[4].state), int(ST_TAKEOFF));
    ASSERT_FALSE(objectPool[4].flags & OBJF_COMMANDABLE);
    for (int t = 0; t < 80; ++t) runner.runTurn();
    EXPECT_EQ(runner.droppedOrders(), 0);
    EXPECT_LE(std::abs(objectPool[4].xCel - 12), 1) << "at " << int(objectPool[4].xCel) << "," << int(objectPool[4].yCel);
    EXPECT_LE(std::abs(objectPool[4].yCel - 20), 1) << "at " << int(objectPool[4].xCel) << "," << int(objectPool[4].yCel);
}

TEST(SimBattle, AMissingMapIsRefusedByName) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    BattleRunner runner;
    EXPECT_FALSE(runner.load(dir.path(), "Nowhere.MAP", 0, error));
    EXPECT_NE(error.find("Nowhere.MAP"), std::string::npos) << error;
}

}  // namespace

namespace {

// The run played alone with the machines' seats (the slots decide the
// players' kinds, names and shared vision): a session of one that gives
// every player's orders itself.
struct SingleRun {
    std::vector<uint64_t> sums;
    int32_t ordersSent = 0, ordersReceived = 0;
};

SingleRun singleMachine(const tMachinesRun& run) {
    tGameSetup setup;
    EXPECT_TRUE(singleMachineSetup(run, setup));
    tBattleEnvironment env;
    env.installFolder = run.installFolder.c_str();
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(setup, env, error)) << error;
    runner.setOrders(run.orders);
    SingleRun out;
    for (int t = 0; t < run.turns; ++t) out.sums.push_back(runner.runTurn());
    out.ordersSent = runner.ordersSent();
    out.ordersReceived = runner.ordersReceived();
    return out;
}

// Each machine sends only its own player's lines (a partner's seat leaves
// them to the player's first seat), and every machine runs every block, so
// the orders cross the pipes. A block sent in a turn runs in the next one on
// every machine alike, as in the session of one, so the checksums are the
// one-machine run's. A lost block goes again some turns later and runs later
// than alone: with loss the machines agree with each other only.
// Outpost's scenario shows its objectives, texts and the result to the local
// player only, and every machine has another local player. In the melee all
// eight machines send blocks in the same turns; played twice, neither the
// order in which they reach the host nor the clock's moves may depend on how
// the processes were scheduled. Under the sanitizers, where the machines
// cost minutes of CPU, the skirmish's runs of 450 turns and more play their
// first eighth (the stream's opening orders cross the pipes and run in its
// first turns, as its later ones do) and the melee plays once; the release
// run plays every turn, and the melee twice. The skirmish's own game is won
// by the last side standing, and a map player nobody is seated on is out of
// the battle, as in the built-in game types: the machine alone takes the
// second side's seat as a computer, so its battle is not won on the first
// turn, and it still gives that side's lines too.
TEST(SimMachines, OneTwoAndEightMachinesSendEveryOrderAcrossAndAgreeWithTheOneMachineRun) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const struct {
        const char* map;
        const char* stream;
        int machines;
        int loss;
        int turns;
        int senders;  // machines that are a first seat of a player with lines
        uint32_t computers = 0;
    } cases[] = {{"Skirmish.MAP", demoBattleOrders(), 1, 0, 500, 1, 0x2},
                 {"Skirmish.MAP", demoBattleOrders(), 2, 0, 1000, 2},
                 {"Skirmish.MAP", demoBattleOrders(), 8, 0, 1000, 2},
                 {"Skirmish.MAP", demoBattleOrders(), 4, 25, 450, 2},
                 {"Beacon.MAP", outpostVictoryOrders(), 2, 0, 88, 1},
                 {"Melee.MAP", nullptr, 8, 0, 60, 8},  // its stream from the installation
                 {"Melee.MAP", nullptr, 8, 0, 60, 8}};
    std::map<std::string, SingleRun> singles;
    std::set<std::string> played;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.map) + ", " + std::to_string(c.machines) + " machines, loss " +
                     std::to_string(c.loss));
        tMachinesRun run;
        run.installFolder = dir.path();
        run.mapName = c.map;
        run.machines = c.machines;
        run.lossPercent = c.loss;
        run.computers = c.computers;
        const int turns = c.turns >= 450 ? turnsUnderSanitizers(c.turns, 8) : c.turns;
        run.turns = turns;
        const std::string stream = c.stream ? c.stream : testsupport::readFile(dir.file("Maps/Melee.orders"));
        ASSERT_TRUE(parseOrderStream(stream, run.orders, error)) << error;
        // A seating's first case is its longest: the later ones compare with its beginning.
        const std::string seating = std::string(c.map) + " " + std::to_string(c.machines);
        if (kSimSanitized && !played.insert(seating).second) continue;
        if (!singles.count(seating)) singles[seating] = singleMachine(run);
        const SingleRun& single = singles[seating];
        std::vector<std::vector<uint64_t>> sums;
        std::vector<tMachineCounts> counts;
        ASSERT_TRUE(runMachines(run, sums, counts, error)) << error;
        int a = 0, b = 0;
        EXPECT_EQ(firstDifference(sums, a, b), 0) << "machines " << a << " and " << b;
        ASSERT_EQ(sums[0].size(), size_t(turns));
        ASSERT_EQ(counts.size(), size_t(c.machines));
        int32_t sent = 0;
        for (int m = 0; m < c.machines; ++m) {
            EXPECT_EQ(counts[m].ordersReceived, single.ordersReceived) << "machine " << m + 1;
            EXPECT_EQ(counts[m].ordersSent > 0, m < c.senders) << "machine " << m + 1;
            sent += counts[m].ordersSent;
        }
        EXPECT_GT(single.ordersReceived, 0);
        EXPECT_EQ(sent, single.ordersSent) << "every line went once, from one machine";
        EXPECT_EQ(sent, counts[0].ordersReceived) << "every block sent ran";
        if (c.loss > 0) continue;
        for (size_t t = 0; t < sums[0].size(); ++t) ASSERT_EQ(sums[0][t], single.sums[t]) << "turn " << t + 1;
    }
}

// Half the melee's armies are computer players, which every machine runs
// itself; eight machines share the other four and lose a fifth of their
// unreliable messages. Every turn every machine has the same world and the
// same computer players, and the computers do play. Under the sanitizers
// the machines play the first quarter of the turns (the computers act from
// the first turns on); the release run plays them all.
TEST(SimMachines, EightMachinesWithComputerPlayersAndLossAgreeOnTheWorldAndTheComputers) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    tMachinesRun run;
    run.installFolder = dir.path();
    run.mapName = "Melee.MAP";
    run.machines = 8;
    run.lossPercent = 20;
    run.turns = turnsUnderSanitizers(120, 4);
    run.computers = 0xF0;
    run.difficulty = 1;
    ASSERT_TRUE(parseOrderStream("2 0 MOVE 64 64 0 all\n2 1 MOVE 64 64 0 all\n2 2 MOVE 64 64 0 all\n"
                                 "2 3 MOVE 64 64 0 all\n",
                                 run.orders, error))
        << error;
    run.report = [](int) { return computerPlayerChecksum(); };
    std::vector<std::vector<uint64_t>> computers;
    run.reports = &computers;
    std::vector<std::vector<uint64_t>> sums;
    std::vector<tMachineCounts> counts;
    ASSERT_TRUE(runMachines(run, sums, counts, error)) << error;
    int a = 0, b = 0;
    EXPECT_EQ(firstDifference(sums, a, b), 0) << "worlds of machines " << a << " and " << b;
    EXPECT_EQ(firstDifference(computers, a, b), 0) << "computer players of machines " << a << " and " << b;
    ASSERT_EQ(computers[0].size(), size_t(run.turns));
    EXPECT_NE(computers[0].front(), computers[0].back()) << "the computer players acted";
    for (int m = 0; m < 8; ++m) EXPECT_EQ(counts[size_t(m)].ordersSent > 0, m < 4) << "machine " << m + 1;
    // A line for a computer player has no machine to give it.
    run.orders.clear();
    ASSERT_TRUE(parseOrderStream("2 5 MOVE 64 64 0 all\n", run.orders, error)) << error;
    EXPECT_FALSE(runMachines(run, sums, error));
    EXPECT_NE(error.find("player 5"), std::string::npos) << error;
}

// Nobody would give the line: the run is refused before any machine starts.
TEST(SimMachines, AStreamLineOfAPlayerNoMachinePlaysIsRefusedWithItsLineNumber) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const struct {
        int machines;
        int player;
    } cases[] = {{2, 2}, {8, 5}, {3, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.machines) + " machines, player " + std::to_string(c.player));
        tMachinesRun run;
        run.installFolder = dir.path();
        run.mapName = "Skirmish.MAP";  // two map players: machines play 0 and 1 only
        run.machines = c.machines;
        run.turns = 5;
        const std::string stream = "# c\n2 0 GUARD 0 0 0 all\n2 1 GUARD 0 0 0 all\n3 " + std::to_string(c.player) +
                                   " GUARD 0 0 0 all\n";
        ASSERT_TRUE(parseOrderStream(stream, run.orders, error)) << error;
        std::vector<std::vector<uint64_t>> sums;
        error.clear();
        EXPECT_FALSE(runMachines(run, sums, error));
        EXPECT_NE(error.find("line 4"), std::string::npos) << error;
        EXPECT_NE(error.find("player " + std::to_string(c.player)), std::string::npos) << error;
        EXPECT_TRUE(sums.empty()) << "no machine ran";
    }
}

TEST(SimMachines, TheFirstDifferingTurnNamesTheMachines) {
    std::vector<std::vector<uint64_t>> sums = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 9, 4}};
    int a = 0, b = 0;
    EXPECT_EQ(firstDifference(sums, a, b), 3);
    EXPECT_EQ(b, 3);
    sums[2][2] = 3;
    EXPECT_EQ(firstDifference(sums, a, b), 0);
}

// A slow machine whose battle ended at turn 99 (it fell behind the session
// and left) holds 98 checksums while the others hold 100: the turns it never
// played are no split, and a real one among the turns it did is still found.
TEST(SimMachines, AMachineThatStoppedEarlyIsNoSplitButItsOwnDifferencesAre) {
    std::vector<std::vector<uint64_t>> sums(8);
    for (std::vector<uint64_t>& s : sums)
        for (uint64_t t = 1; t <= 100; ++t) s.push_back(t * 31);
    sums[5].resize(98);
    int a = 0, b = 0;
    EXPECT_EQ(firstDifference(sums, a, b), 0) << "machines " << a << " and " << b;
    sums[5][40] ^= 1;
    EXPECT_EQ(firstDifference(sums, a, b), 41);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 6);
    sums[5][40] ^= 1;
    // The first machine itself stopped early: the next one measures the later turns.
    sums[0].resize(50);
    sums[3][70] ^= 1;
    EXPECT_EQ(firstDifference(sums, a, b), 71);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 4);
}

// A machine whose session closes inside a turn (here it leaves as a quit
// would, with the turn begun) has not played that turn: the run keeps no
// checksum of it, says which turn its battle ended at, and finds no split.
TEST(SimMachines, ABattleThatEndsInsideATurnKeepsNoChecksumOfIt) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    tMachinesRun run;
    run.installFolder = dir.path();
    run.mapName = "Skirmish.MAP";
    run.machines = 2;
    run.turns = 12;
    run.input = [](int machine, int turn) {
        if (machine == 1 && turn == 6 && protocol) protocol->leave();
    };
    tMachinesResult result;
    EXPECT_FALSE(runMachines(run, result, error));
    EXPECT_NE(error.find("machine 2: the battle ended at turn 6"), std::string::npos) << error;
    ASSERT_EQ(result.sums.size(), 2u);
    EXPECT_EQ(result.sums[1].size(), 5u);
    for (const std::vector<uint64_t>& sums : result.sums)
        EXPECT_EQ(std::count(sums.begin(), sums.end(), uint64_t(0)), 0) << "a checksum of a turn not played";
    int a = 0, b = 0;
    EXPECT_EQ(firstDifference(result.sums, a, b), 0) << "machines " << a << " and " << b;
}

// Both map players are humans of one single-player session; `local` is the
// one this machine plays.
tGameSetup bothHuman(const char* map, int local) {
    tGameSetup setup = {};
    std::snprintf(setup.mapFile, sizeof setup.mapFile, "%s", map);
    setup.singlePlayer = 1;
    setup.randomSeed = int32_t(cRandom::kInitialSeed);
    setup.hostId = 1;
    setup.localId = local + 1;
    setup.slotCount = 2;
    for (int m = 0; m < 2; ++m) {
        setup.slots[m].netId = m + 1;
        setup.slots[m].mapPlayer = uint8_t(m);
        setup.slots[m].kind = uint8_t(PLKIND_HUMAN);
        std::snprintf(setup.slots[m].name, sizeof setup.slots[m].name, "Player %d", m + 1);
    }
    return setup;
}

std::vector<uint64_t> playAs(const std::string& folder, const char* map, const char* stream, int turns, int local) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(stream, orders, error)) << error;
    tBattleEnvironment env;
    env.installFolder = folder.c_str();
    BattleRunner runner;
    EXPECT_TRUE(runner.load(bothHuman(map, local), env, error)) << error;
    EXPECT_EQ(players->localPlayer(), local);
    runner.setOrders(orders);
    std::vector<uint64_t> sums;
    for (int t = 0; t < turns; ++t) sums.push_back(runner.runTurn());
    return sums;
}

// What a machine shows its own player (looks chosen by its sight, panel
// copies) stays out of the checksum: mines that show their owner whether they
// are armed, toggled abilities, factories, a lab and an intelligence centre.
TEST(SimMachines, OneBattleWithEachPlayerAsTheLocalOneGivesTheSameChecksumOnEveryTurn) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const struct {
        const char* map;
        const char* stream;
        int turns;
    } battles[] = {{"Abilities.MAP", abilitiesOrders(), 300},
                   {"Works.MAP", demoWorksOrders(), 400},
                   {"Market.MAP", marketBattleOrders(), 400},
                   {"Effects.MAP", demoEffectsOrders(), 300}};
    // No computer player takes part: nobody is told of a spy's result.
    testsupport::AllowEmptyHook noComputerPlayers("intelligence.aiEvent");
    for (const auto& b : battles) {
        SCOPED_TRACE(b.map);
        const std::vector<uint64_t> first = playAs(dir.path(), b.map, b.stream, b.turns, 0);
        const std::vector<uint64_t> second = playAs(dir.path(), b.map, b.stream, b.turns, 1);
        ASSERT_EQ(first.size(), second.size());
        for (size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "turn " << t + 1;
    }
}

}  // namespace

namespace {

bool borderCellClosed(int x, int y) {
    return cellGrid->reserved(LAYER_GROUND, x, y) && cellGrid->reserved(LAYER_AIR, x, y) &&
           cellGrid->terrainClass(x, y) == TERRAIN_CLASS_BORDER;
}

}  // namespace

// A unit that backs off next to the map's edge must stay inside: on the border
// no guard's target search sees it, so an army could besiege it for ever.
TEST(SimBattle, TheMapBorderIsClosedAndAUnitBackingOffBesideItStaysInside) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    BattleRunner runner;
    ASSERT_TRUE(runner.load(dir.path(), "Duel.MAP", 1, error)) << error;
    const int w = battleMapSize.width, h = battleMapSize.height;
    for (int x = 0; x < w; ++x) {
        EXPECT_TRUE(borderCellClosed(x, 0)) << x;
        EXPECT_TRUE(borderCellClosed(x, h - 1)) << x;
    }
    for (int y = 0; y < h; ++y) {
        EXPECT_TRUE(borderCellClosed(0, y)) << y;
        EXPECT_TRUE(borderCellClosed(w - 1, y)) << y;
    }
    EXPECT_FALSE(borderCellClosed(1, 1));
    // A ground unit looking for a safe cell from beside each corner and edge.
    uint16_t unit = 0;
    for (uint16_t id = 1; id < kObjectPoolSize && unit == 0; ++id)
        if (objectLists->isUnit(id) && objectPool[id].info() && objectPool[id].info()->kind == TYPEKIND_UNIT &&
            objectLayer(objectPool[id]) == LAYER_GROUND)
            unit = id;
    ASSERT_NE(unit, 0);
    tObject& o = objectPool[unit];
    const uint8_t keptX = o.xNext, keptY = o.yNext;
    const int starts[][2] = {{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}, {w / 2, 1}, {1, h / 2}};
    for (const auto& s : starts)
        for (int draw = 0; draw < 16; ++draw) {
            if (!cellGrid->freeForGroundUnit(s[0], s[1])) continue;
            o.xNext = uint8_t(s[0]);
            o.yNext = uint8_t(s[1]);
            int x = 0, y = 0;
            if (moveGrid->findSafeCell(unit, x, y)) {
                EXPECT_TRUE(battleMapSize.interior(x, y)) << s[0] << "," << s[1] << " -> " << x << "," << y;
            }
        }
    o.xNext = keptX;
    o.yNext = keptY;
}
