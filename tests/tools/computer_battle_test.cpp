// Computer players in a whole battle: the duel map with both sides played by
// computers, started through the headless runner's slots.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ai/ia.h"
#include "app/trigger_hooks.h"
#include "base/string_table.h"
#include "demo_copy.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "platform/files.h"
#include "save/save_header.h"
#include "sim/battle_runner.h"
#include "world/map/map_header.h"
#include "world/player_table.h"
#include "computer_battle_support.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

struct DuelRun {
    std::vector<uint64_t> world, ai;
    // The script module's requests of each player after the run.
    std::vector<tIaStep> requests[2];
    int32_t levels[2] = {};
    int32_t energyState[2] = {};
    // Live objects of type 0 (builders) and 37 (the robot factory) per side,
    // after loading and after the run.
    int32_t buildersAtStart[2] = {}, builders[2] = {};
    int32_t factoriesAtStart[2] = {}, factories[2] = {};
};

void countBuilt(int32_t (&builders)[2], int32_t (&factories)[2]) {
    for (int id = 0; id < kObjectPoolSize; ++id) {
        if (!isValidObjectId(id) || objectPool[id].player > 1) continue;
        const tObject& o = objectPool[id];
        if (o.tipo == 0) ++builders[o.player];
        if (o.tipo == 37) ++factories[o.player];
    }
}

// Duel.MAP, game type 1 (player 0 the human side, player 1 the robot side),
// both played by computers at `difficulty`.
DuelRun playDuel(const std::string& folder, int32_t difficulty, int turns) {
    DuelRun run;
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = 0x3;
    slots.difficulty = difficulty;
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, "Duel.MAP", 1, error, slots)) << error;
    countBuilt(run.buildersAtStart, run.factoriesAtStart);
    for (int t = 0; t < turns; ++t) {
        run.world.push_back(runner.runTurn());
        run.ai.push_back(computerPlayerChecksum());
    }
    countBuilt(run.builders, run.factories);
    if (!ia) return run;
    for (int p = 0; p < 2; ++p) {
        run.levels[p] = ia->dataIA[p].agLev;
        run.energyState[p] = ia->dataIA[p].mod[IAMOD_ENERGY].st;
        for (uint16_t r = ia->dataIA[p].mod[IAMOD_SCRIPT].ptReq; r != 0; r = ia->reqList[r].next)
            run.requests[p].push_back(ia->reqList[r]);
    }
    return run;
}

class ComputerBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    TempDir dir_;
};

TEST_F(ComputerBattle, BothDuelSidesAskForTheirFirstBuildingsAtDifficultyTwo) {
    const DuelRun run = playDuel(dir_.path(), 2, 40);
    EXPECT_EQ(run.levels[0], IALEVEL_AGGRESSIVE_EXP);
    EXPECT_EQ(run.levels[1], IALEVEL_AGGRESSIVE_EXP);
    ASSERT_EQ(run.requests[0].size(), 3u);
    for (const tIaStep& r : run.requests[0]) {
        EXPECT_EQ(r.request, IAREQ_UNIT);
        EXPECT_EQ(r.tipo, 0);
    }
    // The standard start gives the robot side its plant: only the factory is missing.
    ASSERT_EQ(run.requests[1].size(), 1u);
    EXPECT_EQ(run.requests[1][0].request, IAREQ_BUILD);
    EXPECT_EQ(run.requests[1][0].tipo, 37);
    EXPECT_EQ(run.requests[1][0].num, 2);
}

TEST_F(ComputerBattle, AtDifficultyZeroNothingIsAskedForButTheModulesStart) {
    const DuelRun run = playDuel(dir_.path(), 0, 40);
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(run.requests[p].empty()) << p;
        EXPECT_EQ(run.energyState[p], 12) << p;
    }
    const DuelRun longer = playDuel(dir_.path(), 0, 1500);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(longer.builders[p], longer.buildersAtStart[p]) << "nothing is made at difficulty 0";
        EXPECT_EQ(longer.factories[p], longer.factoriesAtStart[p]) << p;
    }
}

