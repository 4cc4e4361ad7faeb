// The defence modules in a whole battle: the duel map with both sides played
// by computers whose tower and mine researches are done and whose income the
// test pays in (the demo's own economy stays below the defence's income
// thresholds), so that both sides build towers, lay mines and keep troops,
// and with the strike researches done strike the other side's minefields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "demo_copy.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"
#include "computer_battle_support.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

struct DefenceRun {
    std::vector<uint64_t> world, ai;
    int32_t defState[2] = {}, auxState[2] = {};
    int32_t towersAtStart[2] = {}, towers[2] = {};
    int32_t mines[2] = {};
    bool alarm[2] = {};      // a base was under attack at some turn
    bool troopsSent[2] = {}; // a troop work gathered units at some turn
};

void countTowers(int32_t (&towers)[2]) {
    for (int id = 0; id < kObjectPoolSize; ++id) {
        if (!isValidObjectId(id) || objectPool[id].player > 1) continue;
        const tObject& o = objectPool[id];
        if (o.tipo == (o.player == 0 ? 18 : 42)) ++towers[o.player];
    }
}

DefenceRun playDefence(const std::string& folder, int turns) {
    DefenceRun run;
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = 0x3;
    slots.difficulty = 2;
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, "Duel.MAP", 1, error, slots)) << error;
    if (!ia || !researchTree || !economy) return run;
    for (int p = 0; p < 2; ++p)
        for (int r : {7, 87, 28, 107}) researchTree->completeResearch(r, p);
    countTowers(run.towersAtStart);
    for (int t = 0; t < turns; ++t) {
        if (t % kHistoryWindowTurns == 0)
            for (int p = 0; p < 2; ++p) economy->credit(p, 6000, CRED_INCOME);
        run.world.push_back(runner.runTurn());
        run.ai.push_back(computerPlayerChecksum());
        for (int p = 0; p < 2; ++p) {
            run.alarm[p] |= ia->dataIA[p].def.underAttack != 0;
            for (const tIaTroopWork& w : ia->dataIA[p].def.troopWork) run.troopsSent[p] |= w.state >= 2;
        }
    }
    countTowers(run.towers);
    for (int p = 0; p < 2; ++p) {
        run.defState[p] = ia->dataIA[p].mod[IAMOD_DEF].st;
        run.auxState[p] = ia->dataIA[p].mod[IAMOD_DEF_AUX].st;
        run.mines[p] = players->state(p)->mines;
    }
    return run;
}

class DefenceBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

TEST_F(DefenceBattle, BothDuelSidesBuildTowersLayMinesAndSendTroopsTheSameWayTwice) {
    const DefenceRun first = playDefence(dir_.path(), 4000);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(first.defState[p], 13) << p;
        EXPECT_EQ(first.auxState[p], 13) << p;
        EXPECT_GT(first.towers[p], first.towersAtStart[p]) << "side " << p << " builds towers";
        EXPECT_GT(first.mines[p], 0) << "side " << p << " lays mines";
        EXPECT_LE(first.mines[p], 100);
        EXPECT_TRUE(first.alarm[p]) << p;
        EXPECT_TRUE(first.troopsSent[p]) << p;
    }
    const int again = repeatTurnsUnderSanitizers(4000);
    const DefenceRun second = playDefence(dir_.path(), again);
    expectRepeatAgrees(first.world, first.ai, second.world, second.ai, size_t(again));
    testsupport::checkGolden("battle_duel_defence_4000", first.world.back());
    testsupport::checkGolden("battle_duel_defence_4000_ai", first.ai.back());
}

// With the same paid-in income and the strike researches done, each side's
// mine works lay fields, and the other side's strike machine finds a block of
// more than five enemy mines, asks for its strike unit, sends it out fully
// charged, sees the ability used and brings the unit home.
TEST_F(DefenceBattle, MinefieldsLaidByOneSideDrawTheOtherSidesStrike) {
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.load(dir_.path(), "Duel.MAP", 1, error, computerSlots(0x3, 2))) << error;
    ASSERT_TRUE(ia && researchTree && economy);
    for (int p = 0; p < 2; ++p)
        for (int r : {7, 87, 28, 107, 6, 21, 40, 86, 101, 117}) researchTree->completeResearch(r, p);
    int32_t strike[2] = {}, mineWork[2] = {}, towerWork[2] = {}, mostMines[2] = {};
    for (int t = 0; t < 4000; ++t) {
        if (t % kHistoryWindowTurns == 0)
            for (int p = 0; p < 2; ++p) economy->credit(p, 6000, CRED_INCOME);
        runner.runTurn();
        for (int p = 0; p < 2; ++p) {
            int32_t state = 0;
            std::memcpy(&state, &ia->dataIA[p].attack.mineState, sizeof state);
            strike[p] = std::max(strike[p], state);
            for (const tIaMineWork& w : ia->dataIA[p].def.mineWork) mineWork[p] = std::max<int32_t>(mineWork[p], w.state);
            for (const tIaTurretWork& w : ia->dataIA[p].def.turretWork)
                towerWork[p] = std::max<int32_t>(towerWork[p], w.state);
            for (const auto& column : players->state(p)->minesPerSector)
                for (uint8_t n : column) mostMines[p] = std::max<int32_t>(mostMines[p], n);
        }
    }
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(testing::Message() << "side " << p);
        EXPECT_EQ(towerWork[p], 2) << "a tower work asked for its tower";
        EXPECT_EQ(mineWork[p], 4) << "a mine work's worker laid its mine";
        EXPECT_GT(mostMines[p], 5) << "a block holds a field";
        EXPECT_EQ(strike[p], STRIKE_RETURNING) << "the strike went out and came home";
    }
}

}  // namespace
