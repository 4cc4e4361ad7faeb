// Computer players on the skirmish maps a player picks in the menu, beyond the
// duel and the crossroads: on the frontier, at every difficulty, each side
// claims a site and puts its laboratory to work within a bounded number of
// turns, and two of them decide the battle, alike twice; on the skirmish map,
// which holds no resource site at all, they research and attack with what
// they have.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "ai/ia_attack_records.h"
#include "demo_copy.h"
#include "sim/battle_runner.h"
#include "sim_time_scale.h"
#include "computer_battle_support.h"
#include "test_support.h"
#include "world/player_table.h"

namespace every_map {

// A computer player gets a tick every 16 steps: 6,000 turns are about 1,100
// of its ticks, time enough to claim a site and finish a research.
constexpr int kFirstStepsTurns = 6000;
constexpr int kDecideTurns = 30000;

// The first turn at which each computer player had claimed a site, switched
// its research on, and set out on an attack (0: never).
struct FirstSteps {
    int32_t claimed[8] = {}, researched[8] = {}, attacked[8] = {};
};

struct Battle {
    FirstSteps first;
    std::vector<uint64_t> world, ai;
    std::vector<BattleRunner::tDecided> results;
};

// Plays until `stop` says so, the battle's end or `turns`.
template <class Stop>
Battle play(const std::string& folder, const char* map, uint32_t computers, int32_t difficulty, int turns, Stop stop) {
    Battle b;
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, map, 1, error, computerSlots(computers, difficulty))) << error;
    for (int t = 1; t <= turns && !runner.finished(); ++t) {
        b.world.push_back(runner.runTurn());
        b.ai.push_back(computerPlayerChecksum());
        if (!ia) continue;
        for (int p = 0; p < 8; ++p) {
            if (!(computers & (1u << p))) continue;
            const tDataIA& d = ia->dataIA[p];
            if (!b.first.claimed[p] && d.gather.numWork > 0) b.first.claimed[p] = t;
            if (!b.first.researched[p] && d.mod[IAMOD_RES].st != 0) b.first.researched[p] = t;
            int32_t state = 0;
            std::memcpy(&state, &d.attack.state, sizeof state);
            if (!b.first.attacked[p] && state == ATK_RUN) b.first.attacked[p] = t;
        }
        if (stop(b, runner)) break;
    }
    b.results = runner.results();
    return b;
}

bool firstStepsDone(const FirstSteps& f, uint32_t computers, bool claim) {
    for (int p = 0; p < 8; ++p)
        if ((computers & (1u << p)) && ((claim && !f.claimed[p]) || !f.researched[p])) return false;
    return true;
}

class ComputerEveryMapBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

// The frontier's computers used to stand still: the robots' first site batch
// failed next to an idle enemy builder and held the rest for good, and the
// humans never found a site without the scout they could not make.
TEST_F(ComputerEveryMapBattle, OnTheFrontierEverySideClaimsASiteAndResearchesAtEveryDifficulty) {
    for (int32_t difficulty : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "difficulty " << difficulty);
        const Battle b = play(dir_.path(), "Frontier.MAP", 0x3, difficulty, turnsUnderSanitizers(kFirstStepsTurns, 12),
                              [](const Battle& b, const BattleRunner&) { return firstStepsDone(b.first, 0x3, true); });
        if (kSimSanitized) continue;
        for (int p = 0; p < 2; ++p) {
            EXPECT_GT(b.first.claimed[p], 0) << "player " << p << " claims a site";
            EXPECT_GT(b.first.researched[p], 0) << "player " << p << " researches";
        }
    }
}

// Two computers fight the frontier to a result within 30,000 turns, the same
// way twice.
TEST_F(ComputerEveryMapBattle, TwoComputersDecideTheFrontierTheSameWayTwice) {
    const auto untilResult = [](const Battle&, const BattleRunner& r) { return !r.results().empty(); };
    const Battle first = play(dir_.path(), "Frontier.MAP", 0x3, 2, turnsUnderSanitizers(kDecideTurns, 12), untilResult);
    const int again = repeatTurnsUnderSanitizers(int(first.world.size()));
    const Battle second = play(dir_.path(), "Frontier.MAP", 0x3, 2, again, untilResult);
    expectRepeatAgrees(first.world, first.ai, second.world, second.ai, size_t(again));
    if (kSimSanitized) return;
    ASSERT_FALSE(first.results.empty()) << "no result in 30,000 turns";
    EXPECT_LT(first.results.front().turn, kDecideTurns);
    EXPECT_TRUE(first.first.attacked[0] || first.first.attacked[1]) << "the result comes from an attack";
    ASSERT_EQ(second.results.size(), first.results.size());
    EXPECT_EQ(second.results.front().player, first.results.front().player);
    EXPECT_EQ(second.results.front().turn, first.results.front().turn);
}

// The skirmish map holds no resource site: nobody can gather there, and a
// computer that waited for its gathering would never research nor attack.
TEST_F(ComputerEveryMapBattle, OnAMapWithoutSitesTheComputersResearchAndAttackWithWhatTheyHave) {
    const Battle b = play(dir_.path(), "Skirmish.MAP", 0x3, 2, turnsUnderSanitizers(kFirstStepsTurns, 12),
                          [](const Battle& b, const BattleRunner&) {
                              return firstStepsDone(b.first, 0x3, false) && b.first.attacked[0] && b.first.attacked[1];
                          });
    if (kSimSanitized) return;
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(b.first.claimed[p], 0) << "player " << p << ": no site to claim";
        EXPECT_GT(b.first.researched[p], 0) << "player " << p << " researches";
        EXPECT_GT(b.first.attacked[p], 0) << "player " << p << " attacks";
    }
}

}  // namespace every_map