TEST_F(ComputerBattle, TwoDuelsOfComputersGiveTheSameWorldAndComputerPlayersOnEveryTurn) {
    const DuelRun first = playDuel(dir_.path(), 2, 3000);
    const int again = repeatTurnsUnderSanitizers(3000);
    const DuelRun second = playDuel(dir_.path(), 2, again);
    expectRepeatAgrees(first.world, first.ai, second.world, second.ai, size_t(again));
    // Computer players that run change their saved block over the battle.
    EXPECT_NE(first.ai.front(), first.ai.back());
    // What the players see: the human side has its three builders, the robot
    // side stands its factory, and the script's requests are done; the robots
    // attack early on the paid-in income, so the humans' script may be
    // replacing builders lost to them, but asks for nothing else.
    EXPECT_LT(first.buildersAtStart[0], 3);
    EXPECT_GE(first.builders[0], 3);
    EXPECT_EQ(first.factoriesAtStart[1], 0);
    EXPECT_GE(first.factories[1], 1);
    for (const tIaStep& r : first.requests[0]) {
        EXPECT_EQ(r.request, IAREQ_UNIT);
        EXPECT_EQ(r.tipo, 0) << "a builder";
    }
    EXPECT_TRUE(first.requests[1].empty());
    testsupport::checkGolden("battle_duel_computers_3000", first.world.back());
    testsupport::checkGolden("battle_duel_computers_3000_ai", first.ai.back());
}

TEST_F(ComputerBattle, WithoutComputerSlotsTheDuelHasNoComputerPlayer) {
    BattleRunner runner;
    std::string error;
    tRunnerSlots slots;
    slots.given = true;
    ASSERT_TRUE(runner.load(dir_.path(), "Duel.MAP", 1, error, slots)) << error;
    runner.runTurn();
    ASSERT_NE(ia, nullptr);
    EXPECT_EQ(ia->numIa, 0);
    for (int p = 0; p < IA_PLAYERS; ++p) EXPECT_EQ(ia->level(p), IALEVEL_DISABLED);
}

// The output of veskarn-sim and its exit status.
struct SimOutput {
    std::string text;
    int status = -1;
};
// Run in `folder` when one is given (where the sim writes its saves).
// A run given `limitSeconds` is ended then and says "timed out".
SimOutput runSim(const std::string& arguments, const std::string& folder = "", int limitSeconds = 0) {
    SimOutput out;
    const std::string in = folder.empty() ? std::string() : "cd '" + folder + "' && ";
    const std::string limit = limitSeconds > 0 ? "timeout " + std::to_string(limitSeconds) + " " : "";
    const std::string said = limitSeconds > 0 ? "; s=$?; [ $s = 124 ] && echo timed out; exit $s" : "";
    std::FILE* p = popen((in + limit + VESKARN_SIM_BINARY + " " + arguments + " 2>&1" + said).c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.text.append(buffer, n);
    out.status = pclose(p);
    return out;
}

// The turn lines by turn: the world hash, then the key=value columns.
struct TurnLine {
    std::string world;
    std::map<std::string, std::string> keys;
};
std::vector<TurnLine> turnLines(const std::string& text) {
    std::vector<TurnLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, number, word;
        words >> first >> number;
        if (first != "turn") continue;
        TurnLine t;
        words >> t.world;
        while (words >> word)
            if (const size_t eq = word.find('='); eq != std::string::npos) t.keys[word.substr(0, eq)] = word.substr(eq + 1);
        lines.push_back(t);
    }
    return lines;
}

TEST_F(ComputerBattle, TheSimPlaysComputerSlotsWithoutAnOrderStreamAndPrintsTheirHashByKey) {
    const std::string args = "--computer 0,1 --difficulty 2 " + dir_.path() + " Duel.MAP - 30 1";
    const SimOutput first = runSim(args);
    ASSERT_EQ(first.status, 0) << first.text;
    const std::vector<TurnLine> lines = turnLines(first.text);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0].world.size(), 16u);
    ASSERT_EQ(lines[0].keys.count("ai"), 1u);
    EXPECT_EQ(lines[0].keys.at("ai").size(), 16u);
    EXPECT_NE(lines[0].keys.at("ai"), lines[29].keys.at("ai"));
    const SimOutput second = runSim(args);
    EXPECT_EQ(second.text.substr(0, second.text.find("turns=")), first.text.substr(0, first.text.find("turns=")));
    // The same battle without computer slots: another computer player block.
    const std::vector<TurnLine> humans = turnLines(runSim(dir_.path() + " Duel.MAP - 30 1").text);
    ASSERT_EQ(humans.size(), 30u);
    EXPECT_NE(humans[29].keys.at("ai"), lines[29].keys.at("ai"));
}

