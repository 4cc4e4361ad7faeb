// Computer players gathering and scouting in a whole battle: the duel map
// with both sides played by computers through the headless runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "demo_copy.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

// Plays whole battles for a fixed number of turns, then copies what the tests need out of the
// global computer-player, object and research tables into plain values while the runner is still
// in scope. The duel helper fills a GatherProbe, whose arrays are indexed by player 0 and 1; the
// Crossroads helper returns site counts alone. Both load from the demo copy that the fixture makes
// before each test. The helpers check only that the map loads; expectations about play stay in the
// tests.
struct GatherProbe {
    int32_t works[2] = {};
    int32_t reconState[2] = {};
    int32_t gatherState[2] = {};
    int32_t scoutState[2] = {};
    bool scoutUnlocked[2] = {};      // the scout type the player would ask for is unlocked
    int32_t siteBuildings[2] = {};   // types 16, 17 / 40, 41
    int32_t gatherers[2] = {};       // types 1 / 31
    int32_t gathering[2] = {};       // gatherers at work (order ORDEM_GATHER or RETURN)
    int32_t mostWorks[2] = {};
};

// Every work count of the eight computer players of Crossroads.MAP after
// `turns` turns.
std::vector<int32_t> crossroadsWorks(const std::string& folder, int turns) {
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = 0xFF;
    slots.difficulty = 2;
    BattleRunner runner;
    std::string error;
    // EXPECT_ and not ASSERT_, because gtest's fatal assertions return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(runner.load(folder, "Crossroads.MAP", 1, error, slots)) << error;
    for (int t = 0; t < turns; ++t) runner.runTurn();
    std::vector<int32_t> works;
    // Without ia the vector stays empty, which the caller detects by its size.
    for (int p = 0; p < 8 && ia; ++p) works.push_back(ia->dataIA[p].gather.numWork);
    return works;
}

GatherProbe playGatherDuel(const std::string& folder, int32_t difficulty, int turns) {
    GatherProbe probe;
    tRunnerSlots slots;
    slots.given = true;
    // One bit per player: 0x3 sets bits 0 and 1, the two sides of the duel.
    slots.computers = 0x3;
    slots.difficulty = difficulty;
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, "Duel.MAP", 1, error, slots)) << error;
    for (int t = 0; t < turns; ++t) {
        runner.runTurn();
        for (int p = 0; p < 2 && ia; ++p)
            probe.mostWorks[p] = std::max<int32_t>(probe.mostWorks[p], ia->dataIA[p].gather.numWork);
    }
    for (int id = 1; id < kObjectPoolSize; ++id) {
        // The id is checked before its owner is read. Owners above 1 are skipped because p indexes
        // two-entry arrays.
        if (!isValidObjectId(id) || objectPool[id].player > 1) continue;
        const tObject& o = objectPool[id];
        const int p = o.player;
        // Counted by type alone, so a building still going up is included.
        if (o.tipo == 16 || o.tipo == 17 || o.tipo == 40 || o.tipo == 41) ++probe.siteBuildings[p];
        if (o.tipo == 1 || o.tipo == 31) {
            ++probe.gatherers[p];
            if (o.order.order == ORDEM_GATHER || o.order.order == ORDEM_RETURN) ++probe.gathering[p];
        }
    }
    for (int p = 0; p < 2 && ia; ++p) {
        probe.works[p] = ia->dataIA[p].gather.numWork;
        probe.reconState[p] = ia->dataIA[p].mod[IAMOD_RECON].st;
        probe.gatherState[p] = ia->dataIA[p].mod[IAMOD_GATHER].st;
        probe.scoutState[p] = ia->dataIA[p].recon.stScout;
        const bool robot = players->info(p)->side == 1;
        const bool fast = researchTree->isCompleted(44, p) && researchTree->isCompleted(23, p);
        // Side 1 asks about type 32 whatever its research. The other side needs both 44 and 23
        // completed for type 10; with only one of them it is still type 8.
        probe.scoutUnlocked[p] = researchTree->unitTypeUnlocked(robot ? 32 : fast ? 10 : 8, p) != 0;
    }
    return probe;
}

class ComputerGatherBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no battle is loaded from a
        // partial copy.
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

TEST_F(ComputerGatherBattle, BothDuelSidesClaimSitesKeepGatherersWorkingAndScout) {
    const GatherProbe run = playGatherDuel(dir_.path(), 2, 3000);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(run.gatherState[p], 11) << p;
        // 9 while the map is being explored, 10 once a scout has seen all of it.
        EXPECT_TRUE(run.reconState[p] == 9 || run.reconState[p] == 10) << p << ": " << run.reconState[p];
        EXPECT_GE(run.works[p], 1) << p;
        EXPECT_GE(run.siteBuildings[p], 1) << "a site building stands for player " << p;
        EXPECT_GE(run.gathering[p], 2) << "gatherers of player " << p << " at work";
        // The unlock is read after the last turn, together with the scout state, so the two
        // players may take different branches.
        if (run.scoutUnlocked[p]) {
            EXPECT_NE(run.scoutState[p], 0) << "a scout is asked for or touring";
        } else {
            EXPECT_EQ(run.scoutState[p], 0) << "a scout of a locked type is never asked for";
        }
    }
}

TEST_F(ComputerGatherBattle, EveryOneOfEightComputersOnCrossroadsClaimsASite) {
    const std::vector<int32_t> works = crossroadsWorks(dir_.path(), 2000);
    // Fatal, since the loop below indexes eight entries.
    ASSERT_EQ(works.size(), 8u);
    for (int p = 0; p < 8; ++p) EXPECT_GE(works[p], 1) << "player " << p;
}

}  // namespace
