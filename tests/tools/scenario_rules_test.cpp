// The rules of the demo maps' own game (game type 0): every seat can win and
// lose by what it sees, no rule decides on a tally or a clock the player is
// not shown, the beacon map's race decides both seats, and on the abilities map
// the humans' units leave the robots' half when a computer plays the robots
// and the easiest computer may take a site to process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ai/ia.h"
#include "computer_battle_support.h"
#include "demo_abilities_battle.h"
#include "demo_copy.h"
#include "demo_maps.h"
#include "demo_triggers.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "battle/commands/battle_clock.h"
#include "sim/battle_runner.h"
#include "sim/order_stream.h"
#include "test_support.h"
#include "world/map/battle_map.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"
#include "world/rules/trigger_state.h"

namespace scenario_rules {

constexpr uint8_t kAtLeast = 0, kAtMost = 1;
constexpr uint8_t kObjectiveDone = 2, kObjectiveFailed = 3;

// The items of one loaded trigger, decoded.
struct LoadedTrigger {
    uint16_t players = 0;
    std::vector<tItemFields> conditions, actions;
};

std::vector<LoadedTrigger> loadedTriggers() {
    std::vector<LoadedTrigger> out;
    // Bounded by the pool: a damaged list would not loop for good.
    size_t guard = triggers->triggerPool.size();
    for (uint16_t t = triggers->firstTrigger; t != 0 && guard-- > 0; t = triggers->triggerPool[t].next) {
        const tTrigger& trigger = triggers->triggerPool[t];
        LoadedTrigger l;
        l.players = trigger.players;
        size_t items = triggers->itemPool.size();
        for (uint16_t i = trigger.firstCondition; i != 0 && items-- > 0; i = triggers->itemPool[i].next)
            l.conditions.push_back(triggers->fields(i));
        items = triggers->itemPool.size();
        for (uint16_t i = trigger.firstAction; i != 0 && items-- > 0; i = triggers->itemPool[i].next)
            l.actions.push_back(triggers->fields(i));
        out.push_back(l);
    }
    return out;
}

// Whether a trigger of mask `mask` runs for seat p, and an item's player A
// names that seat when it runs for it.
bool runsFor(uint16_t mask, int p) { return (mask & TRIGPL_ALL) || (mask & (1u << p)) || (p == 0 && (mask & 0x100)); }
bool names(uint16_t playersA, int p) { return playersA == TRIGPL_EVENT_PLAYER || (playersA & (1u << p)); }

bool has(const std::vector<tItemFields>& items, uint8_t code) {
    for (const tItemFields& f : items)
        if (f.code() == code) return true;
    return false;
}

bool decides(const LoadedTrigger& t) { return has(t.actions, TRIGACT_VICTORY_CODE) || has(t.actions, TRIGACT_DEFEAT_CODE); }

class ScenarioRules : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

// Each demo map with seats, in its own game, seated by persons: every seat
// has a rule that wins and one that loses; a rule that decides never
// compares kills or credits (tallies the player is not shown), the clock
// only gates a rule about what the seat still holds, and a countdown that
// decides is shown in the seat's status box. `baseRule`: a seat without a
// building loses once the first minutes are over.
TEST_F(ScenarioRules, EverySeatOfEveryDemoMapCanWinAndLoseByWhatItIsShown) {
    const struct {
        const char* map;
        bool baseRule;
    } maps[] = {{"Duel.MAP", true},     {"Crossroads.MAP", true}, {"Outpost.MAP", true},   {"Skirmish.MAP", true},
                {"Effects.MAP", true},  {"Melee.MAP", true},      {"Works.MAP", true},    {"Wilds.MAP", true},
                {"Market.MAP", true},   {"Abilities.MAP", true},  {"Frontier.MAP", true},
                {"Beacon.MAP", false}};
    ASSERT_EQ(std::size(maps), demoMaps().size()) << "a row for every demo map";
    for (const auto& m : maps) {
        SCOPED_TRACE(m.map);
        tRunnerSlots persons;
        persons.given = true;
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.load(dir_.path(), m.map, 0, error, persons)) << error;
        const std::vector<LoadedTrigger> rules = loadedTriggers();
        for (int p = 0; p < players->count(); ++p) {
            SCOPED_TRACE(testing::Message() << "seat " << p);
            bool wins = false, loses = false, losesWithoutBuilding = false;
            for (const LoadedTrigger& t : rules) {
                if (!runsFor(t.players, p) || !decides(t)) continue;
                for (const tItemFields& a : t.actions) {
                    wins = wins || (a.code() == TRIGACT_VICTORY_CODE && names(a.playersA, p));
                    loses = loses || (a.code() == TRIGACT_DEFEAT_CODE && names(a.playersA, p));
                }
                bool holdings = false;
                for (const tItemFields& c : t.conditions) {
                    EXPECT_NE(c.code(), TRIGCOND_MOST_KILLS);
                    EXPECT_NE(c.code(), TRIGCOND_FEWEST_KILLS);
                    EXPECT_NE(c.code(), TRIGCOND_MOST_CREDITS);
                    EXPECT_NE(c.code(), TRIGCOND_FEWEST_CREDITS);
                    // Nothing left, or a building kept (the winner's hold objective).
                    holdings = holdings || (c.code() == TRIGCOND_BRING && names(c.playersA, p) &&
                                            ((c.comparison == kAtMost && c.value == 0) ||
                                             (c.comparison == kAtLeast && c.selector == SEL_BUILDING)));
                    losesWithoutBuilding = losesWithoutBuilding || (has(t.actions, TRIGACT_DEFEAT_CODE) &&
                                                                    c.code() == TRIGCOND_BRING && c.selector == SEL_BUILDING);
                    if (c.code() != TRIGCOND_TIMER_EXPIRED) continue;
                    bool shown = false;
                    for (const LoadedTrigger& s : rules)
                        for (const tItemFields& a : s.actions)
                            shown = shown || (runsFor(s.players, p) && a.code() == TRIGACT_STATUS_TIMER_CODE &&
                                              names(a.playersA, p) && a.value == c.value);
                    EXPECT_TRUE(shown) << "the countdown of timer " << c.value << " is in the status box";
                }
                if (has(t.conditions, TRIGCOND_ELAPSED)) {
                    EXPECT_TRUE(holdings) << "the clock decides only together with what the seat holds";
                }
            }
            EXPECT_TRUE(wins) << "a rule wins";
            EXPECT_TRUE(loses) << "a rule loses";
            EXPECT_EQ(losesWithoutBuilding, m.baseRule) << "the rule of a seat without a building";
        }
    }
}