TEST_F(ComputerBattle, TheSimAcceptsAnEmptyOrderStreamAndRefusesBadComputerLists) {
    const std::string empty = dir_.path() + "/empty.orders";
    std::fclose(std::fopen(empty.c_str(), "w"));
    EXPECT_EQ(runSim("--computer 1 " + dir_.path() + " Duel.MAP " + empty + " 5 1").status, 0);
    for (const char* bad : {"--computer 8", "--computer 0,0", "--computer x", "--computer ''", "--difficulty 3"})
        EXPECT_NE(runSim(std::string(bad) + " " + dir_.path() + " Duel.MAP - 5 1").status, 0) << bad;
}

// A damaged map is refused naming what failed: the header's field, or the
// player record and its field, as the game's own map reader says them.
TEST_F(ComputerBattle, TheSimRefusesADamagedMapNamingTheRecordAndField) {
    const std::string path = dir_.path() + "/Maps/Duel.MAP";
    const std::string good = testsupport::readFile(path);
    const size_t records = size_t(kMapHeaderSize);
    const size_t recordBytes = sizeof(tPlayerInfo);
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        const char* named;
    };
    const Case cases[] = {
        {"width 300", offsetof(tMapHeader, width), 300, "map header: map width outside 3..256"},
        {"player 0's kind 7", records + offsetof(tPlayerInfo, kind), 7, "player record 0: kind outside 0..2"},
        {"player 1's colour 9", records + recordBytes + offsetof(tPlayerInfo, colour), 9,
         "player record 1: colour outside 0..7"},
        {"player 1's stance 5", records + recordBytes + offsetof(tPlayerInfo, stance), 5,
         "player record 1: a stance outside 0..2"},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        for (int k = 0; k < 4; ++k) bad[c.at + size_t(k)] = char(uint32_t(c.value) >> (8 * k));
        testsupport::writeFile(path, bad);
        const SimOutput out = runSim("--computer 0,1 " + dir_.path() + " Duel.MAP - 5 1");
        EXPECT_NE(out.status, 0) << c.what;
        EXPECT_NE(out.text.find(std::string("cannot read the players of ") + path + ": " + c.named), std::string::npos)
            << c.what << ": " << out.text;
    }
    testsupport::writeFile(path, good);
}

// The rules and the computers' names take their texts from the data file, as
// the game does: an installation without them is refused as the game refuses
// it, naming the section, rather than played with empty texts.
TEST_F(ComputerBattle, TheSimRefusesAnInstallationWithoutItsTextsNamingTheSection) {
    const std::string path = dir_.path() + "/Veskarn.dat";
    std::string data = testsupport::readFile(path);
    const std::string tag = "[STRING]";
    size_t hidden = 0;
    for (size_t at = data.find(tag); at != std::string::npos; at = data.find(tag, at + 1), ++hidden)
        data[at + 6] = 'X';
    ASSERT_GT(hidden, 0u);
    testsupport::writeFile(path, data);
    const SimOutput out = runSim("--computer 1 " + dir_.path() + " Duel.MAP - 5 1");
    ASSERT_TRUE(WIFEXITED(out.status)) << out.text;
    EXPECT_EQ(WEXITSTATUS(out.status), 1) << out.text;
    EXPECT_NE(out.text.find("cannot read strings: the data file " + path + " has no readable section [STRING]"),
              std::string::npos)
        << out.text;
    EXPECT_EQ(out.text.find("turn 1 "), std::string::npos) << "no battle is played";
}

// A battle saved by veskarn-sim under a built-in rule set and loaded again
// shows the objective the rules gave: the text comes from the save's player
// state, written while the headless battle had the game's texts.
TEST_F(ComputerBattle, ABattleSavedByTheSimShowsItsObjectiveWhenLoaded) {
    const std::string saves = dir_.file("sim-saves");
    ASSERT_TRUE(plat::createDirectories(saves));
    const SimOutput saving = runSim("--computer 1 --save-every 5 " + dir_.path() + " Duel.MAP - 6 1", saves);
    ASSERT_EQ(saving.status, 0) << saving.text;
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.loadFromSave(dir_.path(), saves + "/SIMSAVE.SAV", error)) << error;
    const tObjective& first = players->state(players->localPlayer())->objectives[0];
    const std::string shown(first.text, strnlen(first.text, sizeof first.text));
    cStringTable table;
    ASSERT_EQ(table.load(dir_.file("Veskarn.dat"), "[STRING]"), 1);
    EXPECT_EQ(shown, table[475]) << "the five-minute building rule";
}

