// The demo skirmish maps' own game (game type 0, the set-up's default): a
// table of battles, each with the winners it names, decided by play; every
// computer seat builds and sets out with soldiers it made, and a computer
// alone, or the set-up's first offer of computers, at the default difficulty
// hits an idle person within twenty game minutes; the melee's seats start with a base out of the armies' sight,
// room under the unit limit and money their armies' upkeep leaves; and the
// headless runner prints the result lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "ai/ia_attack_records.h"
#include "campaign_section_writer.h"
#include "computer_battle_support.h"
#include "demo_content.h"
#include "demo_copy.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "sim/battle_runner.h"
#include "sim_time_scale.h"
#include "test_support.h"
#include "world/combat/damage.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"
#include "world/rules/trigger_state.h"

namespace scenario_game {

constexpr int32_t kScenarioGame = 0;
// Well under any time a player would wait, and no rule of the maps' own game
// decides on the clock: a battle that reaches it was not decided by play.
constexpr int kDecideTurns = 30000;
constexpr int kLookEvery = 8;
// Twenty game minutes: a player who meets the computer with every default
// (difficulty 1) sees its first attack by then.
constexpr int kFirstHitTurns = 20 * 60 * kTurnsPerSecond;
constexpr int32_t kDefaultDifficulty = 1;

// A battle of the table. `byPlay` says the winners were measured on this
// branch: the battle ends by play with them and every computer seat builds
// and sets out with soldiers it made. Rows still false are not yet decided so
// (the computer player does not yet do all of it there): the test plays and
// prints them without asserting; flip a row once it holds, and never loosen
// the checks to make one pass.
struct Row {
    const char* map;
    uint32_t computers;  // computer seats; the other seated seats are idle persons
    uint32_t seated;
    int32_t difficulty;
    uint32_t winners;    // the seats that win (none when the battle stops with its last person out)
    bool byPlay;
    bool testRun;        // played in the test run; EVERY_MAP_ALL_DIFFICULTIES=1 plays every row
};

std::string rowName(const Row& r) {
    char name[96];
    std::snprintf(name, sizeof name, "%.*s_c%x_s%x_d%d", int(std::strcspn(r.map, ".")), r.map, r.computers, r.seated,
                  r.difficulty);
    return name;
}

// gtest names a row by it in its lists and messages.
void PrintTo(const Row& r, std::ostream* os) { *os << rowName(r); }

// Every row of the table (defined with it, below the tests).
std::vector<Row> tableRows();
// A computer alone against idle persons at the set-up's default difficulty,
// or the set-up's first offer on a map of more seats (the person on seat 0,
// a computer on every other): what a player meets with every default, whose
// first attack is to come within twenty game minutes.
bool meetsWithEveryDefault(const Row& r);
// The set-up's first offer on a map of more than two seats: the person on
// seat 0 and a computer on every other seat. The person, idle, is to lose
// by play; the battle stops with the last person out.
bool isSetUpsOffer(const Row& r) { return r.computers == (r.seated & ~1u) && r.seated > 0x3; }

bool allDifficulties() { return std::getenv("EVERY_MAP_ALL_DIFFICULTIES") != nullptr; }
bool debugging() { return std::getenv("EVERY_MAP_DEBUG") != nullptr; }

// The soldier types of each side: every unit type it makes but its builders and gatherers.
bool isSoldierType(int type) {
    return (type >= 2 && type <= 11) || type == 49 || type == 50 || (type >= 26 && type <= 30) || (type >= 32 && type <= 35);
}

int soldiersMade(int32_t player) {
    int n = 0;
    for (int type = 0; type < kStatTypeRows; ++type)
        if (isSoldierType(type)) n += players->statistic(STAT_MAKE, type, player);
    return n;
}

int buildingsOf(int32_t player) {
    int n = 0;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tTypeInfo* type = typeInfo(objectPool[id].tipo);
        n += objectPool[id].player == player && type && type->kind == TYPEKIND_BUILDING && objectPool[id].state != ST_INCOMPLETE;
    }
    return n;
}

