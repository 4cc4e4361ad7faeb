// The demo skirmish maps' own game (game type 0, the set-up's default): two
// computers build, attack and are decided by the map's triggers within
// 30,000 turns; a computer against an idle human seat, on either seat, is
// decided too; and the headless runner prints the result lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "ai/ia_attack_records.h"
#include "campaign_section_writer.h"
#include "computer_battle_support.h"
#include "demo_content.h"
#include "demo_copy.h"
#include "demo_scenario_rules.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"
#include "sim_time_scale.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/player_table.h"
#include "world/rules/trigger_state.h"

namespace scenario_game {

constexpr int32_t kScenarioGame = 0;
constexpr int kDecideTurns = 30000;
constexpr int kTimeLimitTurns = kScenarioTimeLimitMinutes * 60 * kTurnsPerSecond;

struct MapCase {
    const char* map;
    int32_t twoAt;         // the difficulty of the two computers' battle in the test run
    int32_t idleAt[2];     // the difficulty of the battle against an idle seat in the test run, by the computer's seat
    uint8_t idleLoses[2];  // bit d: the computer on that seat beats the idle person at difficulty d
    uint8_t idleHolds[2];  // bit d: the idle person's own start beats the computer on that seat at difficulty d
    uint8_t idleDraws[2];  // bit d: neither destroys anything, and both lose when the time is up
};

constexpr uint8_t kAll = 0x7;
constexpr uint8_t at(int32_t d) { return uint8_t(1u << d); }

// The demo maps whose own game is a skirmish; EVERY_MAP_ALL_DIFFICULTIES=1 plays every difficulty and seat, and each
// row's test-run difficulty is a quick one. Where no side is beaten within 95 minutes (28,500 turns) the side that
// destroyed least loses then, and both when they destroyed alike:
// - two computers: the crossroads at difficulty 2 (both sides take and lose outlying bases; they used to fight until
//   near turn 31,200);
// - the humans' computer against idle robots at difficulty 0: on the crossroads and the duel its one site and its
//   upkeep leave it no factory until near turn 25,000 and 38,000; on the effects and the skirmish map its few
//   soldiers at a time fall to the idle robots' army (and the skirmish's tower); the idle side destroyed more;
// - the robots' computer against idle humans on the wilds map: it builds away from the idle humans' incubated
//   swarmers beside its core but gathers nothing, and at every difficulty they win on what they destroyed (on the
//   abilities map it builds and gathers away from the idle humans' units beside its core and wins).
const MapCase kMaps[] = {
    {"Duel.MAP", 0, {1, 1}, {at(1) | at(2), kAll}, {at(0), 0}, {0, 0}},
    {"Crossroads.MAP", 0, {1, 0}, {at(1) | at(2), kAll}, {at(0), 0}, {0, 0}},
    {"Frontier.MAP", 1, {1, 0}, {kAll, kAll}, {0, 0}, {0, 0}},
    {"Works.MAP", 1, {0, 2}, {kAll, kAll}, {0, 0}, {0, 0}},
    {"Abilities.MAP", 0, {0, 1}, {kAll, kAll}, {0, 0}, {0, 0}},
    {"Effects.MAP", 1, {1, 0}, {at(1) | at(2), kAll}, {at(0), 0}, {0, 0}},
    {"Skirmish.MAP", 0, {1, 0}, {at(1) | at(2), kAll}, {at(0), 0}, {0, 0}},
    {"Wilds.MAP", 0, {1, 0}, {kAll, 0}, {0, kAll}, {0, 0}},
    {"Market.MAP", 0, {0, 0}, {kAll, kAll}, {0, 0}, {0, 0}},
    // Its armies of 256 stand past the unit limit: the computers make no unit and fight with the armies they hold.
    {"Melee.MAP", 1, {2, 0}, {kAll, kAll}, {0, 0}, {0, 0}},
};

struct Outcome {
    std::vector<BattleRunner::tDecided> results;
    bool attacked = false;  // a computer's attack set out
    bool built = false;     // a computer founded a base
};

Outcome play(const std::string& folder, const char* map, uint32_t computers, int32_t difficulty, int turns) {
    Outcome out;
    tRunnerSlots slots = computerSlots(computers, difficulty);
    slots.seated = 0x3;
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, map, kScenarioGame, error, slots)) << error;
    for (int t = 1; t <= turns && runner.results().empty(); ++t) {
        runner.advanceTurn();
        if (!ia) continue;
        for (int p = 0; p < 2; ++p) {
            if (!(computers & (1u << p))) continue;
            int32_t state = 0;
            std::memcpy(&state, &ia->dataIA[p].attack.state, sizeof state);
            out.attacked = out.attacked || state == ATK_RUN;
            out.built = out.built || (players->state(p) && players->state(p)->numBases > 0);
        }
    }
    out.results = runner.results();
    return out;
}