// Computers saved and loaded again every 37 turns play on as the unbroken
// battle, their saved block too: a load keeps the free request chain's order,
// so the requests made after it take the records the unbroken run's take (a
// chain rebuilt in index order gave other indexes from turn 596 on).
TEST_F(ComputerBattle, ComputersLoadedEvery37TurnsKeepTheUnbrokenBattlesRequests) {
    constexpr size_t kTurns = 650;
    const std::string battle = "--computer 0,1 --difficulty 2 " + dir_.path() + " Duel.MAP - " + std::to_string(kTurns) + " 1";
    const SimOutput unbroken = runSim(battle);
    ASSERT_EQ(unbroken.status, 0) << unbroken.text;
    const std::string saves = dir_.file("sim-saves");
    ASSERT_TRUE(plat::createDirectories(saves));
    const SimOutput loaded = runSim("--save-every 37 " + battle, saves);
    ASSERT_EQ(loaded.status, 0) << loaded.text;
    const std::vector<TurnLine> whole = turnLines(unbroken.text), again = turnLines(loaded.text);
    ASSERT_EQ(whole.size(), kTurns);
    ASSERT_EQ(again.size(), kTurns);
    for (size_t k = 0; k < kTurns; ++k) {
        ASSERT_EQ(again[k].world, whole[k].world) << "turn " << k + 1;
        ASSERT_EQ(again[k].keys.at("ai"), whole[k].keys.at("ai")) << "turn " << k + 1;
    }
}

// Several machines save by the save command that machine 1 sends: every
// machine writes its own copy on the same turn, and all of them started again
// from their copies play on as the unbroken battle did.
TEST_F(ComputerBattle, TheSimsMachinesSaveByTheSaveCommandAndGoOnFromTheirCopies) {
    const std::string battle = dir_.path() + " Duel.MAP - ";
    const SimOutput unbroken = runSim("--machines 2 " + battle + "50 1");
    ASSERT_EQ(unbroken.status, 0) << unbroken.text;
    const std::string saves = dir_.file("sim-saves");
    ASSERT_TRUE(plat::createDirectories(saves));
    const SimOutput saving = runSim("--machines 2 --save-every 20 " + battle + "45 1", saves);
    ASSERT_EQ(saving.status, 0) << saving.text;
    EXPECT_NE(saving.text.find("machines=2 turns=45 agree"), std::string::npos) << saving.text;
    EXPECT_NE(saving.text.find("orders_received=2,2"), std::string::npos) << "the two save commands: " << saving.text;
    for (const char* machine : {"Machine 1", "Machine 2"})
        EXPECT_TRUE(plat::fileExists(saves + "/" + machine + "/SIMSAVE.SAV")) << machine;
    // The last save was taken at turn 40: the resumed turn k is turn 40 + k.
    const SimOutput resumed = runSim("--machines 2 --from-save SIMSAVE.SAV " + battle + "10 1", saves);
    ASSERT_EQ(resumed.status, 0) << resumed.text;
    EXPECT_NE(resumed.text.find("machines=2 turns=10 agree"), std::string::npos) << resumed.text;
    const std::vector<TurnLine> whole = turnLines(unbroken.text), after = turnLines(resumed.text);
    ASSERT_EQ(whole.size(), 50u);
    ASSERT_EQ(after.size(), 10u);
    for (size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k].world, whole[40 + k].world) << "resumed turn " << k + 1;
    // A save name with a folder is no machine's copy.
    EXPECT_NE(runSim("--machines 2 --from-save ../SIMSAVE.SAV " + battle + "5 1", saves).status, 0);
}

