// The demo skirmish under the built-in rule sets: one side wipes the other out
// in a scripted battle, the rules decide it, the runner prints the results and
// stops 25 turns after the win.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/string_table.h"
#include "battle/commands/command_messages.h"
#include "battle/commands/multi.h"
#include "demo_copy.h"
#include "demo_scenario_rules.h"
#include "frontend/game_setup_fill.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "sim/battle_runner.h"
#include "sim/machines.h"
#include "test_support.h"
#include "world/combat/damage.h"
#include "world/map/map_info_reader.h"
#include "world/player_table.h"
#include "world/rules/trigger_state.h"

namespace {

using testsupport::TempDir;

struct Skirmish {
    std::vector<BattleRunner::tDecided> results;
    std::vector<std::string> lines;
    // The loser's result text when he lost and at the end, the winner's, and
    // the string-table texts they should be.
    std::string defeatText, loserText, winnerText, noneLeftText, lostToWinText, victoryText;
    int32_t loserStatus = -1, winnerStatus = -1;
    uint64_t last = 0;
    int32_t turns = 0;
    std::vector<uint64_t> sums;
};

std::string resultTextOf(int32_t player) {
    const tPlayerState* s = players ? players->state(player) : nullptr;
    return s ? std::string(s->resultText, strnlen(s->resultText, sizeof s->resultText)) : std::string();
}

// The installation's table in place as the game reads it at start-up: a
// battle then runs as in a game process, and the tests read the texts the
// rules should have given from it.
class LoadedStrings {
public:
    explicit LoadedStrings(const std::string& folder) : saved_(strings) {
        ensureHeap();
        EXPECT_EQ(table_.load(folder + "/Veskarn.dat", "[STRING]"), 1);
        strings = &table_;
    }
    ~LoadedStrings() { strings = saved_; }
    LoadedStrings(const LoadedStrings&) = delete;
    LoadedStrings& operator=(const LoadedStrings&) = delete;

private:
    cStringTable table_;
    cStringTable* saved_;
};

std::string tableText(int32_t index) { return std::string((*strings)[index]); }

// `seats`: a whole game set-up to play (the seats of networked machines).
Skirmish playFrontier(const std::string& folder, int gameType, int32_t victoryText,
                      const tGameSetup* seats = nullptr) {
    const LoadedStrings texts(folder);
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Frontier.orders"), orders, error)) << error;
    BattleRunner runner;
    tBattleEnvironment env;
    env.installFolder = folder.c_str();
    EXPECT_TRUE(seats ? runner.load(*seats, env, error) : runner.load(folder, "Frontier.MAP", gameType, error))
        << error;
    runner.setOrders(orders);
    Skirmish s;
    for (int t = 0; t < 2000 && !runner.finished(); ++t) {
        s.last = runner.runTurn();
        s.sums.push_back(s.last);
        if (runner.results().size() == 1 && s.defeatText.empty()) s.defeatText = resultTextOf(1);
    }
    s.results = runner.results();
    for (const BattleRunner::tDecided& r : s.results) s.lines.push_back(resultLine(r));
    s.turns = runner.turn();
    s.loserText = resultTextOf(1);
    s.winnerText = resultTextOf(0);
    s.lostToWinText = tableText(446);
    s.noneLeftText = tableText(449);
    s.victoryText = tableText(victoryText);
    s.loserStatus = players->battleStatus(1);
    s.winnerStatus = players->battleStatus(0);
    return s;
}

TEST(SkirmishBattle, TheWipedOutSideLosesAndTheLastOneWinsAtTheNextEvaluationUnderEveryBuiltInSet) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    struct Case {
        int gameType;
        int32_t victoryText;
    };
    const Case cases[] = {{1, 473}, {2, 473}, {3, 448}};
    std::vector<std::string> firstLines;
    for (const Case& c : cases) {
        SCOPED_TRACE("game type " + std::to_string(c.gameType));
        const Skirmish s = playFrontier(dir.path(), c.gameType, c.victoryText);
        ASSERT_EQ(s.results.size(), 2u);
        const BattleRunner::tDecided lost = s.results[0], won = s.results[1];
        EXPECT_EQ(s.lines[0], "result player 1 lost turn " + std::to_string(lost.turn));
        EXPECT_EQ(s.lines[1], "result player 0 won turn " + std::to_string(won.turn));
        EXPECT_GT(won.turn, lost.turn) << "the winner is decided at a later evaluation than the loser";
        EXPECT_LE(won.turn - lost.turn, 3) << "evaluation comes twice in every five turns";
        EXPECT_LT(lost.turn, 1500) << "lost for having nothing left, before the five-minute rule";
        EXPECT_EQ(s.defeatText, s.noneLeftText);
        // The loser's text was "nothing left" until the win: a winner gives
        // every undecided player, out of the battle or not, the text of
        // losing to another's win.
        EXPECT_EQ(s.loserText, s.lostToWinText);
        EXPECT_EQ(s.winnerText, s.victoryText);
        EXPECT_EQ(s.loserStatus, PLSTATUS_LOST);
        EXPECT_EQ(s.winnerStatus, PLSTATUS_WON);
        EXPECT_EQ(s.turns, won.turn + 26) << "the runner stops once the 25 turns after the win have run";
        if (firstLines.empty()) firstLines = s.lines;
        EXPECT_EQ(s.lines, firstLines) << "the sets differ only in rules this battle does not reach";
        if (c.gameType == 1) testsupport::checkGolden("battle_frontier_type1", s.last);
    }
}