bool allDifficulties() { return std::getenv("EVERY_MAP_ALL_DIFFICULTIES") != nullptr; }
bool debugging() { return std::getenv("EVERY_MAP_DEBUG") != nullptr; }

// The first result is a defeat of one of the two seats; a winner, when there
// is one, is the other seat.
void expectDecidedBetweenTheSeats(const Outcome& out) {
    ASSERT_FALSE(out.results.empty()) << "no result in " << kDecideTurns << " turns";
    EXPECT_LT(out.results.front().turn, kDecideTurns);
    EXPECT_EQ(out.results.front().won, 0) << "a defeat comes first";
    for (const BattleRunner::tDecided& r : out.results) {
        EXPECT_TRUE(r.player == 0 || r.player == 1) << "player " << r.player;
        if (r.won) {
            EXPECT_NE(r.player, out.results.front().player) << "the other seat wins";
        }
    }
}

class ScenarioGameBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

// Without the map's rules the computers built no base (nothing of the basic
// base was researched), the sides were not enemies, and 30,000 turns ended
// undecided.
TEST_F(ScenarioGameBattle, TwoComputersBuildAttackAndAreDecidedByTheMapsOwnRules) {
    for (const MapCase& c : kMaps) {
        for (int32_t difficulty : {0, 1, 2}) {
            if (!allDifficulties() && difficulty != c.twoAt) continue;
            SCOPED_TRACE(testing::Message() << c.map << " difficulty " << difficulty);
            const Outcome out = play(dir_.path(), c.map, 0x3, difficulty, turnsUnderSanitizers(kDecideTurns, 24));
            if (debugging())
                std::printf("%s d%d: %s turn %d\n", c.map, difficulty, out.results.empty() ? "undecided" : "decided",
                            out.results.empty() ? 0 : out.results.front().turn);
            if (kSimSanitized) continue;
            EXPECT_TRUE(out.built) << "a computer founds a base";
            EXPECT_TRUE(out.attacked) << "a computer sets out on an attack";
            expectDecidedBetweenTheSeats(out);
        }
    }
}

// An idle person on either seat loses: the computer destroys what it holds,
// or it holds no building once the grace time is over. Where the idle
// person's own start beats the computer, the computer's seat loses; where
// neither destroyed anything by the time limit, both lose.
TEST_F(ScenarioGameBattle, AComputerAgainstAnIdleHumanSeatOnEitherSeatIsDecided) {
    for (const MapCase& c : kMaps) {
        for (int32_t difficulty : {0, 1, 2}) {
            for (int32_t computer : {0, 1}) {
                if (!allDifficulties() && difficulty != c.idleAt[computer]) continue;
                const bool loses = c.idleLoses[computer] & at(difficulty), holds = c.idleHolds[computer] & at(difficulty),
                           draws = c.idleDraws[computer] & at(difficulty);
                SCOPED_TRACE(testing::Message() << c.map << " difficulty " << difficulty << " computer " << computer);
                ASSERT_EQ(int(loses) + int(holds) + int(draws), 1) << "the table gives every battle one result";
                const Outcome out =
                    play(dir_.path(), c.map, 1u << computer, difficulty, turnsUnderSanitizers(kDecideTurns, 24));
                if (debugging())
                    std::printf("%s d%d c%d: %s turn %d\n", c.map, difficulty, computer,
                                out.results.empty() ? "undecided" : "decided",
                                out.results.empty() ? 0 : out.results.front().turn);
                if (kSimSanitized) continue;
                expectDecidedBetweenTheSeats(out);
                const auto lost = [&](int32_t player) {
                    return std::any_of(out.results.begin(), out.results.end(),
                                       [&](const auto& r) { return r.player == player && !r.won; });
                };
                const int32_t idle = 1 - computer;
                EXPECT_EQ(lost(idle), loses || draws) << "the idle person's result";
                EXPECT_EQ(lost(computer), holds || draws) << "the computer's result";
                if (draws) {
                    EXPECT_GE(out.results.front().turn, kTimeLimitTurns) << "a draw only when the time is up";
                }
            }
        }
    }
}