// A restart from saved copies in which one machine's copy is missing,
// damaged, of another turn or another machine's: every machine ends, and
// machine 1 says which copy and why.
TEST_F(ComputerBattle, TheSimsMachinesEndWithTheReasonWhenACopyCannotStartTheSession) {
    const std::string battle = dir_.path() + " Duel.MAP - ";
    const std::string saves = dir_.file("sim-saves"), earlier = dir_.file("sim-saves-earlier");
    ASSERT_TRUE(plat::createDirectories(saves) && plat::createDirectories(earlier));
    ASSERT_EQ(runSim("--machines 2 --save-every 20 " + battle + "25 1", saves).status, 0);
    ASSERT_EQ(runSim("--machines 2 --save-every 10 " + battle + "15 1", earlier).status, 0);
    const std::string copy = saves + "/Machine 2/SIMSAVE.SAV";
    const std::string own = testsupport::readFile(copy);
    std::string damaged = own;
    damaged[size_t(kSaveHeaderSize)] = 9;  // block 1: nine players
    const struct {
        const char* what;
        std::string bytes;  // empty: no copy
        const char* said;   // in machine 1's line
    } cases[] = {
        {"no copy", "", "machine 2's copy of SIMSAVE.SAV could not be read: cannot read the saved game"},
        {"a damaged copy", damaged, "machine 2: the saved game SIMSAVE.SAV cannot be loaded: the save is refused: block 1"},
        {"a copy of another turn", testsupport::readFile(earlier + "/Machine 2/SIMSAVE.SAV"),
         "machine 2's copy of SIMSAVE.SAV is of turn 11, machine 1's of turn 21"},
        {"machine 1's copy", testsupport::readFile(saves + "/Machine 1/SIMSAVE.SAV"),
         "machine 2's copy of SIMSAVE.SAV was written by machine 1"},
    };
    for (const auto& c : cases) {
        plat::removeFile(copy);
        if (!c.bytes.empty()) testsupport::writeFile(copy, c.bytes);
        // The bound only ends a run that would wait for ever.
        const SimOutput out = runSim("--machines 2 --from-save SIMSAVE.SAV " + battle + "5 1", saves, 120);
        EXPECT_NE(out.status, 0) << c.what;
        EXPECT_EQ(out.text.find("timed out"), std::string::npos) << c.what << ": " << out.text;
        const size_t line = out.text.find("machine 1: the lockstep session could not start: ");
        ASSERT_NE(line, std::string::npos) << c.what << ": " << out.text;
        EXPECT_NE(out.text.find(c.said, line), std::string::npos) << c.what << ": " << out.text;
        EXPECT_EQ(out.text.find("turn 1 "), std::string::npos) << c.what << ": no battle is played";
    }
    testsupport::writeFile(copy, own);
    EXPECT_EQ(runSim("--machines 2 --from-save SIMSAVE.SAV " + battle + "2 1", saves).status, 0);
}

// A runner ended from outside takes its machine processes with it.
TEST_F(ComputerBattle, TheSimsMachinesEndWithTheRunner) {
    const std::string install = dir_.file("runner-ended");
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(install, error)) << error;
    const std::string command = std::string(VESKARN_SIM_BINARY) + " --machines 2 " + install + " Duel.MAP - 1000000 1";
    // Ended as soon as it runs: the machines may be anywhere, from the fork on.
    std::FILE* runner = popen(("exec " + command + " > /dev/null 2>&1 & echo $!").c_str(), "r");
    ASSERT_NE(runner, nullptr);
    int pid = 0;
    ASSERT_EQ(std::fscanf(runner, "%d", &pid), 1);
    pclose(runner);
    const auto machinesLeft = [&] {
        // The bracket keeps the search's own shell out of what it finds.
        std::FILE* p = popen(("pgrep -f -- '" + install + " [D]uel.MAP'").c_str(), "r");
        std::vector<int> left;
        for (int id; p && std::fscanf(p, "%d", &id) == 1;) left.push_back(id);
        if (p) pclose(p);
        return left;
    };
    // The machines are up once the runner has its children.
    for (int i = 0; i < 20000 && machinesLeft().size() < 3; ++i) usleep(1000);
    ASSERT_EQ(machinesLeft().size(), 3u);
    kill(pid, SIGTERM);
    std::vector<int> left = machinesLeft();
    for (int i = 0; i < 20000 && !left.empty(); ++i, left = machinesLeft()) usleep(1000);
    EXPECT_TRUE(left.empty()) << left.size() << " machine processes stayed behind";
    for (int id : left) kill(id, SIGKILL);
}

// Asking for the usage is no mistake; a wrong argument is.
TEST(SimUsage, HelpExitsZeroAndAWrongArgumentTwo) {
    const struct {
        const char* arguments;
        int code;
    } cases[] = {{"--help", 0}, {"-h", 0}, {"demo Duel.MAP - 5 1 --help", 0}, {"--bogus 1 demo Duel.MAP -", 2}, {"", 2}};
    for (const auto& c : cases) {
        const SimOutput out = runSim(c.arguments);
        ASSERT_TRUE(WIFEXITED(out.status)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(out.status), c.code) << c.arguments;
        EXPECT_NE(out.text.find("usage: veskarn-sim"), std::string::npos) << c.arguments;
    }
}

}  // namespace

namespace {

// A headless runner lets its battles run on past their result; once it is
// gone, a windowed battle of the same process ends on its result box again.
class RunnerLifetime : public ComputerBattle {};

TEST_F(RunnerLifetime, AWindowedBattleAfterARunnerEndsOnItsResultAgain) {
    {
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.load(dir_.path(), "Duel.MAP", 1, error)) << error;
        EXPECT_FALSE(resultBoxEndsBattle);
    }
    EXPECT_TRUE(resultBoxEndsBattle);
}

}  // namespace
