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
#include "sim_time_scale.h"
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

// The most mines one block of `player` holds.
int32_t largestField(int32_t player) {
    int32_t most = 0;
    for (const auto& column : players->state(player)->minesPerSector)
        for (uint8_t n : column) most = std::max<int32_t>(most, n);
    return most;
}

int32_t strikeState(int32_t player) {
    int32_t state = 0;
    std::memcpy(&state, &ia->dataIA[player].attack.mineState, sizeof state);
    return state;
}

// With the same paid-in income and the strike researches done, each side's
// mine works lay fields, and a field of more than five mines in a block that
// stands draws the other side's strike: it asks for its strike unit, sends it
// out fully charged, sees the ability used and brings the unit home. Where
// the fields come up and how long they stand is the battle's chance (a tower
// placed elsewhere moves them), so the battle is watched until both strikes
// came home or it is decided, and every field that stands longer than the
// strike's wait must have drawn the other side's strike.
TEST_F(DefenceBattle, MinefieldsLaidByOneSideDrawTheOtherSidesStrike) {
    // The strike looks for a field at most 900 turns after its last look;
    // its computer player runs on its own ticks.
    constexpr int kFieldStands = 1200;
    // Under the sanitizers the battle's first half: the release run sees the strikes come home.
    const int mostTurns = turnsUnderSanitizers(8000, 2);
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.load(dir_.path(), "Duel.MAP", 1, error, computerSlots(0x3, 2))) << error;
    ASSERT_TRUE(ia && researchTree && economy);
    for (int p = 0; p < 2; ++p)
        for (int r : {7, 87, 28, 107, 6, 21, 40, 86, 101, 117}) researchTree->completeResearch(r, p);
    int32_t mineWork[2] = {}, towerWork[2] = {}, mostMines[2] = {};
    int fieldTurns[2] = {};    // turns the enemy's current field has stood
    bool asked[2] = {};        // the strike asked for its unit while it stood
    bool home[2] = {};         // a strike came home
    int t = 0;
    for (; t < mostTurns && !(home[0] && home[1]); ++t) {
        if (t % kHistoryWindowTurns == 0)
            for (int p = 0; p < 2; ++p) economy->credit(p, 6000, CRED_INCOME);
        runner.runTurn();
        if (players->battleStatus(0) != PLSTATUS_PLAYING || players->battleStatus(1) != PLSTATUS_PLAYING) break;
        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE(testing::Message() << "side " << p << ", turn " << t);
            const int32_t strike = strikeState(p);
            home[p] |= strike == STRIKE_RETURNING;
            for (const tIaMineWork& w : ia->dataIA[p].def.mineWork) mineWork[p] = std::max<int32_t>(mineWork[p], w.state);
            for (const tIaTurretWork& w : ia->dataIA[p].def.turretWork)
                towerWork[p] = std::max<int32_t>(towerWork[p], w.state);
            mostMines[p] = std::max(mostMines[p], largestField(p));
            if (largestField(1 - p) <= 5) {
                fieldTurns[p] = 0;
                continue;
            }
            if (fieldTurns[p]++ == 0) asked[p] = false;
            asked[p] |= strike >= STRIKE_WAIT_UNIT;
            EXPECT_TRUE(asked[p] || fieldTurns[p] < kFieldStands)
                << "a field of " << largestField(1 - p) << " enemy mines stood " << fieldTurns[p]
                << " turns and the strike waits in state " << strike;
            if (!asked[p] && fieldTurns[p] >= kFieldStands) fieldTurns[p] = 0;  // said once a field
        }
    }
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(testing::Message() << "side " << p);
        EXPECT_EQ(towerWork[p], 2) << "a tower work asked for its tower";
        EXPECT_EQ(mineWork[p], 4) << "a mine work's worker laid its mine";
    }
    EXPECT_GT(std::max(mostMines[0], mostMines[1]), 5) << "a block holds a field";
    if (!kSimSanitized) {
        EXPECT_TRUE(home[0] || home[1]) << "a strike went out and came home (" << t << " turns)";
    }
}

}  // namespace