struct Outcome {
    std::vector<BattleRunner::tDecided> results;
    uint32_t built = 0;     // bit p: computer p held more buildings than it was given
    uint32_t setOut = 0;    // bit p: computer p set out on an attack after it made a soldier
    int32_t turns = 0;      // played
    int32_t firstHit = -1;  // the turn a computer's unit or building first hit an idle person's
    int32_t firstBaseHit = -1;  // ... and first hit an idle person's building
};

// Watches the hits of the battle being played: the first one a computer
// seat's object lands on an idle person's.
struct HitWatch {
    uint32_t computers = 0, idle = 0;
    const BattleRunner* runner = nullptr;
    int32_t firstHit = -1, firstBaseHit = -1;
} hitWatch;

void noteHit(uint16_t target, uint16_t source) {
    HitWatch& w = hitWatch;
    if (w.firstBaseHit >= 0 || !source || !w.runner) return;
    const uint8_t by = objectPool[source].player, on = objectPool[target].player;
    if (by >= 8 || on >= 8 || !(w.computers >> by & 1) || !(w.idle >> on & 1)) return;
    if (w.firstHit < 0) w.firstHit = w.runner->turn();
    const tTypeInfo* type = typeInfo(objectPool[target].tipo);
    if (type && type->kind == TYPEKIND_BUILDING) w.firstBaseHit = w.runner->turn();
}

// Puts the watch on the damage code's observer for one battle.
class HitWatchScope {
public:
    HitWatchScope(const Row& r, const BattleRunner& runner) : kept_(damageHooks.struck) {
        hitWatch = HitWatch{r.computers, r.seated & ~r.computers, &runner, -1, -1};
        damageHooks.struck = noteHit;
    }
    ~HitWatchScope() {
        damageHooks.struck = kept_;
        hitWatch.runner = nullptr;
    }
    HitWatchScope(const HitWatchScope&) = delete;
    HitWatchScope& operator=(const HitWatchScope&) = delete;

private:
    decltype(damageHooks.struck) kept_;
};

Outcome play(const std::string& folder, const Row& r, int turns) {
    Outcome out;
    tRunnerSlots slots = computerSlots(r.computers, r.difficulty);
    slots.seated = r.seated;
    BattleRunner runner;
    const HitWatchScope watch(r, runner);
    std::string error;
    EXPECT_TRUE(runner.load(folder, r.map, kScenarioGame, error, slots)) << error;
    runner.advanceTurn();
    int given[8] = {}, soldiers[8] = {};
    for (int p = 0; p < 8; ++p)
        if (r.computers & (1u << p)) given[p] = buildingsOf(p), soldiers[p] = soldiersMade(p);
    for (int t = 2; t <= turns && !runner.finished(); ++t) {
        runner.advanceTurn();
        if (t % kLookEvery || !ia) continue;
        for (int p = 0; p < 8; ++p) {
            if (!(r.computers & (1u << p)) || !players->state(p) || players->state(p)->battleStatus != PLSTATUS_PLAYING)
                continue;
            if (buildingsOf(p) > given[p]) out.built |= 1u << p;
            int32_t state = 0;
            std::memcpy(&state, &ia->dataIA[p].attack.state, sizeof state);
            if (state == ATK_RUN && soldiersMade(p) > soldiers[p]) out.setOut |= 1u << p;
        }
    }
    out.results = runner.results();
    out.turns = runner.turn();
    out.firstHit = hitWatch.firstHit;
    out.firstBaseHit = hitWatch.firstBaseHit;
    return out;
}

class ScenarioGameBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

class ScenarioGameTable : public ScenarioGameBattle, public testing::WithParamInterface<Row> {};