struct Race {
    const char* name;
    const char* orders;  // "" none
    int32_t winner;      // -1: the clock runs out and both lose
};

// The outpost's race on the beacon map: both seats see the countdown and the
// objective; the first side at the beacon wins and the other loses; when the
// clock runs out first both lose, on time. Only a side that got there has its
// objective done.
TEST_F(ScenarioRules, TheBeaconRaceDecidesBothSeats) {
    const Race races[] = {{"the column walks to the beacon", "2 0 MOVE 23 5 0 all\n", 0},
                          {"the robots walk to the beacon", "2 1 MOVE 23 5 0 all\n", 1},
                          {"nobody goes", "", -1}};
    constexpr int kClockTurns = 2 * 60 * kTurnsPerSecond;
    for (const Race& race : races) {
        SCOPED_TRACE(race.name);
        std::vector<tScriptedOrder> orders;
        std::string error;
        ASSERT_TRUE(parseOrderStream(std::string("# <turn> <player> <order> <x> <y> <target> <units>\n") + race.orders,
                                     orders, error))
            << error;
        tRunnerSlots persons;
        persons.given = true;
        BattleRunner runner;
        ASSERT_TRUE(runner.load(dir_.path(), "Beacon.MAP", 0, error, persons)) << error;
        runner.setOrders(orders);
        for (int t = 1; t <= kClockTurns + 10 && runner.results().empty(); ++t) {
            runner.runTurn();
            if (t != kClockTurns / 2) continue;
            EXPECT_GT(triggers->cdTimer[0], 0) << "the countdown runs";
            for (int p = 0; p < 2; ++p) {
                const char* objective = players->state(p)->objectives[0].text;
                EXPECT_NE(std::strstr(objective, "beacon"), nullptr) << "seat " << p << ": " << objective;
                EXPECT_NE(std::strstr(objective, "2:00"), nullptr) << "seat " << p << " is told the time: " << objective;
            }
        }
        ASSERT_EQ(runner.results().size(), 2u) << "both seats are decided at once";
        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE(testing::Message() << "seat " << p);
            const tPlayerState& s = *players->state(p);
            EXPECT_EQ(s.battleStatus, p == race.winner ? PLSTATUS_WON : PLSTATUS_LOST);
            EXPECT_EQ(s.objectives[0].status, p == race.winner ? kObjectiveDone : kObjectiveFailed);
            if (race.winner < 0) {
                EXPECT_STREQ(s.resultText, kOutpostStormText);
                EXPECT_GE(runner.results().front().turn, kClockTurns) << "when the clock runs out";
                EXPECT_LE(runner.results().front().turn, kClockTurns + 5);
            } else if (p != race.winner) {
                EXPECT_STREQ(s.resultText, "The enemy reached the beacon first.");
            }
        }
    }
}

