// Computer players on every demo map with seats, at every difficulty: with a
// computer on every seat each side claims a site where the map has one,
// switches its research on and sets out on an attack within a bounded number
// of turns, and where the economy allows, completes a research; and two of
// them, alone on the map, decide the battle within 30,000 turns, alike twice.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace every_map {

// A computer player gets a tick every 16 steps: 8,000 turns are about 1,500
// of its ticks, time enough to claim a site, finish a research and attack.
// Under the sanitizers, which assert nothing here, a 48th of them still
// covers every seat's site claims (by turn 110).
constexpr int kFirstStepsTurns = 8000;
constexpr int kDecideTurns = 30000;

struct MapCase {
    const char* map;
    uint32_t seats;       // every seat of the map
    bool sites;           // the map holds resource sites near the starts
    int32_t researchers;  // sides that complete a research within the first steps' turns
    int32_t attackers;    // sides that set out on an attack within them
    int32_t decidedAt;    // the difficulty whose two-seat battle the test run decides
    int32_t decideTurns;  // the turns within which the two-seat battle is decided
};

// Every demo map with seats. Each holds resource sites near its starts (the
// frontier's beyond the 12 cells a base needs, so its sides start with
// builders and money), and a computer sets out only once it has claimed the
// sites it knows: every side claims one, researches and, on most maps,
// attacks in these turns. The crossroads corner sites hold trees that no
// builder can clear; a site search that took them for clearable held the
// corner seats' laboratory works at the same site for good. The skirmish
// map's player 1 at difficulty 1 is beaten before it sets out. The melee's
// bottom and top-left starts have their nearest site beside their armies, not
// behind them: a base built there had its silo against the map's edge, and
// within a few hundred turns its collectors stopped for good with full loads,
// blocked by each other between the silo and the edge; with no income, a
// computer that knows a free site never looks for targets, so two robot sides
// did not set out above the easiest difficulty, and the two-seat battle at
// the hardest hung on the human side's attacks alone.
// The test run decides each map's two-seat battle at one difficulty (each
// difficulty on several maps; the duel's hardest is in the long battles);
// EVERY_MAP_ALL_DIFFICULTIES=1 decides every map at all three but one: two
// hardest computers on the crossroads still fight at 60,000 turns, each taking
// and losing the empty corners' sites while both keep attacking. On the
// crossroads the easier computers used to outlast 30,000 turns: their armies
// never grew past the first batch, and an army sent at a flyer it could not
// hit stood under it for good.
const MapCase kMaps[] = {
    {"Duel.MAP", 0x3, true, 2, 2, 1, kDecideTurns},
    {"Crossroads.MAP", 0xFF, true, 8, 8, 0, kDecideTurns},
    {"Outpost.MAP", 0x3, true, 2, 2, 2, kDecideTurns},
    {"Frontier.MAP", 0x3, true, 2, 2, 2, kDecideTurns},
    {"Skirmish.MAP", 0x3, true, 2, 1, 0, kDecideTurns},
    {"Effects.MAP", 0x3, true, 2, 2, 1, kDecideTurns},
    {"Melee.MAP", 0xFF, true, 8, 8, 2, kDecideTurns},
    {"Works.MAP", 0x3, true, 2, 2, 0, kDecideTurns},
    {"Wilds.MAP", 0x3, true, 2, 2, 1, kDecideTurns},
    {"Market.MAP", 0xF, true, 4, 4, 2, kDecideTurns},
    {"Abilities.MAP", 0x3, true, 2, 2, 0, kDecideTurns},
};

// The first turn at which each computer player had claimed a site, switched
// its research on, completed a research and set out on an attack (0: never).
struct FirstSteps {
    int32_t claimed[8] = {}, researching[8] = {}, completed[8] = {}, attacked[8] = {};
};

struct Battle {
    FirstSteps first;
    std::vector<uint64_t> world, ai;
    std::vector<BattleRunner::tDecided> results;
};

int32_t completedResearches(int32_t player) {
    int32_t n = 0;
    for (int32_t r = 1; r < kMaxResearch; ++r) n += researchTree->isCompleted(r, player);
    return n;
}

void noteFirstSteps(FirstSteps& f, uint32_t computers, const int32_t (&atStart)[8], int t) {
    for (int p = 0; p < 8; ++p) {
        if (!(computers & (1u << p))) continue;
        const tDataIA& d = ia->dataIA[p];
        if (!f.claimed[p] && d.gather.numWork > 0) f.claimed[p] = t;
        if (!f.researching[p] && d.mod[IAMOD_RES].st != 0) f.researching[p] = t;
        if (!f.completed[p] && researchTree && completedResearches(p) > atStart[p]) f.completed[p] = t;
        int32_t state = 0;
        std::memcpy(&state, &d.attack.state, sizeof state);
        if (!f.attacked[p] && state == ATK_RUN) f.attacked[p] = t;
    }
}

