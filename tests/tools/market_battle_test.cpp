// The market and espionage battle: both sides buy and sell at their markets,
// run every credit and virus operation, steal a research, scout, and let
// their laboratories research on their own; the run is the same every time.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "demo_copy.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/rules/trigger_state.h"

namespace {

// Ids of the map's objects (see the map's layout).
constexpr uint16_t kHumanLab = 8, kRobotLab = 21, kScouts[] = {13, 14};
// The position in this list is also the index into MarketSeen::ready, so both must keep the same
// length of five.
constexpr uint16_t kRobotNodes[] = {16, 17, 18, 19, 20};
// Inclusive upper bound of the scan for locked buildings; objects with higher ids are not looked
// at there.
constexpr uint16_t kLastPlaced = 33;
// What the spies steal: the humans the Rocket Squad, the robots the Recycler.
constexpr int32_t kStolen[2] = {20, 84};

struct tSpyResult {
    int32_t op, success;
};
// The event hook's lambda captures nothing, so it hands its results over through this global;
// observe() empties it after each turn.
std::vector<tSpyResult> gResults;

// Tallies what one run shows, by comparing each turn's state with the readings kept from the turn
// before. Those readings start at zero, so every run needs a fresh instance.
struct MarketSeen {
    std::set<int> opsRun, opsSucceeded;
    int virusesMade = 0;
    int ownChoices[2] = {0, 0};          // researches each lab chose itself
    int scoutTurns[2] = {0, 0};
    bool lockedBuildingOf[2] = {false, false};
    int missilesTaken = 0, missilesDestroyed = 0;
    bool stolenBy[2] = {false, false};

    // The last non-zero goal seen per lab, kept through turns in which the lab has none.
    int32_t labGoal[2] = {0, 0};
    int32_t ready[5] = {};
    std::map<uint16_t, int> missileOwner;

    // Call once after every turn: a change that comes and goes between two calls is not counted.
    void observe() {
        bool shotDown = false;
        for (const tSpyResult& r : gResults) {
            opsRun.insert(r.op);
            if (r.success) opsSucceeded.insert(r.op);
            shotDown = shotDown || (r.op == SPYOP_ICBM && r.success);
        }
        gResults.clear();
        for (int k = 0; k < 5; ++k) {
            const int32_t now = objectPool[kRobotNodes[k]].get<uint8_t>(OFS_VIRUS_READY);
            // Only rises count, since a falling stock means viruses left it. Readings of 0, 2, 1,
            // 3 add 2, nothing, then 2, making 4.
            if (now > ready[k]) virusesMade += now - ready[k];
            ready[k] = now;
        }
        const uint16_t labs[2] = {kHumanLab, kRobotLab};
        for (int p = 0; p < 2; ++p) {
            const int32_t goal = objectPool[labs[p]].get<int32_t>(OFS_LAB_GOAL);
            // The first goal only sets the baseline, and an idle gap is no choice. Goals 0, 20, 0,
            // 35 count once, at 35, because 20 is still remembered across the zero.
            if (goal != 0 && labGoal[p] != 0 && goal != labGoal[p]) ++ownChoices[p];
            if (goal != 0) labGoal[p] = goal;
            if (objectLists->isUnit(kScouts[p]) && objectPool[kScouts[p]].state == ST_SCOUT) ++scoutTurns[p];
            stolenBy[p] = stolenBy[p] || researchTree->isCompleted(kStolen[p], p);
        }
        // The owner recorded is the side whose building is frozen, not the side that locked it.
        // The player < 2 test also keeps the index inside the two-element array.
        for (uint16_t id = 1; id <= kLastPlaced; ++id)
            if (objectLists->isLive(id) && objectPool[id].freeze != 0 && objectPool[id].player < 2)
                lockedBuildingOf[objectPool[id].player] = true;
        // Runs after the loop over gResults, so shotDown already covers every result of this turn.
        observeMissiles(shotDown);
    }
    // A missile that changes owner was taken over; one that leaves the list
    // on the turn the shooting-down succeeded was destroyed.
    void observeMissiles(bool shotDown) {
        std::map<uint16_t, int> now;
        const tMissileList& missiles = battleMissiles();
        for (int32_t i = 0; i < missiles.count; ++i) now[missiles.ids[i]] = objectPool[missiles.ids[i]].player;
        for (const auto& [id, owner] : missileOwner) {
            const auto still = now.find(id);
            // A missile that vanishes on any other turn adds nothing.
            if (still == now.end()) missilesDestroyed += shotDown ? 1 : 0;
            else if (still->second != owner) ++missilesTaken;
        }
        // Missiles first seen this turn enter the comparison only from the next one.
        missileOwner = std::move(now);
    }
};

// Plays one battle from a fresh load and returns one checksum per turn. The checks are EXPECT
// because GoogleTest's ASSERT macros need a function returning void; a failed load is therefore
// reported but does not stop the run.
std::vector<uint64_t> playMarket(const std::string& folder, int turns, MarketSeen& seen) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Market.orders"), orders, error)) << error;
    BattleRunner runner;
    EXPECT_TRUE(runner.load(folder, "Market.MAP", 0, error)) << error;
    runner.setOrders(orders);
    EXPECT_EQ(int(objectPool[1].tipo), 20);
    EXPECT_EQ(int(objectPool[kRobotLab].tipo), 44);
    // stolenBy is set by mere completion, so a research already completed at the start would pass
    // for a theft.
    for (int p = 0; p < 2; ++p) EXPECT_FALSE(researchTree->isCompleted(kStolen[p], p));
    // The computer players' outcome events show every operation that resolved.
    gResults.clear();
    // The operation is read from the centre's object while the event is being raised, not after
    // the turn.
    intelligenceHooks.aiEvent = [](int32_t, int32_t event, int32_t success, int32_t, int32_t centre) {
        if (event == IAEVENT_SPY_RESULT)
            gResults.push_back({objectPool[uint16_t(centre)].get<uint8_t>(OFS_SPY_OP), success});
    };
    std::vector<uint64_t> sums;
    for (int t = 0; t < turns; ++t) {
        sums.push_back(runner.runTurn());
        seen.observe();
    }
    // Unhooked so that later battles in this process do not add to gResults.
    intelligenceHooks.aiEvent = nullptr;
    EXPECT_EQ(runner.droppedOrders(), 0);
    // Two offers bought by the humans, one by the robots; two troopers and an engineer sold.
    EXPECT_EQ(players->statistic(STAT_BUY, SEL_ANY, 0), 2);
    EXPECT_EQ(players->statistic(STAT_BUY, SEL_ANY, 1), 1);
    EXPECT_EQ(players->statistic(STAT_SELL, SEL_ANY, 0), 3);
    return sums;
}