// The humans' units in the robots' half of the abilities map (ground units,
// not dying, east of this column).
int humansInTheRobotsHalf() {
    constexpr int kRobotsHalfFrom = 16;
    int n = 0;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        const tTypeInfo* type = typeInfo(o.tipo);
        n += o.player == 0 && type && type->kind == TYPEKIND_UNIT && o.state != ST_DYING && o.xCel >= kRobotsHalfFrom;
    }
    return n;
}

int buildingsOf(int32_t player) {
    int n = 0;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tTypeInfo* type = typeInfo(objectPool[id].tipo);
        n += objectPool[id].player == player && type && type->kind == TYPEKIND_BUILDING;
    }
    return n;
}

// With a computer on the robots' seat, the humans' units that stood about
// the robots' core walk home at the start, and the computer builds past its
// core; with persons on both seats (the order stream's battle) they stay
// where the stream needs them.
TEST_F(ScenarioRules, TheAbilitiesHumansLeaveTheRobotsHalfOnlyWhenAComputerPlaysTheRobots) {
    // The persons' units stand a while before the fights about them move them.
    constexpr int kStandTurns = 20, kStandReach = 2, kWalkTurns = 300, kBuildTurns = 1500;
    for (const bool computer : {true, false}) {
        SCOPED_TRACE(computer ? "a computer on the robots' seat" : "persons on both seats");
        tRunnerSlots slots = computerSlots(computer ? 0x2 : 0x0, 1);
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.load(dir_.path(), "Abilities.MAP", 0, error, slots)) << error;
        runner.advanceTurn();
        const int atStart = humansInTheRobotsHalf(), robotsBuildings = buildingsOf(1);
        ASSERT_GT(atStart, 0);
        if (!computer) {
            // The troopers the stream's nova and volley are thrown at.
            int cells[3][2];
            for (uint16_t id = ABIL_TARGET_A; id <= ABIL_TARGET_C; ++id)
                cells[id - ABIL_TARGET_A][0] = objectPool[id].xCel, cells[id - ABIL_TARGET_A][1] = objectPool[id].yCel;
            for (int t = 2; t <= kStandTurns; ++t) runner.advanceTurn();
            for (uint16_t id = ABIL_TARGET_A; id <= ABIL_TARGET_C; ++id) {
                EXPECT_LE(std::abs(objectPool[id].xCel - cells[id - ABIL_TARGET_A][0]), kStandReach) << "trooper " << id;
                EXPECT_LE(std::abs(objectPool[id].yCel - cells[id - ABIL_TARGET_A][1]), kStandReach) << "trooper " << id;
            }
            continue;
        }
        for (int t = 2; t <= kWalkTurns; ++t) runner.advanceTurn();
        EXPECT_EQ(humansInTheRobotsHalf(), 0) << "every one walked home";
        for (int t = kWalkTurns + 1; t <= kBuildTurns && buildingsOf(1) <= robotsBuildings; ++t) runner.advanceTurn();
        EXPECT_GT(buildingsOf(1), robotsBuildings) << "the robots' computer builds past its core";
    }
}

