// Computer players over a long battle: on the duel map at the easiest and the
// hardest difficulty, and eight of them on the crossroads, 12,000 turns. They
// claim sites and keep gatherers at work, switch their modules on, pay for
// research, build plants, send a scout out, repair damaged buildings and
// dispose of idle property; a second run gives the same world and computer
// players on every turn, and both agree with the recorded checksums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "demo_copy.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"
#include "sim_time_scale.h"
#include "computer_battle_support.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/player_table.h"
#include "world/map/max_hit_points.h"

namespace {

constexpr int kTurns = 12000;
constexpr int kEvery = 1000;

struct LongRun {
    std::vector<uint64_t> world, ai;     // every turn
    uint32_t switchedOn[8] = {};         // modules seen with a non-zero state
    int32_t researchedAtStart[8] = {};   // researches completed before the first turn
    int32_t researched[8] = {};          // and at the end
    int32_t mostGatherWorks[8] = {};
    int32_t bestIncome[8] = {};          // the highest averaged income seen
    int32_t plantsAtStart[8] = {}, mostPlants[8] = {};
    int32_t scoutReach[8] = {};          // farthest a scout got from where it set out, in cells
    int32_t repaired[8] = {};            // buildings asked for repair and seen whole again
    int32_t disposed[8] = {};            // units sent to the market or recycler, then gone
    int32_t demolished[8] = {};          // buildings asked to be demolished, then gone
    int32_t side[8] = {};
};

int32_t completedResearches(int32_t player) {
    int32_t n = 0;
    for (int32_t r = 1; r < kMaxResearch; ++r) n += researchTree->isCompleted(r, player);
    return n;
}

bool alive(uint16_t id, int32_t player) {
    return isValidObjectId(id) && objectPool[id].player == player && objectPool[id].state != ST_DYING;
}

// Live power plants (types 22 and 47) of each player.
void countPlants(int32_t (&plants)[8]) {
    std::fill(std::begin(plants), std::end(plants), 0);
    for (int id = 1; id < kObjectPoolSize; ++id) {
        if (!isValidObjectId(id) || objectPool[id].player >= 8 || objectPool[id].state == ST_DYING) continue;
        const int32_t t = objectPool[id].tipo;
        if (t == 22 || t == 47) ++plants[objectPool[id].player];
    }
}

// What the player's maintenance and garbage works aim at, followed from turn
// to turn in the world: a building asked for repair that stands whole again
// was repaired; a unit whose disposal order went out and that is gone was sold
// or recycled; a building asked to be demolished that is gone was demolished.
struct Followed {
    std::set<uint16_t> repairs[8], disposals[8], demolitions[8];

    void note(const cIA& ai, int32_t p) {
        const tDataIA& d = ai.dataIA[p];
        const auto target = [&](uint16_t req) -> uint16_t {
            return req > 0 && req < IA_REQUESTS ? ai.reqList[req].transp[0] : 0;
        };
        // A work stays listed for a while after its building is whole: only a
        // damaged one is followed.
        for (int k = 0; k < d.maint.numWorkConstr && k < 4; ++k)
            if (const uint16_t b = target(d.maint.workConstr[k].nReq); b && objectPool[b].hp < maxHpOf(objectPool[b]))
                repairs[p].insert(b);
        // Works also outlive what they aimed at for a while: only what still
        // stands is followed, so nothing gone is counted twice.
        for (int k = 0; k < d.garbage.numWorkConstr && k < 3; ++k)
            if (const uint16_t b = target(d.garbage.workConstr[k].nReq); alive(b, p)) demolitions[p].insert(b);
        for (int k = 0; k < d.garbage.numWorkVeic && k < 6; ++k)
            if (d.garbage.workVeic[k].state == 2)
                if (const uint16_t u = target(d.garbage.workVeic[k].nReq); alive(u, p)) disposals[p].insert(u);
    }