TEST(MarketBattle, MarketsTradeSpiesRunEveryOperationStealAndLabsChooseTheSameWayOnEveryRun) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    MarketSeen seen;
    const std::vector<uint64_t> first = playMarket(dir.path(), 800, seen);
    std::printf("market battle: %zu operations, %zu succeeded, %d viruses, labs chose %d and %d, scout turns %d "
                "and %d, %d missile taken, %d destroyed\n",
                seen.opsRun.size(), seen.opsSucceeded.size(), seen.virusesMade, seen.ownChoices[0],
                seen.ownChoices[1], seen.scoutTurns[0], seen.scoutTurns[1], seen.missilesTaken,
                seen.missilesDestroyed);
    EXPECT_EQ(seen.opsRun.size(), size_t(kSpyOps)) << "every credit and virus operation reaches its outcome";
    // These six must succeed at least once; for the remaining operations reaching an outcome is
    // enough.
    for (int op : {SPYOP_RESEARCH, SPYOP_RESEARCH_RB, SPYOP_LOCK, SPYOP_LOCK_RB, SPYOP_ICBM, SPYOP_ICBM_RB})
        EXPECT_TRUE(seen.opsSucceeded.count(op)) << "operation " << op;
    EXPECT_TRUE(seen.stolenBy[0] && seen.stolenBy[1]) << "each side steals a research of its own side";
    EXPECT_TRUE(seen.lockedBuildingOf[0] && seen.lockedBuildingOf[1]) << "each side locks the other's buildings";
    EXPECT_EQ(seen.missilesTaken, 1);
    EXPECT_EQ(seen.missilesDestroyed, 1);
    EXPECT_EQ(seen.virusesMade, 12);
    EXPECT_GT(seen.ownChoices[0], 0) << "the human laboratory chose a research of its own";
    EXPECT_GT(seen.ownChoices[1], 0) << "the robot research node chose a research of its own";
    EXPECT_GT(seen.scoutTurns[0], 0);
    EXPECT_GT(seen.scoutTurns[1], 0);
    // The second run's tallies are not checked; only its checksums are compared with the first
    // run's.
    MarketSeen again;
    const std::vector<uint64_t> second = playMarket(dir.path(), 800, again);
    ASSERT_EQ(first.size(), second.size());
    // Stops at the first turn that differs, which is where the two runs parted.
    for (size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "turn " << t + 1;
    // The last checksum of the first run is enough here, as the second run has just been shown
    // equal to it.
    testsupport::checkGolden("battle_market_800", first.back());
}

}  // namespace