// Without the map's rules the computers built no base (nothing of the basic
// base was researched), the sides were not enemies, and battles ended
// undecided; with a rule that decided on the clock they ended by a tally the
// player was never shown. A player who kept every default met a computer
// whose first attack came after an hour, or never.
TEST_P(ScenarioGameTable, TheBattleIsWonByPlayByTheSeatItNames) {
    const Row& r = GetParam();
    if (!r.testRun && !allDifficulties()) GTEST_SKIP() << "EVERY_MAP_ALL_DIFFICULTIES=1 plays it";
    const Outcome out = play(dir_.path(), r, turnsUnderSanitizers(kDecideTurns, 24));
    if (debugging() || !r.byPlay) {
        std::printf("ROW %s winner", rowName(r).c_str());
        for (const auto& d : out.results)
            if (d.won) std::printf(" %d", d.player);
        std::printf(" first turn %d turns %d built %x set out %x first hit %d on a building %d%s\n",
                    out.results.empty() ? 0 : out.results.front().turn, out.turns, out.built, out.setOut, out.firstHit,
                    out.firstBaseHit, r.byPlay ? "" : " (not yet decided by play)");
    }
    if (kSimSanitized) return;
    if (meetsWithEveryDefault(r)) {
        EXPECT_TRUE(out.firstHit >= 0 && out.firstHit <= kFirstHitTurns)
            << "the computer's first hit on an idle person comes within twenty game minutes; it came at turn "
            << out.firstHit;
    }
    if (!r.byPlay) return;
    ASSERT_FALSE(out.results.empty()) << "no result in " << kDecideTurns << " turns";
    EXPECT_LT(out.results.front().turn, kDecideTurns);
    for (int p = 0; p < 8; ++p) {
        if (!(r.seated & (1u << p))) continue;
        SCOPED_TRACE(testing::Message() << "seat " << p);
        const auto decided = [&](bool won) {
            return std::any_of(out.results.begin(), out.results.end(),
                               [&](const auto& d) { return d.player == p && bool(d.won) == won; });
        };
        EXPECT_EQ(decided(true), bool(r.winners >> p & 1));
        if (!(r.computers & (1u << p))) {
            EXPECT_TRUE(decided(false)) << "the idle person loses";
            continue;
        }
        EXPECT_TRUE(out.built & (1u << p)) << "the computer builds past its given buildings";
        // Against the set-up's one idle person the battle stops when it falls,
        // before a computer far from it need set out.
        if (!isSetUpsOffer(r)) {
            EXPECT_TRUE(out.setOut & (1u << p)) << "the computer sets out with soldiers it made";
        }
    }
    if (isSetUpsOffer(r)) {
        EXPECT_NE(out.setOut, 0u) << "a computer sets out with soldiers it made";
    }
}

INSTANTIATE_TEST_SUITE_P(DemoMaps, ScenarioGameTable, testing::ValuesIn(tableRows()),
                         [](const testing::TestParamInfo<Row>& info) { return rowName(info.param); });

// The table. On every map the computers of every seat together, and each
// seat's computer alone against idle persons on the others, at every
// difficulty (on the 4- and 8-seat maps that is seat by seat, and the
// set-up's first offer: an idle person on seat 0 against computers on every
// other seat). Every demo map with seats, with the battles the test run
// plays: the computers' battle at `bothAt`, one computer on seat `aloneSeat`
// at `aloneAt` against idle persons, and the set-up's first offer at the
// default difficulty.
struct MapSeats {
    const char* map;
    int seats;
    int32_t bothAt, aloneAt, aloneSeat;
};
const MapSeats kMaps[] = {
    {"Duel.MAP", 2, 1, 1, 1},      {"Crossroads.MAP", 8, 1, 1, 4}, {"Frontier.MAP", 2, 2, 0, 1},
    {"Works.MAP", 2, 1, 0, 0},     {"Abilities.MAP", 2, 0, 1, 1},  {"Effects.MAP", 2, 1, 1, 0},
    {"Skirmish.MAP", 2, 2, 1, 0},  {"Wilds.MAP", 2, 2, 0, 0},      {"Market.MAP", 4, 0, 1, 2},
    {"Melee.MAP", 8, 1, 2, 0},     {"Outpost.MAP", 2, 1, 1, 1},
};