    void settle(int32_t p, LongRun& run) {
        for (auto it = repairs[p].begin(); it != repairs[p].end();) {
            const tObject& o = objectPool[*it];
            if (alive(*it, p) && o.hp >= maxHpOf(o)) ++run.repaired[p];
            if (!alive(*it, p) || o.hp >= maxHpOf(o)) it = repairs[p].erase(it);
            else ++it;
        }
        for (auto* list : {&disposals[p], &demolitions[p]})
            for (auto it = list->begin(); it != list->end();) {
                if (alive(*it, p)) {
                    ++it;
                    continue;
                }
                ++(list == &disposals[p] ? run.disposed[p] : run.demolished[p]);
                it = list->erase(it);
            }
    }
};

LongRun playLong(const std::string& folder, const char* map, uint32_t computers, int32_t difficulty, int turns) {
    LongRun run;
    const tRunnerSlots slots = computerSlots(computers, difficulty);
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, map, 1, error, slots)) << error;
    for (int p = 0; p < 8; ++p)
        if (computers & (1u << p)) run.researchedAtStart[p] = completedResearches(p);
    countPlants(run.plantsAtStart);
    for (int p = 0; p < 8 && p < players->count(); ++p) run.side[p] = players->info(p)->side;
    std::copy(std::begin(run.plantsAtStart), std::end(run.plantsAtStart), run.mostPlants);
    Followed followed;
    uint16_t scout[8] = {};
    int32_t scoutFromX[8] = {}, scoutFromY[8] = {};
    int32_t plants[8] = {};
    for (int t = 0; t < turns; ++t) {
        run.world.push_back(runner.runTurn());
        run.ai.push_back(computerPlayerChecksum());
        if (!ia) continue;
        countPlants(plants);
        for (int p = 0; p < 8; ++p) {
            if (!(computers & (1u << p))) continue;
            const tDataIA& d = ia->dataIA[p];
            for (int k = 0; k < IA_MODULES; ++k)
                if (d.mod[k].st != 0) run.switchedOn[p] |= 1u << k;
            run.mostGatherWorks[p] = std::max<int32_t>(run.mostGatherWorks[p], d.gather.numWork);
            run.bestIncome[p] = std::max(run.bestIncome[p], economy->averageIncome(p));
            run.mostPlants[p] = std::max(run.mostPlants[p], plants[p]);
            const uint16_t s = d.recon.stScout == 2 ? d.recon.objScout : 0;
            if (s != 0 && alive(s, p)) {
                const tObject& o = objectPool[s];
                if (s != scout[p]) scout[p] = s, scoutFromX[p] = o.xCel, scoutFromY[p] = o.yCel;
                run.scoutReach[p] = std::max({run.scoutReach[p], std::abs(o.xCel - scoutFromX[p]), std::abs(o.yCel - scoutFromY[p])});
            }
            followed.settle(p, run);
            followed.note(*ia, p);
        }
    }
    for (int p = 0; p < 8; ++p)
        if (computers & (1u << p)) run.researched[p] = completedResearches(p);
    return run;
}

int32_t total(const int32_t (&perPlayer)[8]) {
    int32_t n = 0;
    for (int32_t v : perPlayer) n += v;
    return n;
}

// Players who had more plants at some turn than at the start.
int32_t playersWhoBuiltPlants(const LongRun& run) {
    int32_t n = 0;
    for (int p = 0; p < 8; ++p) n += run.mostPlants[p] > run.plantsAtStart[p];
    return n;
}

// Players whose count passed a bound.
int32_t playersAbove(const int32_t (&perPlayer)[8], int32_t bound) {
    int32_t n = 0;
    for (int32_t v : perPlayer) n += v > bound;
    return n;
}

// The recorded checksums every 1,000 turns, world and computer players.
void checkSeries(const std::string& name, const LongRun& run) { checkComputerSeries(name, run.world, run.ai, kEvery); }

void expectSameEveryTurn(const LongRun& a, const LongRun& b, int turnsAgain) {
    expectRepeatAgrees(a.world, a.ai, b.world, b.ai, size_t(turnsAgain));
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
    const int again_ = repeatTurnsUnderSanitizers(turns_);
};

