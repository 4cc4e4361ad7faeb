// Computer players keeping their property in a whole battle: on the duel map
// both sides run their energy, maintenance and diplomacy modules, and on the
// hardest difficulty the energy module acts on the starting surplus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ia.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "demo_copy.h"
#include "sim/battle_runner.h"
#include "computer_battle_support.h"
#include "test_support.h"

namespace {

struct UpkeepRun {
    int32_t st[IA_PLAYERS][IA_MODULES] = {};
    // Turns on which a side had an energy request filed.
    int32_t energyTurns[2] = {};
    std::vector<uint64_t> world, ai;  // by turn
    // Live plants of each side (types 22 and 47) after loading and at the end.
    int32_t plantsAtStart[2] = {}, plants[2] = {};
};

void countPlants(int32_t (&plants)[2]) {
    for (int id = 1; id < kObjectPoolSize; ++id) {
        if (!isValidObjectId(id) || objectPool[id].player > 1) continue;
        const int32_t t = objectPool[id].tipo;
        if (t == 22 || t == 47) ++plants[objectPool[id].player];
    }
}

UpkeepRun playUpkeep(const std::string& folder, const char* map, uint32_t computers, int32_t difficulty, int turns) {
    UpkeepRun run;
    const tRunnerSlots slots = computerSlots(computers, difficulty);
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, map, 1, error, slots)) << error;
    countPlants(run.plantsAtStart);
    for (int t = 0; t < turns; ++t) {
        run.world.push_back(runner.runTurn());
        run.ai.push_back(computerPlayerChecksum());
        if (!ia) continue;
        for (int p = 0; p < 2; ++p) {
            run.energyTurns[p] += ia->dataIA[p].mod[IAMOD_ENERGY].ptReq != 0;
        }
    }
    countPlants(run.plants);
    if (ia)
        for (int p = 0; p < IA_PLAYERS; ++p)
            for (int k = 0; k < IA_MODULES; ++k) run.st[p][k] = ia->dataIA[p].mod[k].st;
    return run;
}

class ComputerUpkeepBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

TEST_F(ComputerUpkeepBattle, BothDuelSidesRunTheirUpkeepModulesAtEveryDifficultyAndRepeatExactly) {
    for (int32_t difficulty : {0, 2}) {
        const UpkeepRun first = playUpkeep(dir_.path(), "Duel.MAP", 0x3, difficulty, 2000);
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(first.st[p][IAMOD_ENERGY], 12) << p << " at " << difficulty;
            EXPECT_EQ(first.st[p][IAMOD_MAINT], 14) << p;
            EXPECT_EQ(first.st[p][IAMOD_DIPLO], 17) << p;
            // Difficulty 2 may take a surplus plant down (whether one is
            // surplus depends on what the other modules build by then), never
            // more than one; difficulty 0 never demolishes (it may build one
            // when short of power).
            if (difficulty == 2) {
                EXPECT_GT(first.energyTurns[p], 0) << p;
                EXPECT_GE(first.plants[p], first.plantsAtStart[p] - 1) << "at most one surplus plant goes";
            } else {
                EXPECT_GE(first.plants[p], first.plantsAtStart[p]) << p;
            }
        }
        SCOPED_TRACE(testing::Message() << "difficulty " << difficulty);
        const int again = repeatTurnsUnderSanitizers(2000);
        const UpkeepRun second = playUpkeep(dir_.path(), "Duel.MAP", 0x3, difficulty, again);
        expectRepeatAgrees(first.world, first.ai, second.world, second.ai, size_t(again));
    }
}

TEST_F(ComputerUpkeepBattle, EightComputerPlayersOnTheCrossroadsRepeatExactlyWithEveryUpkeepModuleRunning) {
    const UpkeepRun first = playUpkeep(dir_.path(), "Crossroads.MAP", 0xFF, 2, 1500);
    const int again = repeatTurnsUnderSanitizers(1500);
    const UpkeepRun second = playUpkeep(dir_.path(), "Crossroads.MAP", 0xFF, 2, again);
    expectRepeatAgrees(first.world, first.ai, second.world, second.ai, size_t(again));
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(first.st[p][IAMOD_ENERGY], 12) << p;
        EXPECT_EQ(first.st[p][IAMOD_MAINT], 14) << p;
        EXPECT_EQ(first.st[p][IAMOD_DIPLO], 17) << p;
    }
}

}  // namespace
