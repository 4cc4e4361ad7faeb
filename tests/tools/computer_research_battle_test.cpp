// The research and espionage modules of computer players in a whole battle:
// the duel map with both sides played by computers, the two modules switched
// on as the script module would once gathering runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ia.h"
#include "demo_copy.h"
#include "objects/object.h"
#include "sim/battle_runner.h"
#include "computer_battle_support.h"
#include "test_support.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

struct ResearchDuel {
    std::vector<uint64_t> world, ai;
    int32_t resState[2] = {}, intelState[2] = {};
    int32_t labStatus[2] = {}, centreStatus[2] = {};
    int32_t labGoal[2] = {};
    uint16_t labType[2] = {};
    int32_t labOwner[2] = {};
    bool goalOpen[2] = {};
    int32_t goalKind[2] = {};
    int32_t intelWish[2] = {};
    int32_t researchLevel[2] = {};
};

// The first request of module k of player p, or null.
const tIaStep* firstRequest(int32_t p, int32_t k) {
    const uint16_t r = ia->dataIA[p].mod[k].ptReq;
    return r != 0 ? &ia->reqList[r] : nullptr;
}

ResearchDuel playResearchDuel(const std::string& folder, int turns) {
    ResearchDuel run;
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = 0x3;
    slots.difficulty = 2;
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, "Duel.MAP", 1, error, slots)) << error;
    if (!ia) return run;
    for (int p = 0; p < 2; ++p)
        for (int k : {IAMOD_RES, IAMOD_INTEL})
            if (ia->dataIA[p].mod[k].st == 0) ia->dataIA[p].mod[k].st = 1;
    for (int t = 0; t < turns; ++t) {
        run.world.push_back(runner.runTurn());
        run.ai.push_back(computerPlayerChecksum());
    }
    for (int p = 0; p < 2; ++p) {
        run.resState[p] = ia->dataIA[p].mod[IAMOD_RES].st;
        run.intelState[p] = ia->dataIA[p].mod[IAMOD_INTEL].st;
        if (const tIaStep* r = firstRequest(p, IAMOD_RES)) {
            run.labStatus[p] = r->status;
            if (r->status == IAREQST_GRANTED) {
                const tObject& lab = objectPool[r->obj];
                run.labGoal[p] = lab.get<int32_t>(OFS_LAB_GOAL);
                run.labType[p] = lab.tipo;
                run.labOwner[p] = lab.player;
                run.goalOpen[p] = !researchTree->isCompleted(run.labGoal[p], p);
                const tResearchInfo* info = researchTree->record(run.labGoal[p]);
                run.goalKind[p] = info ? info->labKind : -1;
            }
        }
        if (const tIaStep* r = firstRequest(p, IAMOD_INTEL)) run.centreStatus[p] = r->status;
        run.researchLevel[p] = players->state(p)->res;
        run.intelWish[p] = ia->dataIA[p].mod[IAMOD_INTEL].pesqMod.pesq;
    }
    return run;
}

class ComputerResearch : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

TEST_F(ComputerResearch, BothSidesPutALabToWorkAndAskForACentreTheSameWayEveryRun) {
    const ResearchDuel first = playResearchDuel(dir_.path(), 3000);
    const uint16_t labTypes[2] = {19, 44};
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(first.resState[p], 3) << p;
        ASSERT_EQ(first.labStatus[p], IAREQST_GRANTED) << p;
        EXPECT_EQ(first.labType[p], labTypes[p]) << p;
        EXPECT_EQ(first.labOwner[p], p);
        // Sent to an open research of its own lab list.
        ASSERT_NE(first.labGoal[p], 0) << p;
        EXPECT_TRUE(first.goalOpen[p]) << p;
        EXPECT_EQ(first.goalKind[p], p) << p;
        // The centre's research is wished for (so the budget takes the
        // wished share, at least 10) while the centre waits for it.
        EXPECT_EQ(first.intelWish[p], p == 0 ? 3 : 83) << p;
        EXPECT_GE(first.researchLevel[p], 10) << p;
        EXPECT_LE(first.researchLevel[p], 100) << p;
        EXPECT_EQ(first.intelState[p], 4) << p;
        EXPECT_EQ(first.centreStatus[p], IAREQST_WAITING) << p;
    }
    const int again = repeatTurnsUnderSanitizers(3000);
    const ResearchDuel second = playResearchDuel(dir_.path(), again);
    expectRepeatAgrees(first.world, first.ai, second.world, second.ai, size_t(again));
}

}  // namespace