// Every one of the melee's eight seats starts its own game with a builder and
// a main building of its side, out of every army's sight (a base beside an
// army would call the army in at the first raid, and one that found no room
// would leave its side without a building), the money that pays its army's
// upkeep a while, and the objectives the rules set.
TEST_F(ScenarioGameBattle, EveryMeleeSeatStartsWithABaseOutOfTheArmiesSight) {
    constexpr int kArmySight = 7;
    constexpr uint16_t kBuilder[2] = {0, 25}, kMainBuilding[2] = {12, 36};
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.load(dir_.path(), "Melee.MAP", kScenarioGame, error)) << error;
    runner.advanceTurn();
    ASSERT_EQ(players->count(), 8);
    std::vector<const tObject*> mains, armies;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        if (o.player >= 8) continue;
        const int side = players->info(o.player)->side & 1;
        if (o.tipo == kMainBuilding[side]) mains.push_back(&o);
        else if (o.tipo != kBuilder[side]) armies.push_back(&o);
    }
    for (int p = 0; p < 8; ++p) {
        SCOPED_TRACE(testing::Message() << "seat " << p);
        const int side = players->info(p)->side & 1;
        EXPECT_GT(players->statistic(STAT_TOTAL, kBuilder[side], p), 0) << "a builder";
        EXPECT_GT(economy->available(p), kStartCredits) << "more than a new base's money";
        EXPECT_EQ(players->state(p)->objectives[0].status, OBJECTIVE_OPEN);
        EXPECT_NE(players->state(p)->objectives[0].text[0], 0) << "the objective says what wins";
        EXPECT_EQ(std::count_if(mains.begin(), mains.end(), [&](const tObject* o) { return o->player == p; }), 1)
            << "one main building";
    }
    for (const tObject* m : mains)
        for (const tObject* u : armies)
            ASSERT_GT(std::max(std::abs(m->xCel - u->xCel), std::abs(m->yCel - u->yCel)), kArmySight)
                << "player " << int(m->player) << "'s main building by a unit of player " << int(u->player);
}

// The runner's own road: the default game type of the duel with a computer
// on seat 1 against an idle seat 0 prints who lost and who won, in that order.
TEST_F(ScenarioGameBattle, TheSimPrintsTheResultLinesOfTheScenarioGame) {
    const std::string command = std::string(VESKARN_SIM_BINARY) + " --computer 1 --seats 0,1 --difficulty 1 '" +
                                dir_.path() + "' Duel.MAP - 4500 0 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    ASSERT_EQ(pclose(p), 0) << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
    const size_t lost = text.find("result player 0 lost turn ");
    const size_t won = text.find("result player 1 won turn ");
    ASSERT_NE(lost, std::string::npos) << "the idle seat loses";
    ASSERT_NE(won, std::string::npos) << "the computer wins";
    EXPECT_LT(lost, won);
}

// Every mission of the demo campaign ends for a player who stays home: the
// races of the first track are lost to their clock, the night watch is won
// when dawn comes with the headquarters standing, and on the far shore the
// enemy's computer, now an enemy, destroys everything of the player's, who
// loses. Without rules of their own the later tracks' missions were a
// sandbox with no end, their sides neutral to each other.
TEST_F(ScenarioGameBattle, EveryCampaignMissionIsDecidedOnTheRoadItsPlayerTakes) {
    struct Mission {
        const char* map;
        uint32_t computers;  // computer seats; the player's seat 0 stays idle
        int32_t won;         // the player's result
        int turns;
    };
    const Mission missions[] = {{"CAMP01.MAP", 0, 0, 600}, {"CAMP02.MAP", 0, 0, 600}, {"CAMP03.MAP", 0x2, 0, kDecideTurns},
                                {"CAMP04.MAP", 0x2, 1, 1000}};
    const CampaignSectionParts campaigns = demoCampaigns();
    for (const Mission& m : missions) {
        SCOPED_TRACE(m.map);
        bool written = false;
        for (const PackedMapParts& map : campaigns.maps) {
            if (map.name != m.map) continue;
            testsupport::writeFile(dir_.file(std::string("Maps/") + m.map), std::string(map.bytes.begin(), map.bytes.end()));
            written = true;
        }
        ASSERT_TRUE(written);
        tRunnerSlots slots = computerSlots(m.computers, 1);
        slots.seated = 0x3;
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.load(dir_.path(), m.map, kScenarioGame, error, slots)) << error;
        const int turns = m.turns == kDecideTurns ? turnsUnderSanitizers(m.turns, 24) : m.turns;
        for (int t = 1; t <= turns && runner.results().empty(); ++t) runner.advanceTurn();
        if (kSimSanitized && m.turns == kDecideTurns) continue;
        ASSERT_FALSE(runner.results().empty()) << "no result in " << turns << " turns";
        EXPECT_EQ(runner.results().front().player, 0);
        EXPECT_EQ(runner.results().front().won, m.won);
    }
}

}  // namespace scenario_game