// The easiest computer holds sites worth at most a person's sites plus 100
// (a site to process counts its richness 1.5 times, one of the other kind
// once). Against a person who claims none that admitted only the poorer site
// by the robots' start, whose income never paid for their Assembly: they
// never set out with a soldier they made. Each side has a site to process
// within that cap, and the easiest robots' computer puts up its building on
// one of them.
TEST_F(ScenarioRules, TheAbilitiesEasiestRobotsBuildOnASiteToProcessWithinTheirCap) {
    constexpr int kClaimTurns = 1500, kLookEvery = 8, kRobotsHalfFrom = 24;
    constexpr int32_t kEasiestCap = 100, kProcessedKind = 0;
    constexpr uint16_t kFreeSite = 255;
    tRunnerSlots slots = computerSlots(0x2, 0);
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.load(dir_.path(), "Abilities.MAP", 0, error, slots)) << error;
    runner.advanceTurn();
    std::vector<std::pair<int, int>> robotsSites;
    int humansSites = 0;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        const int32_t kind = o.get<uint8_t>(OFS_SITE_KIND);
        if (o.tipo != kFreeSite || kind != kProcessedKind ||
            cIA::scaleByTable(o.get<uint8_t>(OFS_SITE_RICHNESS), kind) > kEasiestCap)
            continue;
        if (o.xCel >= kRobotsHalfFrom) robotsSites.emplace_back(o.xCel, o.yCel);
        else ++humansSites;
    }
    EXPECT_GT(humansSites, 0) << "the humans have a site to process within the cap";
    ASSERT_FALSE(robotsSites.empty()) << "the robots have a site to process within the cap";
    const auto robotsBuildOnOne = [&] {
        for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
            const tObject& o = objectPool[id];
            const tTypeInfo* type = typeInfo(o.tipo);
            if (o.player != 1 || !type || type->kind != TYPEKIND_BUILDING || o.state == ST_INCOMPLETE) continue;
            for (const auto& [x, y] : robotsSites)
                if (o.xCel == x && o.yCel == y) return true;
        }
        return false;
    };
    bool built = false;
    for (int t = 2; t <= kClaimTurns && !built; ++t) {
        runner.advanceTurn();
        built = t % kLookEvery == 0 && robotsBuildOnOne();
    }
    EXPECT_TRUE(built) << "the easiest robots' computer puts up a building on a site to process within "
                       << kClaimTurns << " turns";
}

// The humans' ground units standing in the wilds' robots' half (from the
// middle column on).
int humansOnFootInTheWildsRobotsHalf() {
    constexpr int kRobotsHalfFrom = 16;
    int n = 0;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        const tTypeInfo* type = typeInfo(o.tipo);
        n += o.player == 0 && type && type->kind == TYPEKIND_UNIT && type->ground && o.state != ST_DYING &&
             o.xCel >= kRobotsHalfFrom;
    }
    return n;
}

// On the wilds, with a computer on the robots' seat against a person, the
// humans' mesmerist and trooper walk home from the robots' half and no more
// critters come (every one the mesmerist met became a swarmer on guard, an
// army that grew by itself for a person who gives no order); the robots'
// computer then claims its own sites. With persons on both seats (the order
// stream's battle) or computers on both, the units stay and critters keep
// coming.
TEST_F(ScenarioRules, TheWildsHumansLeaveTheRobotsHalfAndCrittersStopOnlyForAComputerAgainstAPerson) {
    constexpr int kWalkTurns = 300, kClaimTurns = 6000, kMapCritters = 6;
    for (const uint32_t computers : {0x2u, 0x0u, 0x3u}) {
        SCOPED_TRACE(testing::Message() << "computer seats " << computers);
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.load(dir_.path(), "Wilds.MAP", 0, error, computerSlots(computers, 1))) << error;
        runner.advanceTurn();
        ASSERT_GT(humansOnFootInTheWildsRobotsHalf(), 0);
        for (int t = 2; t <= kWalkTurns; ++t) runner.advanceTurn();
        const bool walked = computers == 0x2;
        EXPECT_EQ(humansOnFootInTheWildsRobotsHalf() == 0, walked);
        EXPECT_EQ(battleMap->maxAbo, walked ? 0 : kMapCritters);
        if (!walked) continue;
        const tPlayerState* robots = players->state(1);
        const auto ownsASite = [&] {
            for (int i = 0; i < robots->numOreList && i < int(std::size(robots->oreList)); ++i)
                if (robots->oreList[i].owner == 1) return true;
            return false;
        };
        for (int t = kWalkTurns + 1; t <= kClaimTurns && !ownsASite(); ++t) runner.advanceTurn();
        EXPECT_TRUE(ownsASite()) << "the robots' computer claims a site";
    }
}

