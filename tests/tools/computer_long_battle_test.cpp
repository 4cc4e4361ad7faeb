// Computer players over a long battle: on the duel map at the easiest and the
// hardest difficulty, and eight of them on the crossroads, 12,000 turns. They
// claim sites and keep gatherers at work, switch their modules on and pay for
// research; a second run gives
// the same world and computer players on every turn, and both agree with the
// recorded checksums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "demo_copy.h"
#include "objects/object.h"
#include "sim/battle_runner.h"
#include "sim_time_scale.h"
#include "test_support.h"
#include "world/economy/research_tree.h"

namespace {

constexpr int kTurns = 12000;
constexpr int kEvery = 1000;

struct LongRun {
    std::vector<uint64_t> world, ai;     // every turn
    uint32_t switchedOn[8] = {};         // modules seen with a non-zero state
    int32_t researchedAtStart[8] = {};   // researches completed before the first turn
    int32_t researched[8] = {};          // and at the end
    int32_t mostGatherWorks[8] = {};
};

int32_t completedResearches(int32_t player) {
    int32_t n = 0;
    for (int32_t r = 1; r < kMaxResearch; ++r) n += researchTree->isCompleted(r, player);
    return n;
}

LongRun playLong(const std::string& folder, const char* map, uint32_t computers, int32_t difficulty, int turns) {
    LongRun run;
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = computers;
    slots.difficulty = difficulty;
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, map, 1, error, slots)) << error;
    for (int p = 0; p < 8; ++p)
        if (computers & (1u << p)) run.researchedAtStart[p] = completedResearches(p);
    for (int t = 0; t < turns; ++t) {
        run.world.push_back(runner.runTurn());
        run.ai.push_back(computerPlayerChecksum());
        if (!ia) continue;
        for (int p = 0; p < 8; ++p) {
            if (!(computers & (1u << p))) continue;
            const tDataIA& d = ia->dataIA[p];
            for (int k = 0; k < IA_MODULES; ++k)
                if (d.mod[k].st != 0) run.switchedOn[p] |= 1u << k;
            run.mostGatherWorks[p] = std::max<int32_t>(run.mostGatherWorks[p], d.gather.numWork);
        }
    }
    for (int p = 0; p < 8; ++p)
        if (computers & (1u << p)) run.researched[p] = completedResearches(p);
    return run;
}

// The recorded checksums every 1,000 turns, world and computer players.
void checkSeries(const std::string& name, const LongRun& run) {
    for (size_t t = kEvery; t <= run.world.size(); t += kEvery) {
        char turn[16];
        std::snprintf(turn, sizeof turn, "_t%05zu", t);
        testsupport::checkGolden(name + turn, run.world[t - 1]);
        testsupport::checkGolden(name + "_ai" + turn, run.ai[t - 1]);
        if (::testing::Test::HasFailure()) return;
    }
}

void expectSameEveryTurn(const LongRun& a, const LongRun& b) {
    ASSERT_EQ(a.world.size(), b.world.size());
    for (size_t t = 0; t < a.world.size(); ++t) {
        ASSERT_EQ(a.world[t], b.world[t]) << "world, turn " << t + 1;
        ASSERT_EQ(a.ai[t], b.ai[t]) << "computer players, turn " << t + 1;
    }
}

class ComputerLongBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
    // The sanitizer run plays the first part of each battle.
    const int turns_ = turnsUnderSanitizers(kTurns, 12);
};

// The modules every computer player runs once its gathering is under way.
constexpr uint32_t kUpkeepModules = (1u << IAMOD_RECON) | (1u << IAMOD_GATHER) | (1u << IAMOD_RES) |
                                    (1u << IAMOD_ENERGY) | (1u << IAMOD_MAINT) | (1u << IAMOD_GARBAGE) |
                                    (1u << IAMOD_DIPLO);

TEST_F(ComputerLongBattle, BothDuelSidesKeepTheirBasesForTwelveThousandTurnsAtBothEndsOfTheDifficulty) {
    for (int32_t difficulty : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "difficulty " << difficulty);
        const LongRun first = playLong(dir_.path(), "Duel.MAP", 0x3, difficulty, turns_);
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(first.switchedOn[p] & kUpkeepModules, kUpkeepModules) << "player " << p;
            EXPECT_GE(first.mostGatherWorks[p], 1) << "player " << p << " claims a site";
            // Their income pays for research (the sanitizer run is too short to see it).
            if (turns_ == kTurns) {
                EXPECT_GT(first.researched[p], first.researchedAtStart[p]) << "player " << p << " researches";
            }
        }
        const LongRun second = playLong(dir_.path(), "Duel.MAP", 0x3, difficulty, turns_);
        expectSameEveryTurn(first, second);
        checkSeries("computer_long_duel_d" + std::to_string(difficulty), first);
    }
}

TEST_F(ComputerLongBattle, EightComputersOnTheCrossroadsPlayTwelveThousandTurnsAlikeTwice) {
    const LongRun first = playLong(dir_.path(), "Crossroads.MAP", 0xFF, 2, turns_);
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(first.switchedOn[p] & kUpkeepModules, kUpkeepModules) << "player " << p;
        EXPECT_GE(first.mostGatherWorks[p], 1) << "player " << p << " claims a site";
    }
    // Eight bases share the map's income: most of them finish a research.
    int researching = 0;
    for (int p = 0; p < 8; ++p) researching += first.researched[p] > first.researchedAtStart[p];
    if (turns_ == kTurns) {
        EXPECT_GE(researching, 5);
    }
    const LongRun second = playLong(dir_.path(), "Crossroads.MAP", 0xFF, 2, turns_);
    expectSameEveryTurn(first, second);
    checkSeries("computer_long_crossroads", first);
}

}  // namespace

namespace {

// Two computer players of the hardest difficulty build, defend and attack
// until the duel is decided: one side loses and the other wins, alike on two
// runs.
std::vector<BattleRunner::tDecided> decideDuel(const std::string& folder) {
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = 0x3;
    slots.difficulty = 2;
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, "Duel.MAP", 1, error, slots)) << error;
    for (int t = 0; t < 30000 && !runner.finished(); ++t) runner.runTurn();
    return runner.results();
}

TEST_F(ComputerLongBattle, TwoComputersDecideTheDuelWithinThirtyThousandTurnsTheSameWayTwice) {
    const std::vector<BattleRunner::tDecided> first = decideDuel(dir_.path());
    ASSERT_EQ(first.size(), 2u) << "one side lost and the other won";
    EXPECT_NE(first[0].player, first[1].player);
    EXPECT_NE(first[0].won, first[1].won);
    EXPECT_LT(first[1].turn, 30000);
    const std::vector<BattleRunner::tDecided> second = decideDuel(dir_.path());
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].player, first[i].player);
        EXPECT_EQ(second[i].won, first[i].won);
        EXPECT_EQ(second[i].turn, first[i].turn);
    }
}

}  // namespace