// The battles decided by play, with their winner: the battle ends within
// 30,000 turns, only the winner wins, and every computer seat builds past its
// given buildings and sets out with soldiers it made (the set-up's first
// offers are listed below). A computer alone against idle persons is to win
// on every map, difficulty and seat: its rows name its seat and join this
// list once it does. Not yet here, measured: the skirmish's computers
// together at 2 and its humans alone at 0 and 2 (their armies are Troopers
// alone, which the attack's weapon values credit with air fire, and each
// falls to the idle robots' Drones); on the crossroads the single computer on seat 2 at 0, which beats
// the seventh idle person at turn 31,150, and its computers together at 0
// (four sides still stand) and 2 (seat 4 wins at turn 31,990); and the
// melee's computers together (their attacks go for outlying sites, never a
// main base).
struct Measured {
    const char* map;
    uint32_t computers;
    int32_t difficulty, winner;
};
const Measured kByPlay[] = {
    {"Duel.MAP", 0x1, 0, 0}, {"Duel.MAP", 0x1, 1, 0}, {"Duel.MAP", 0x1, 2, 0}, {"Duel.MAP", 0x2, 0, 1},
    {"Duel.MAP", 0x2, 1, 1}, {"Duel.MAP", 0x2, 2, 1}, {"Duel.MAP", 0x3, 0, 1}, {"Duel.MAP", 0x3, 1, 1},
    {"Duel.MAP", 0x3, 2, 1},
    {"Crossroads.MAP", 0x1, 0, 0}, {"Crossroads.MAP", 0x1, 1, 0}, {"Crossroads.MAP", 0x1, 2, 0}, {"Crossroads.MAP", 0x2, 0, 1},
    {"Crossroads.MAP", 0x2, 1, 1}, {"Crossroads.MAP", 0x2, 2, 1}, {"Crossroads.MAP", 0x4, 1, 2},
    {"Crossroads.MAP", 0x4, 2, 2}, {"Crossroads.MAP", 0x8, 0, 3}, {"Crossroads.MAP", 0x8, 1, 3},
    {"Crossroads.MAP", 0x8, 2, 3}, {"Crossroads.MAP", 0x10, 0, 4}, {"Crossroads.MAP", 0x10, 1, 4},
    {"Crossroads.MAP", 0x10, 2, 4}, {"Crossroads.MAP", 0x20, 0, 5}, {"Crossroads.MAP", 0x20, 1, 5},
    {"Crossroads.MAP", 0x20, 2, 5}, {"Crossroads.MAP", 0x40, 0, 6}, {"Crossroads.MAP", 0x40, 1, 6},
    {"Crossroads.MAP", 0x40, 2, 6}, {"Crossroads.MAP", 0x80, 0, 7}, {"Crossroads.MAP", 0x80, 1, 7},
    {"Crossroads.MAP", 0x80, 2, 7}, {"Crossroads.MAP", 0xff, 1, 1},
    {"Frontier.MAP", 0x1, 0, 0}, {"Frontier.MAP", 0x1, 1, 0},
    {"Frontier.MAP", 0x1, 2, 0}, {"Frontier.MAP", 0x2, 0, 1}, {"Frontier.MAP", 0x2, 1, 1},
    {"Frontier.MAP", 0x2, 2, 1}, {"Frontier.MAP", 0x3, 0, 0}, {"Frontier.MAP", 0x3, 1, 0},
    {"Frontier.MAP", 0x3, 2, 0}, {"Works.MAP", 0x1, 0, 0}, {"Works.MAP", 0x1, 1, 0}, {"Works.MAP", 0x1, 2, 0},
    {"Works.MAP", 0x2, 0, 1}, {"Works.MAP", 0x2, 1, 1}, {"Works.MAP", 0x2, 2, 1}, {"Works.MAP", 0x3, 0, 1},
    {"Works.MAP", 0x3, 1, 1}, {"Works.MAP", 0x3, 2, 1}, {"Abilities.MAP", 0x1, 0, 0}, {"Abilities.MAP", 0x1, 1, 0},
    {"Abilities.MAP", 0x1, 2, 0}, {"Abilities.MAP", 0x2, 0, 1}, {"Abilities.MAP", 0x2, 1, 1},
    {"Abilities.MAP", 0x2, 2, 1}, {"Abilities.MAP", 0x3, 0, 1}, {"Abilities.MAP", 0x3, 1, 1},
    {"Abilities.MAP", 0x3, 2, 0},
    {"Effects.MAP", 0x1, 0, 0}, {"Effects.MAP", 0x1, 1, 0}, {"Effects.MAP", 0x1, 2, 0}, {"Effects.MAP", 0x2, 0, 1},
    {"Effects.MAP", 0x2, 1, 1}, {"Effects.MAP", 0x2, 2, 1}, {"Effects.MAP", 0x3, 0, 1}, {"Effects.MAP", 0x3, 1, 1},
    {"Effects.MAP", 0x3, 2, 1}, {"Skirmish.MAP", 0x1, 1, 0}, {"Skirmish.MAP", 0x2, 0, 1}, {"Skirmish.MAP", 0x2, 1, 1},
    {"Skirmish.MAP", 0x2, 2, 1}, {"Skirmish.MAP", 0x3, 0, 1}, {"Skirmish.MAP", 0x3, 1, 1}, {"Wilds.MAP", 0x1, 0, 0},
    {"Wilds.MAP", 0x1, 1, 0}, {"Wilds.MAP", 0x1, 2, 0}, {"Wilds.MAP", 0x2, 0, 1}, {"Wilds.MAP", 0x2, 1, 1},
    {"Wilds.MAP", 0x2, 2, 1}, {"Wilds.MAP", 0x3, 0, 0}, {"Wilds.MAP", 0x3, 1, 0}, {"Wilds.MAP", 0x3, 2, 0},
    {"Market.MAP", 0x1, 0, 0}, {"Market.MAP", 0x1, 1, 0}, {"Market.MAP", 0x1, 2, 0}, {"Market.MAP", 0x2, 0, 1},
    {"Market.MAP", 0x2, 1, 1}, {"Market.MAP", 0x2, 2, 1}, {"Market.MAP", 0x4, 0, 2}, {"Market.MAP", 0x4, 1, 2},
    {"Market.MAP", 0x4, 2, 2}, {"Market.MAP", 0x8, 0, 3}, {"Market.MAP", 0x8, 1, 3}, {"Market.MAP", 0x8, 2, 3},
    {"Market.MAP", 0xf, 0, 1}, {"Market.MAP", 0xf, 1, 2}, {"Market.MAP", 0xf, 2, 1}, {"Melee.MAP", 0x1, 0, 0},
    {"Melee.MAP", 0x1, 1, 0}, {"Melee.MAP", 0x1, 2, 0}, {"Melee.MAP", 0x2, 0, 1}, {"Melee.MAP", 0x2, 1, 1},
    {"Melee.MAP", 0x2, 2, 1}, {"Melee.MAP", 0x4, 0, 2}, {"Melee.MAP", 0x4, 1, 2}, {"Melee.MAP", 0x4, 2, 2},
    {"Melee.MAP", 0x8, 0, 3}, {"Melee.MAP", 0x8, 1, 3}, {"Melee.MAP", 0x8, 2, 3}, {"Melee.MAP", 0x10, 0, 4},
    {"Melee.MAP", 0x10, 1, 4}, {"Melee.MAP", 0x10, 2, 4}, {"Melee.MAP", 0x20, 0, 5}, {"Melee.MAP", 0x20, 1, 5},
    {"Melee.MAP", 0x20, 2, 5}, {"Melee.MAP", 0x40, 0, 6}, {"Melee.MAP", 0x40, 1, 6}, {"Melee.MAP", 0x40, 2, 6},
    {"Melee.MAP", 0x80, 0, 7}, {"Melee.MAP", 0x80, 1, 7}, {"Melee.MAP", 0x80, 2, 7}, {"Outpost.MAP", 0x1, 0, 0},
    {"Outpost.MAP", 0x1, 1, 0}, {"Outpost.MAP", 0x1, 2, 0}, {"Outpost.MAP", 0x2, 0, 1}, {"Outpost.MAP", 0x2, 1, 1},
    {"Outpost.MAP", 0x2, 2, 1}, {"Outpost.MAP", 0x3, 0, 1}, {"Outpost.MAP", 0x3, 1, 1}, {"Outpost.MAP", 0x3, 2, 1},
};

