// Two machines of one networked battle, two processes joined by pipes, each
// with its own player's input through the interface's panels: a stance, a
// tribute and a box answered on one machine take effect on both in the same
// turn, and every turn's checksums agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/panels/diplomacy_panel.h"
#include "battle/panels/message_boxes.h"
#include "demo_copy.h"
#include "sim/machines.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"

namespace {

using testsupport::TempDir;

constexpr int kStanceTurn = 20, kTributeTurn = 30, kBoxTurn = 40, kTurns = 90;
constexpr int kShuttleSwitch = 10;  // the outpost's question sets it

// Machine 2 plays player 1 and offers player 0 an alliance; machine 1 plays
// player 0, pays player 1 a tribute of 300 and answers its briefing's
// question (the only box it has) with its one choice.
void playersInput(int machine, int turn) {
    if (machine == 1 && turn == kStanceTurn && diplomacyPanel) diplomacyPanel->handleInput(DIPLO_ALLY);
    if (machine == 0 && turn == kTributeTurn && diplomacyPanel) {
        diplomacyPanel->handleInput(DIPLO_TRIBUTE_UP);
        diplomacyPanel->handleInput(DIPLO_TRIBUTE_UP);
        diplomacyPanel->handleInput(DIPLO_GIVE);
    }
    if (machine == 0 && turn == kBoxTurn && messageBoxes) {
        // A headless battle has no frames: the panel's frames run here.
        for (int frame = 0; frame < 4; ++frame) messageBoxes->update(frame, -1);
        messageBoxes->onButton(BOXBTN_CLOSE);
    }
}

// What both machines must agree on: both players' credits, player 1's
// stance toward player 0 and the question's switch.
struct tView {
    int64_t credits0, credits1;
    int stance, shuttle;
};
uint64_t pack(const tView& v) {
    return uint64_t(v.credits0 & 0xFFFFFF) | uint64_t(v.credits1 & 0xFFFFFF) << 24 | uint64_t(v.stance & 3) << 48 |
           uint64_t(v.shuttle & 1) << 50;
}
tView unpack(uint64_t r) {
    return {int64_t(r & 0xFFFFFF), int64_t(r >> 24 & 0xFFFFFF), int(r >> 48 & 3), int(r >> 50 & 1)};
}
uint64_t worldView(int) {
    tView v{};
    v.credits0 = economy ? economy->available(0) : 0;
    v.credits1 = economy ? economy->available(1) : 0;
    v.stance = players ? players->stance(0, 1) : 0;
    v.shuttle = triggers ? triggers->sw[kShuttleSwitch] : 0;
    return pack(v);
}

// Each map is played by two machines with the same input: the outpost's
// scenario starts without credits (the tribute is refused on the giver's
// machine and nothing is sent) and asks its question in a box; the skirmish
// starts with credits and asks nothing.
TEST(TwoMachines, AStanceATributeAndABoxAnswerFromOneMachineTakeEffectOnBothInTheSameTurn) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const struct {
        const char* map;
        int gameType;
        bool tribute, box;
    } cases[] = {{"Beacon.MAP", 0, false, true}, {"Skirmish.MAP", 1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        tMachinesRun run;
        run.installFolder = dir.path();
        run.mapName = c.map;
        run.gameType = c.gameType;
        run.machines = 2;
        run.turns = kTurns;
        run.input = playersInput;
        run.report = worldView;
        std::vector<std::vector<uint64_t>> reports;
        run.reports = &reports;
        std::vector<std::vector<uint64_t>> sums;
        ASSERT_TRUE(runMachines(run, sums, error)) << error;
        int a = 0, b = 0;
        EXPECT_EQ(firstDifference(sums, a, b), 0) << "machines " << a << " and " << b;
        ASSERT_EQ(reports.size(), 2u);
        ASSERT_EQ(reports[0].size(), size_t(kTurns));
        EXPECT_EQ(reports[0], reports[1]) << "every turn the same world on both";
        // Each change lands a few turns after its input, the same turn on both.
        int stanceAt = 0, tributeAt = 0, answerAt = 0;
        for (int t = 1; t < kTurns; ++t) {
            const tView before = unpack(reports[0][size_t(t - 1)]), now = unpack(reports[0][size_t(t)]);
            if (!stanceAt && now.stance == STATUS_ALLY && before.stance != STATUS_ALLY) stanceAt = t + 1;
            // 300 moves; both pay their few credits of upkeep that turn too.
            if (!tributeAt && now.credits1 - before.credits1 > 250 && before.credits0 - now.credits0 > 250)
                tributeAt = t + 1;
            if (!answerAt && now.shuttle != before.shuttle) answerAt = t + 1;
        }
        EXPECT_GT(stanceAt, kStanceTurn);
        EXPECT_LE(stanceAt, kStanceTurn + 6);
        if (c.tribute) {
            EXPECT_GT(tributeAt, kTributeTurn);
            EXPECT_LE(tributeAt, kTributeTurn + 6);
        } else {
            EXPECT_EQ(tributeAt, 0);
        }
        if (c.box) {
            EXPECT_GT(answerAt, kBoxTurn);
            EXPECT_LE(answerAt, kBoxTurn + 6);
            EXPECT_EQ(unpack(reports[1].back()).shuttle, 1) << "the answer set the switch on both machines";
        } else {
            EXPECT_EQ(answerAt, 0);
        }
    }
}

}  // namespace