// Every building of `player` is destroyed; true once none is left.
bool razeBuildings(BattleRunner& runner, int32_t player) {
    constexpr int32_t kCauseEliminated = 3;
    objectLists->beginUnitWalk();
    std::vector<uint16_t> buildings;
    for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit()) {
        const tObject& o = objectPool[id];
        if (o.player == player && o.state != ST_DYING && o.info()->kind == TYPEKIND_BUILDING) buildings.push_back(id);
    }
    for (uint16_t id : buildings) destroyObject(id, 1 - player, kCauseEliminated);
    for (int t = 0; t < 20 && players->statistic(STAT_TOTAL, 54, player) > 0; ++t) runner.runTurn();
    return players->statistic(STAT_TOTAL, 54, player) == 0;
}

// The objectives a win marks done, in the map's own game and in every
// built-in set, must be ones the winner holds. Here player 1 leaves before
// the minutes in which a side without buildings loses, and player 0, whose
// buildings are gone and who brought no flag home, wins by the all-allied
// rule: no text beside "Done" may ask him to keep a building or a flag.
TEST(SkirmishBattle, AWinOverAnEnemyWhoLeftMarksDoneOnlyWhatTheWinnerHolds) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    for (int gameType = 0; gameType <= 4; ++gameType) {
        SCOPED_TRACE("game type " + std::to_string(gameType));
        BattleRunner runner;
        ASSERT_TRUE(runner.load(dir.path(), "Duel.MAP", gameType, error)) << error;
        for (int t = 0; t < 3; ++t) runner.runTurn();
        ASSERT_TRUE(razeBuildings(runner, 0));
        ASSERT_NE(multi, nullptr);
        const uint8_t done[3] = {CMD_PLAYER_DONE, 0, senderByteOf(1, 0)};
        multi->executeSystemCommand(done, 3, runner.turn(), 1);
        for (int t = 0; t < 10 && players->battleStatus(0) == PLSTATUS_PLAYING; ++t) runner.runTurn();
        ASSERT_EQ(players->battleStatus(0), PLSTATUS_WON);
        EXPECT_EQ(players->statistic(STAT_TOTAL, 54, 0), 0) << "no building at the win";
        char text[kObjectiveTextSize];
        ASSERT_EQ(players->objective(text, 0, 0), 2) << "the first objective is done";
        for (int32_t k = 0; k < kObjectives; ++k) {
            if (players->objective(text, k, 0) != 2) continue;
            const std::string shown = text;
            for (const char* held : {"Keep", "standing", "Defend", "bring", "home"})
                EXPECT_EQ(shown.find(held), std::string::npos) << "done: \"" << shown << "\" asks to hold what the winner lacks";
        }
    }
}