// The set-up's first offer on a map of more seats, measured: the idle person
// on seat 0 loses to the computers on the others. The battle stops when it
// falls; a computer wins only if it was the last one standing beside it.
struct MeasuredOffer {
    const char* map;
    int32_t difficulty;
    uint32_t winners;
};
const MeasuredOffer kOffersByPlay[] = {
    {"Crossroads.MAP", 0, 0}, {"Crossroads.MAP", 1, 0}, {"Crossroads.MAP", 2, 0}, {"Market.MAP", 0, 0x4},
    {"Market.MAP", 1, 0},     {"Market.MAP", 2, 0},     {"Melee.MAP", 0, 0},      {"Melee.MAP", 1, 0},
    {"Melee.MAP", 2, 0},
};

bool meetsWithEveryDefault(const Row& r) {
    const bool alone = r.computers != 0 && (r.computers & (r.computers - 1)) == 0;
    return r.difficulty == kDefaultDifficulty && (alone || isSetUpsOffer(r));
}

void takeMeasured(Row& r) {
    const auto same = [&](const char* map, uint32_t computers, int32_t difficulty) {
        return std::strcmp(map, r.map) == 0 && computers == r.computers && difficulty == r.difficulty;
    };
    for (const Measured& d : kByPlay)
        if (same(d.map, d.computers, d.difficulty)) r.winners = 1u << d.winner, r.byPlay = true;
    for (const MeasuredOffer& d : kOffersByPlay)
        if (isSetUpsOffer(r) && same(d.map, r.computers, d.difficulty)) r.winners = d.winners, r.byPlay = true;
}