// Plays until `stop` says so, the battle's end or `turns`.
template <class Stop>
Battle play(const std::string& folder, const char* map, uint32_t computers, int32_t difficulty, int turns, Stop stop) {
    Battle b;
    tRunnerSlots slots = computerSlots(computers, difficulty);
    slots.seated = computers;
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, map, 1, error, slots)) << error;
    int32_t atStart[8] = {};
    for (int p = 0; p < 8 && researchTree; ++p) atStart[p] = completedResearches(p);
    for (int t = 1; t <= turns && !runner.finished(); ++t) {
        b.world.push_back(runner.runTurn());
        b.ai.push_back(computerPlayerChecksum());
        if (ia) noteFirstSteps(b.first, computers, atStart, t);
        if (stop(b, runner)) break;
    }
    b.results = runner.results();
    return b;
}

// Sides whose first turn of a step is set.
int32_t sidesThat(const int32_t (&first)[8], uint32_t computers) {
    int32_t n = 0;
    for (int p = 0; p < 8; ++p) n += (computers & (1u << p)) && first[p] > 0;
    return n;
}

bool firstStepsDone(const FirstSteps& f, const MapCase& c) {
    for (int p = 0; p < 8; ++p)
        if ((c.seats & (1u << p)) && ((c.sites && !f.claimed[p]) || !f.researching[p])) return false;
    return sidesThat(f.completed, c.seats) >= c.researchers && sidesThat(f.attacked, c.seats) >= c.attackers;
}

bool debugging() { return std::getenv("EVERY_MAP_DEBUG") != nullptr; }

class ComputerEveryMapBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

// The frontier's computers used to stand still (the robots' first site batch
// failed next to an idle enemy builder and held the rest for good; the humans
// never found a site without the scout they could not make); on maps without
// sites a computer that waited for its gathering would never research nor
// attack.
TEST_F(ComputerEveryMapBattle, OnEveryMapEverySideClaimsASiteResearchesAndAttacksAtEveryDifficulty) {
    for (const MapCase& c : kMaps) {
        for (int32_t difficulty : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << c.map << " difficulty " << difficulty);
            const Battle b = play(dir_.path(), c.map, c.seats, difficulty, turnsUnderSanitizers(kFirstStepsTurns, 48),
                                  [&](const Battle& b, const BattleRunner&) { return firstStepsDone(b.first, c); });
            for (int p = 0; p < 8 && debugging(); ++p)
                if (c.seats & (1u << p))
                    std::printf("%s d%d p%d: claimed %d researching %d completed %d attacked %d\n", c.map, difficulty, p,
                                b.first.claimed[p], b.first.researching[p], b.first.completed[p], b.first.attacked[p]);
            if (kSimSanitized) continue;
            for (int p = 0; p < 8; ++p) {
                if (!(c.seats & (1u << p))) continue;
                if (c.sites) {
                    EXPECT_GT(b.first.claimed[p], 0) << "player " << p << " claims a site";
                } else {
                    EXPECT_EQ(b.first.claimed[p], 0) << "player " << p << ": no site to claim";
                }
                EXPECT_GT(b.first.researching[p], 0) << "player " << p << " switches research on";
            }
            EXPECT_GE(sidesThat(b.first.completed, c.seats), c.researchers) << "sides that complete a research";
            EXPECT_GE(sidesThat(b.first.attacked, c.seats), c.attackers) << "sides that attack";
        }
    }
}

// Two computers alone on each map fight to a result within 30,000 turns, the
// same way twice. The other seats of the larger maps stay empty, as rows left
// to nobody in the skirmish set-up.
TEST_F(ComputerEveryMapBattle, TwoComputersDecideEveryMapWithinItsTurnsTheSameWayTwice) {
    const auto untilResult = [](const Battle&, const BattleRunner& r) { return !r.results().empty(); };
    const bool all = std::getenv("EVERY_MAP_ALL_DIFFICULTIES") != nullptr;
    for (const MapCase& c : kMaps) {
        for (int32_t difficulty : {0, 1, 2}) {
            if (!all && difficulty != c.decidedAt) continue;
            SCOPED_TRACE(testing::Message() << c.map << " difficulty " << difficulty);
            const Battle first = play(dir_.path(), c.map, 0x3, difficulty, turnsUnderSanitizers(c.decideTurns, 24), untilResult);
            if (debugging())
                std::printf("%s d%d: %s turn %d\n", c.map, difficulty, first.results.empty() ? "undecided" : "decided",
                            first.results.empty() ? int(first.world.size()) : first.results.front().turn);
            const int again = repeatTurnsUnderSanitizers(int(first.world.size()));
            const Battle second = play(dir_.path(), c.map, 0x3, difficulty, again, untilResult);
            expectRepeatAgrees(first.world, first.ai, second.world, second.ai, size_t(again));
            if (kSimSanitized) continue;
            ASSERT_FALSE(first.results.empty()) << "no result in " << c.decideTurns << " turns";
            EXPECT_LT(first.results.front().turn, c.decideTurns);
            EXPECT_TRUE(first.first.attacked[0] || first.first.attacked[1]) << "the result comes from an attack";
            ASSERT_EQ(second.results.size(), first.results.size());
            EXPECT_EQ(second.results.front().player, first.results.front().player);
            EXPECT_EQ(second.results.front().turn, first.results.front().turn);
        }
    }
}

}  // namespace every_map