// The map's own game asks to keep a building standing once ten minutes have
// passed: a winner whose enemy left a turn before that has not yet done it,
// and one whose enemy left at ten minutes has.
TEST(SkirmishBattle, TheScenariosHoldObjectiveIsDoneOnlyForAWinAfterItsTenMinutes) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    constexpr int kTenMinutes = kScenarioGraceMinutes * 60 * kTurnsPerSecond;
    constexpr int32_t kHoldObjective = 1, kInProgress = 1, kDone = 2;
    const struct {
        int leaveAt;
        int32_t hold;
    } cases[] = {{kTenMinutes - 5, kInProgress}, {kTenMinutes + 1, kDone}};
    for (const auto& c : cases) {
        SCOPED_TRACE("the enemy leaves at turn " + std::to_string(c.leaveAt));
        BattleRunner runner;
        ASSERT_TRUE(runner.load(dir.path(), "Duel.MAP", 0, error)) << error;
        while (runner.turn() < c.leaveAt) runner.runTurn();
        const uint8_t done[3] = {CMD_PLAYER_DONE, 0, senderByteOf(1, 0)};
        multi->executeSystemCommand(done, 3, runner.turn(), 1);
        for (int t = 0; t < 3 && players->battleStatus(0) == PLSTATUS_PLAYING; ++t) runner.runTurn();
        ASSERT_EQ(players->battleStatus(0), PLSTATUS_WON);
        ASSERT_GT(players->statistic(STAT_TOTAL, 54, 0), 0) << "the winner holds its buildings";
        char text[kObjectiveTextSize];
        EXPECT_EQ(players->objective(text, 0, 0), kDone) << "the enemy is beaten";
        EXPECT_EQ(players->objective(text, kHoldObjective, 0), c.hold) << text;
    }
}

// What the player meets in the first turns of a battle the skirmish set-up
// started with one of the built-in rule sets.
struct RuleSetStart {
    int32_t credits = -1, units = -1, seats = -1;
    std::string objective;
    int32_t diplomacyLocked = -1;
};

// The menu's road: the map read for the list, the skirmish defaults, the game
// type chosen in the set-up's list, the rows filled into slots, the battle.
RuleSetStart startThroughTheSkirmishSetUp(const std::string& folder, int gameType) {
    testsupport::AllowEmptyHook titles("mapReader.titleFits");
    const LoadedStrings texts(folder);
    const std::string path = folder + "/Maps/Frontier.MAP";
    RuleSetStart seen;
    EXPECT_EQ(readMapInfo(path.c_str(), &appState.mapInfo, 0), 1);
    setupSkirmishDefaults(path.c_str(), 1, 4711);
    appState.gameSetup.gameType = uint8_t(gameType);
    tSkirmishRows rows;
    int32_t maxPlayers = 0;
    setSkirmishGameType(appState.mapInfo, gameType, rows, maxPlayers);
    fillSkirmishSlots(appState.mapInfo, rows, "Ana", "Computer", appState.gameSetup);
    seen.seats = appState.gameSetup.slotCount;
    BattleRunner runner;
    tBattleEnvironment env;
    env.installFolder = folder.c_str();
    std::string error;
    if (!runner.load(appState.gameSetup, env, error)) {
        ADD_FAILURE() << error;
        return seen;
    }
    for (int t = 0; t < 5; ++t) runner.runTurn();
    const int32_t local = players->localPlayer();
    seen.credits = players->info(local)->credits;
    seen.units = runner.objects();
    const tObjective& first = players->state(local)->objectives[0];
    seen.objective.assign(first.text, strnlen(first.text, sizeof first.text));
    seen.diplomacyLocked = players->state(local)->diplomacyLocked;
    return seen;
}

// The built-in sets start every player alike and differ in their rules: the
// set-up's list must name the rules, not a start it does not give.
TEST(SkirmishBattle, TheSetUpsGameTypesStartAlikeAndShowTheirOwnRules) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const RuleSetStart standard = startThroughTheSkirmishSetUp(dir.path(), 1);
    const RuleSetStart locked = startThroughTheSkirmishSetUp(dir.path(), 2);
    const RuleSetStart lastStanding = startThroughTheSkirmishSetUp(dir.path(), 3);
    const LoadedStrings texts(dir.path());
    for (const RuleSetStart* s : {&standard, &locked, &lastStanding}) {
        EXPECT_EQ(s->seats, 2) << "the local player and a computer opponent";
        EXPECT_EQ(s->credits, standard.credits);
        EXPECT_EQ(s->units, standard.units);
    }
    EXPECT_GT(standard.credits, 0);
    EXPECT_EQ(standard.objective, tableText(475)) << "the five-minute building rule";
    EXPECT_EQ(locked.objective, tableText(475));
    EXPECT_EQ(lastStanding.objective, tableText(450)) << "no building rule";
    EXPECT_EQ(standard.diplomacyLocked, 0);
    EXPECT_EQ(locked.diplomacyLocked, 1) << "the alliances stay as the game set them";
    EXPECT_EQ(lastStanding.diplomacyLocked, 0);
    // The names the set-up's game type list shows (menu texts 54 + type).
    cStringTable menu;
    ASSERT_EQ(menu.load(dir.path() + "/Veskarn.dat", "[STRING_MENU]"), 1);
    for (int type = 1; type <= 3; ++type) {
        const std::string shown = menu[54 + type];
        std::string name = shown;
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const char* promise : {"rich", "poor"})
            EXPECT_EQ(name.find(promise), std::string::npos) << "game type " << type << ": " << shown;
    }
}