std::vector<Row> tableRows() {
    std::vector<Row> rows;
    const auto add = [&](const MapSeats& m, uint32_t computers, int32_t difficulty, bool testRun) {
        Row r{m.map, computers, (1u << m.seats) - 1, difficulty, 0, false, testRun};
        takeMeasured(r);
        rows.push_back(r);
    };
    for (const MapSeats& m : kMaps)
        for (int32_t d : {0, 1, 2}) {
            const uint32_t every = (1u << m.seats) - 1;
            add(m, every, d, d == m.bothAt);
            for (int32_t seat = 0; seat < m.seats; ++seat) add(m, 1u << seat, d, d == m.aloneAt && seat == m.aloneSeat);
            if (m.seats > 2) add(m, every & ~1u, d, d == kDefaultDifficulty);
        }
    return rows;
}

// Every one of the melee's eight seats starts its own game with a builder and
// a main building of its side, out of every army's sight (a base beside an
// army would call the army in at the first raid, and one that found no room
// would leave its side without a building), more than a new base's money,
// and the objectives the rules set.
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
    // The straight way from a base to each of the two nearest (its
    // neighbours on either side) passes out of every army's sight: along the
    // map's edge it ran by the army between them, which took every army an
    // enemy sent that way.
    constexpr int kSteps = 64;
    for (const tObject* m : mains) {
        std::vector<const tObject*> others(mains);
        others.erase(std::find(others.begin(), others.end(), m));
        const auto far = [&](const tObject* o) {
            const int dx = o->xCel - m->xCel, dy = o->yCel - m->yCel;
            return dx * dx + dy * dy;
        };
        std::sort(others.begin(), others.end(), [&](const tObject* a, const tObject* b) { return far(a) < far(b); });
        for (size_t n = 0; n < 2 && n < others.size(); ++n)
            for (int k = 0; k <= kSteps; ++k) {
                const int x = m->xCel + (others[n]->xCel - m->xCel) * k / kSteps;
                const int y = m->yCel + (others[n]->yCel - m->yCel) * k / kSteps;
                for (const tObject* u : armies)
                    ASSERT_GT(std::max(std::abs(x - u->xCel), std::abs(y - u->yCel)), kArmySight)
                        << "the way from player " << int(m->player) << "'s base to player " << int(others[n]->player)
                        << "'s passes a unit of player " << int(u->player) << " at " << x << "," << y;
            }
    }
}