// The modules every computer player runs once its gathering is under way.
constexpr uint32_t kUpkeepModules = (1u << IAMOD_RECON) | (1u << IAMOD_GATHER) | (1u << IAMOD_RES) |
                                    (1u << IAMOD_ENERGY) | (1u << IAMOD_MAINT) | (1u << IAMOD_GARBAGE) |
                                    (1u << IAMOD_DIPLO);

void printRun(const char* name, const LongRun& run, uint32_t computers) {
    if (!std::getenv("LONG_BATTLE_DEBUG")) return;
    for (int p = 0; p < 8; ++p)
        if (computers & (1u << p))
            std::printf("%s p%d: works %d income %d research %d->%d plants %d->%d scout %d repaired %d disposed %d demolished %d\n", name, p,
                        run.mostGatherWorks[p], run.bestIncome[p], run.researchedAtStart[p], run.researched[p], run.plantsAtStart[p],
                        run.mostPlants[p], run.scoutReach[p], run.repaired[p], run.disposed[p], run.demolished[p]);
}

TEST_F(ComputerLongBattle, DuelSidesGatherResearchScoutRepairAndDisposeOverTwelveThousandTurnsAtBothEndsOfTheDifficulty) {
    int32_t repaired = 0;
    for (int32_t difficulty : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "difficulty " << difficulty);
        const LongRun first = playLong(dir_.path(), "Duel.MAP", 0x3, difficulty, turns_);
        printRun(difficulty ? "duel d2" : "duel d0", first, 0x3);
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(first.switchedOn[p] & kUpkeepModules, kUpkeepModules) << "player " << p;
            EXPECT_GE(first.mostGatherWorks[p], 1) << "player " << p << " claims a site";
        }
        // The sanitizer run is too short to see the economy grow.
        if (turns_ == kTurns) {
            for (int p = 0; p < 2; ++p) {
                EXPECT_GT(first.bestIncome[p], 300) << "player " << p << "'s gatherers and site buildings earn";
                EXPECT_GT(first.researched[p], first.researchedAtStart[p]) << "player " << p << " researches";
            }
            // Both sides' scouts tour the map at the easiest difficulty: each
            // needs researches, and at the hardest the robots overrun the
            // humans' base (at about turn 4,100) before either side has them.
            if (difficulty == 0) {
                EXPECT_GE(first.scoutReach[0], 8);
                EXPECT_GE(first.scoutReach[1], 8);
            }
            EXPECT_GE(playersWhoBuiltPlants(first), 1) << "a base short of power builds a plant";
        }
        repaired += total(first.repaired);
        const LongRun second = playLong(dir_.path(), "Duel.MAP", 0x3, difficulty, again_);
        expectSameEveryTurn(first, second, again_);
        checkSeries("computer_long_duel_d" + std::to_string(difficulty), first);
    }
    if (turns_ == kTurns) {
        // Disposals: the duel's bases fall before they hold idle property;
        // the crossroads shows the human bases selling theirs (the robots'
        // recycling is the garbage module's own tests').
        EXPECT_GE(repaired, 1) << "a damaged building was repaired";
    }
}

// A computer battle saved and loaded every 50 turns plays the unbroken world,
// turn by turn.
TEST_F(ComputerLongBattle, ADuelSavedAndLoadedEveryFiftyTurnsPlaysTheUnbrokenWorld) {
    const int turns = turnsUnderSanitizers(6000, 12);
    const tRunnerSlots slots = computerSlots(0x3, 2);
    std::string error;
    std::vector<uint64_t> unbroken;
    {
        BattleRunner runner;
        ASSERT_TRUE(runner.load(dir_.path(), "Duel.MAP", 1, error, slots)) << error;
        for (int t = 0; t < turns; ++t) unbroken.push_back(runner.runTurn());
        ASSERT_NE(unbroken.back(), 0u) << "the battle still runs on its last turn";
    }
    BattleRunner runner;
    ASSERT_TRUE(runner.load(dir_.path(), "Duel.MAP", 1, error, slots)) << error;
    runner.setSaveEvery(50, dir_.path(), "Every");
    for (int t = 0; t < turns; ++t) ASSERT_EQ(runner.runTurn(), unbroken[size_t(t)]) << "turn " << t + 1;
    EXPECT_EQ(runner.saveFailures(), 0);
}