// What a battle shows of its texts and the world hash after a few turns.
struct HeadlessStart {
    std::string objective, computerName;
    uint64_t sum = 0;
};

HeadlessStart startFrontierWithAComputer(const std::string& folder, int gameType) {
    HeadlessStart seen;
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = 1u << 1;
    BattleRunner runner;
    std::string error;
    if (!runner.load(folder, "Frontier.MAP", gameType, error, slots)) {
        ADD_FAILURE() << error;
        return seen;
    }
    for (int t = 0; t < 5; ++t) seen.sum = runner.runTurn();
    const tObjective& first = players->state(players->localPlayer())->objectives[0];
    seen.objective.assign(first.text, strnlen(first.text, sizeof first.text));
    const tPlayerInfo* computer = players->info(1);
    seen.computerName.assign(computer->name, strnlen(computer->name, sizeof computer->name));
    return seen;
}

// veskarn-sim's process has no texts of its own: its battles must still hold
// the rule sets' objectives and the computers' names the game's hold, or a
// battle saved headless shows an empty objective, and a headless machine and
// a game machine disagree on the world hash.
TEST(SkirmishBattle, AHeadlessBattleHoldsTheGamesTextsAndWorldUnderEveryBuiltInSet) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    cStringTable table;
    ensureHeap();
    ASSERT_EQ(table.load(dir.path() + "/Veskarn.dat", "[STRING]"), 1);
    struct Case {
        int gameType;
        int32_t objectiveText;
    };
    const Case cases[] = {{1, 475}, {2, 475}, {3, 450}};
    for (const Case& c : cases) {
        SCOPED_TRACE("game type " + std::to_string(c.gameType));
        cStringTable* const program = strings;
        strings = nullptr;
        const HeadlessStart headless = startFrontierWithAComputer(dir.path(), c.gameType);
        EXPECT_EQ(strings, nullptr) << "the runner gives the process back its own texts";
        strings = program;
        HeadlessStart game;
        {
            const LoadedStrings texts(dir.path());
            game = startFrontierWithAComputer(dir.path(), c.gameType);
        }
        EXPECT_EQ(headless.objective, table[c.objectiveText]);
        EXPECT_EQ(headless.computerName, std::string(table[360]) + " 1");
        EXPECT_EQ(headless.objective, game.objective);
        EXPECT_EQ(headless.computerName, game.computerName);
        EXPECT_EQ(headless.sum, game.sum) << "a headless machine and a game machine hash the same world";
    }
}

// Every machine has another local player: what the rules show one player
// only (objectives, status box, result box) and the production panels of his
// own factories leave the synchronised world the same on both.
TEST(SkirmishBattle, TwoMachinesPlayTheSkirmishToItsEndInStepWithTheSingleRun) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    tMachinesRun run;
    run.installFolder = dir.path();
    run.mapName = "Frontier.MAP";
    run.gameType = 1;
    run.machines = 2;
    tGameSetup seats;
    ASSERT_TRUE(singleMachineSetup(run, seats));
    const Skirmish single = playFrontier(dir.path(), 1, 473, &seats);
    run.turns = single.turns;
    ASSERT_TRUE(parseOrderStream(testsupport::readFile(dir.path() + "/Maps/Frontier.orders"), run.orders, error));
    std::vector<std::vector<uint64_t>> sums;
    {
        // The objective texts are synchronised state: the machines read the same table.
        const LoadedStrings texts(dir.path());
        ASSERT_TRUE(runMachines(run, sums, error)) << error;
    }
    int a = 0, b = 0;
    EXPECT_EQ(firstDifference(sums, a, b), 0) << "machines " << a << " and " << b;
    ASSERT_EQ(sums[0].size(), single.sums.size());
    for (size_t t = 0; t < single.sums.size(); ++t) ASSERT_EQ(sums[0][t], single.sums[t]) << "turn " << t + 1;
}

}  // namespace