// Two seats of the duel with the battle clock set, the rules evaluated once
// as a step would: the map's own game (game type 0) and the built-in
// standard rules (game type 1).
class SetClockRules : public ScenarioRules {
protected:
    static constexpr int kOwnGame = 0, kStandard = 1;
    static constexpr int32_t kTotalWord = 6;  // the statistics' word of what a player holds
    bool load(int gameType, int32_t seconds) {
        tRunnerSlots persons;
        persons.given = true;
        std::string error;
        runner_ = std::make_unique<BattleRunner>();
        if (!runner_->load(dir_.path(), "Duel.MAP", gameType, error, persons)) {
            ADD_FAILURE() << error;
            return false;
        }
        for (int32_t s = 0; s < seconds * kStepsPerGameSecond; ++s) battleClock->advance();
        return battleClock->totalSeconds() == seconds;
    }
    static void holdNoBuilding(int32_t p) { players->state(p)->stats[SEL_BUILDING].words[kTotalWord] = 0; }
    std::unique_ptr<BattleRunner> runner_;
};

struct ClockRow {
    int32_t seconds;
    bool ownGameOver, standardOver;  // the first minutes without a building are over
};
constexpr ClockRow kClockRows[] = {
    {4 * 60 + 59, false, false}, {5 * 60, false, true}, {9 * 60 + 59, false, true}, {10 * 60, true, true}};

// A seat that lost its last building but keeps its units loses once the
// first ten minutes are over in the map's own game (as its briefing says),
// once the first five are over under the built-in rules; not a second before.
TEST_F(SetClockRules, ASeatWithoutABuildingLosesOnlyOnceItsGraceIsOver) {
    for (const int gameType : {kOwnGame, kStandard})
        for (const ClockRow& row : kClockRows) {
            SCOPED_TRACE(testing::Message() << "game type " << gameType << " at " << row.seconds / 60 << ":"
                                            << row.seconds % 60);
            ASSERT_TRUE(load(gameType, row.seconds));
            ASSERT_GT(players->statistic(STAT_TOTAL, SEL_ANY, 1), 0) << "the seat keeps its units";
            holdNoBuilding(1);
            triggers->evaluate();
            const bool over = gameType == kOwnGame ? row.ownGameOver : row.standardOver;
            EXPECT_EQ(players->battleStatus(1), over ? PLSTATUS_LOST : PLSTATUS_PLAYING);
            EXPECT_EQ(players->battleStatus(0), PLSTATUS_PLAYING) << "the other seat is decided at a later step";
        }
}

// In the map's own game a winner who holds a building has kept it once ten
// minutes have passed; a win before then leaves that objective open.
TEST_F(SetClockRules, TheOwnGamesWinnerHasKeptABuildingOnlyFromTenMinutes) {
    constexpr int32_t kWinObjective = 0, kHoldObjective = 1, kInProgress = 1;
    for (const ClockRow& row : kClockRows) {
        SCOPED_TRACE(testing::Message() << row.seconds / 60 << ":" << row.seconds % 60);
        ASSERT_TRUE(load(kOwnGame, row.seconds));
        triggers->evaluate();
        players->setBattleStatus(PLSTATUS_LOST, 1);
        triggers->evaluate();
        ASSERT_EQ(players->battleStatus(0), PLSTATUS_WON);
        char text[kObjectiveTextSize];
        EXPECT_EQ(players->objective(text, kWinObjective, 0), kObjectiveDone) << text;
        EXPECT_EQ(players->objective(text, kHoldObjective, 0), row.ownGameOver ? kObjectiveDone : kInProgress) << text;
    }
}

// Seats that are merely neutral to each other are not allies: nobody wins,
// in the map's own game or under the built-in rules; made allies both do.
TEST_F(SetClockRules, NeutralSeatsDoNotWinAsAllies) {
    for (const int gameType : {kOwnGame, kStandard})
        for (const uint8_t stance : {STATUS_NEUTRAL, STATUS_ALLY}) {
            SCOPED_TRACE(testing::Message() << "game type " << gameType << ", stance " << int(stance));
            ASSERT_TRUE(load(gameType, 60));
            players->setStance(stance, 1, 0);
            players->setStance(stance, 0, 1);
            triggers->evaluate();
            const int32_t expected = stance == STATUS_ALLY ? PLSTATUS_WON : PLSTATUS_PLAYING;
            EXPECT_EQ(players->battleStatus(0), expected);
            EXPECT_EQ(players->battleStatus(1), expected);
        }
}

}  // namespace scenario_rules