// Every melee side can make units from the first turn and keeps most of its
// money while its army stands: armies of 256 units stood past both sides'
// unit limits and their upkeep took every credit within a few thousand
// turns, so no side made anything and no battle was decided.
TEST_F(ScenarioGameBattle, EveryMeleeArmyLeavesRoomToMakeUnitsAndMoneyToBuild) {
    constexpr int kIdleTurns = 3000;
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.load(dir_.path(), "Melee.MAP", kScenarioGame, error)) << error;
    runner.advanceTurn();
    ASSERT_EQ(players->count(), 8);
    int32_t credits[8] = {};
    for (int p = 0; p < 8; ++p) {
        SCOPED_TRACE(testing::Message() << "seat " << p);
        EXPECT_FALSE(atUnitLimit(p, players->info(p)->side & 1)) << "the army leaves room under the unit limit";
        credits[p] = economy->available(p);
    }
    // A side can make every type its army fields: with only its first
    // soldier type researched, a computer's armies of it fell one after
    // another to the others' tanks and rocket squads (crushers and drones).
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        const tTypeInfo* type = typeInfo(o.tipo);
        if (o.player >= 8 || !type || type->kind == TYPEKIND_BUILDING) continue;
        EXPECT_NE(researchTree->unitTypeUnlocked(o.tipo, o.player), 0)
            << "player " << int(o.player) << " fields type " << o.tipo << " and cannot make it";
    }
    // ... and its scout: without one, an easiest computer met only its
    // neighbours and never found the bases beyond them.
    constexpr uint16_t kScout[2] = {8, 32};
    for (int p = 0; p < 8; ++p)
        EXPECT_NE(researchTree->unitTypeUnlocked(kScout[players->info(p)->side & 1], p), 0)
            << "seat " << p << "'s scout";
    // A quarter under the sanitizers still shows the old armies' upkeep:
    // the humans' 256 units took about 11,000 credits in 750 turns.
    for (int t = 2; t <= turnsUnderSanitizers(kIdleTurns, 4); ++t) runner.advanceTurn();
    ASSERT_TRUE(runner.results().empty()) << "idle sides that keep their bases stay in the battle";
    for (int p = 0; p < 8; ++p)
        EXPECT_GT(economy->available(p), credits[p] / 4 * 3) << "seat " << p << ": the upkeep left most of the money";
}

// The runner's own road: the default game type of the duel with a computer
// on seat 1 against an idle seat 0 prints who lost and who won, in that order.
TEST_F(ScenarioGameBattle, TheSimPrintsTheResultLinesOfTheScenarioGame) {
    const std::string command = std::string(VESKARN_SIM_BINARY) + " --computer 1 --seats 0,1 --difficulty 1 '" +
                                dir_.path() + "' Duel.MAP - 15000 0 2>&1";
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