TEST_F(ComputerLongBattle, EightComputersOnTheCrossroadsPlayTwelveThousandTurnsAlikeTwice) {
    const LongRun first = playLong(dir_.path(), "Crossroads.MAP", 0xFF, 2, turns_);
    printRun("crossroads", first, 0xFF);
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(first.switchedOn[p] & kUpkeepModules, kUpkeepModules) << "player " << p;
        EXPECT_GE(first.mostGatherWorks[p], 1) << "player " << p << " claims a site";
    }
    if (turns_ == kTurns) {
        // Eight bases share the map's income: most of them earn and finish a
        // research, and two or more send a scout out.
        int researching = 0;
        for (int p = 0; p < 8; ++p) researching += first.researched[p] > first.researchedAtStart[p];
        EXPECT_GE(researching, 5);
        EXPECT_GE(playersAbove(first.bestIncome, 300), 5);
        EXPECT_GE(playersAbove(first.scoutReach, 7), 2);
        EXPECT_GE(playersWhoBuiltPlants(first), 2) << "bases short of power build plants";
        // Damaged buildings are repaired, and idle property goes (the human
        // bases sell theirs at their markets here; the duel's battle sees the
        // robots recycle).
        EXPECT_GE(total(first.repaired), 1) << "a damaged building was repaired";
        EXPECT_GE(total(first.disposed), 1) << "a base disposes of an idle unit";
    }
    const LongRun second = playLong(dir_.path(), "Crossroads.MAP", 0xFF, 2, again_);
    expectSameEveryTurn(first, second, again_);
    checkSeries("computer_long_crossroads", first);
}

}  // namespace

namespace {

// Two computer players of the hardest difficulty build, defend and attack
// until the duel is decided: one side loses and the other wins, alike on two
// runs.
struct DecidedDuel {
    std::vector<BattleRunner::tDecided> results;
    std::vector<uint64_t> world;  // by turn
};

DecidedDuel decideDuel(const std::string& folder, int turns = 30000) {
    DecidedDuel duel;
    const tRunnerSlots slots = computerSlots(0x3, 2);
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, "Duel.MAP", 1, error, slots)) << error;
    for (int t = 0; t < turns && !runner.finished(); ++t) duel.world.push_back(runner.runTurn());
    duel.results = runner.results();
    return duel;
}

TEST_F(ComputerLongBattle, TwoComputersDecideTheDuelWithinThirtyThousandTurnsTheSameWayTwice) {
    const DecidedDuel firstDuel = decideDuel(dir_.path());
    const std::vector<BattleRunner::tDecided>& first = firstDuel.results;
    ASSERT_EQ(first.size(), 2u) << "one side lost and the other won";
    EXPECT_NE(first[0].player, first[1].player);
    EXPECT_NE(first[0].won, first[1].won);
    EXPECT_LT(first[1].turn, 30000);
    // The repeat plays every turn to the result; under the sanitizers its
    // first quarter, turn for turn as the first run.
    const int again = repeatTurnsUnderSanitizers(int(firstDuel.world.size()));
    const DecidedDuel secondDuel = decideDuel(dir_.path(), again);
    ASSERT_EQ(secondDuel.world.size(), size_t(again));
    for (size_t t = 0; t < secondDuel.world.size(); ++t)
        ASSERT_EQ(secondDuel.world[t], firstDuel.world[t]) << "turn " << t + 1;
    if (kSimSanitized) return;
    const std::vector<BattleRunner::tDecided>& second = secondDuel.results;
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].player, first[i].player);
        EXPECT_EQ(second[i].won, first[i].won);
        EXPECT_EQ(second[i].turn, first[i].turn);
    }
}

}  // namespace
