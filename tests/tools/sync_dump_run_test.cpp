// The synchronisation check in a running battle: the battle loop's checking
// turns, the whole-world dump of a computer duel, and veskarn-sim's crc=
// column and --sync-dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/random.h"
#include "battle/commands/multi.h"
#include "platform/files.h"
#include "demo_copy.h"
#include "objects/object_lists.h"
#include "save/save_control.h"
#include "save/sync_checksum.h"
#include "save/sync_dump.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/player_table.h"

namespace {

using testsupport::TempDir;

// Computes the check value afresh from the present world, apart from the one saveControl keeps.
// The n + 1 takes the byte after the text into the check, as the syncTextLength() + 1 of the loop
// test does; without it the two would not be the same measure.
int32_t stateTextCrc() {
    std::vector<uint16_t> table(kCrc16TableEntries);
    makeCrc16Table(table.data());
    char text[2048];
    const size_t n = writeSyncStateText(text, sizeof text);
    return crc16Words(table.data(), reinterpret_cast<uint8_t*>(text), n + 1);
}

std::string dumpText() {
    std::vector<char> text(cSaveControl::kDumpTextBytes);
    return std::string(text.data(), writeSyncDumpText(text.data(), text.size()));
}

// Every test gets its own save control in the global pointer, put there before any battle loads.
// The runners are locals of the test bodies, so they are gone before TearDown puts the old pointer
// back and control_ is freed.
class SyncDumpRun : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        saved_ = saveControl;
        control_ = std::make_unique<cSaveControl>();
        saveControl = control_.get();
    }
    void TearDown() override { saveControl = saved_; }
    // `computers` is a bit mask: 3 is bits 0 and 1, so both sides are played by the computer. Map,
    // seats and difficulty must stay equal to the simulator's arguments in the last test, which
    // compares that process with a battle loaded here.
    bool loadDuel(BattleRunner& runner) {
        std::string error;
        tRunnerSlots slots;
        slots.given = true;
        slots.computers = 3;
        slots.difficulty = 2;
        return runner.load(dir_.path(), "Duel.MAP", 1, error, slots);
    }
    TempDir dir_;
    cSaveControl* saved_ = nullptr;
    std::unique_ptr<cSaveControl> control_;
};

// Finds the checking turns from outside, by noting each turn after which the kept value differs.
// With the first check on turn 1, the next fall on 52 and 103; the run goes on to 104 to show that
// the turn after a check does not check again.
TEST_F(SyncDumpRun, TheBattleLoopChecksOnTheFirstTurnAndEvery51st) {
    BattleRunner runner;
    ASSERT_TRUE(loadDuel(runner));
    std::vector<int> recomputed;
    int32_t last = saveControl->syncChecksum();
    EXPECT_EQ(last, 0) << "battle set-up resets the check";
    for (int turn = 1; turn <= 104; ++turn) {
        // Credits that change every turn: only a checking turn shows them.
        players->info(0)->credits += 7;
        ASSERT_TRUE(runner.advanceTurn());
        if (saveControl->syncChecksum() != last) recomputed.push_back(runner.turn());
        last = saveControl->syncChecksum();
    }
    ASSERT_FALSE(recomputed.empty());
    const int first = recomputed.front();
    EXPECT_EQ(recomputed, (std::vector<int>{first, first + 51, first + 102}));
    EXPECT_EQ(first, 1) << "the first new turn checks";
    // The value is the check value of the text it keeps.
    std::vector<uint16_t> table(kCrc16TableEntries);
    makeCrc16Table(table.data());
    std::string text(saveControl->syncText(), saveControl->syncTextLength() + 1);
    // The slack only gives the buffer room past the text; the length handed to the check below
    // leaves it out.
    text.resize(text.size() + kCrc16Slack);
    EXPECT_EQ(saveControl->syncChecksum(),
              crc16Words(table.data(), reinterpret_cast<uint8_t*>(text.data()), saveControl->syncTextLength() + 1));
}

// Stands outside the test because the listening lambdas capture nothing. It outlives a battle, so
// the test clears it before it listens.
std::vector<std::pair<int32_t, int32_t>> toldFailures;

TEST_F(SyncDumpRun, AnOutOfSyncDumpThatCannotBeWrittenIsToldAndTheBattleGoesOn) {
    tSyncCheckHooks installed;
    {
        // The block ends the first battle before the second one loads.
        BattleRunner runner;
        ASSERT_TRUE(loadDuel(runner));
        // Battle set-up installs the real road; this test listens in its place.
        installed = syncCheckHooks;
        ASSERT_NE(installed.showFailure, nullptr);
        toldFailures.clear();
        syncCheckHooks.showFailure = [](int32_t text, int32_t sound) { toldFailures.emplace_back(text, sound); };
        ASSERT_TRUE(runner.advanceTurn());
        // The folder does not exist, so opening the dump file in it must fail.
        saveControl->setSyncDumpFolder((dir_.path() + "/no/such/folder").c_str());
        ASSERT_NE(multiHooks.writeSyncDump, nullptr);
        multiHooks.writeSyncDump(1);
        EXPECT_EQ(toldFailures, (std::vector<std::pair<int32_t, int32_t>>{{545, 235}}));
        // Once per battle: a second report neither writes nor tells.
        multiHooks.writeSyncDump(1);
        EXPECT_EQ(toldFailures.size(), 1u);
        EXPECT_TRUE(runner.advanceTurn());
    }
    // The next battle starts over: its out-of-sync file lands where it can.
    BattleRunner next;
    ASSERT_TRUE(loadDuel(next));
    saveControl->setSyncDumpFolder(dir_.path().c_str());
    // Loading the second battle installed the hooks again, so the listener has to be set once
    // more.
    syncCheckHooks.showFailure = [](int32_t text, int32_t sound) { toldFailures.emplace_back(text, sound); };
    multiHooks.writeSyncDump(1);
    EXPECT_TRUE(plat::fileExists(dir_.file("SYNC000E.TXT")));
    // The list was not cleared between the battles: still one entry means the successful write
    // told nothing.
    EXPECT_EQ(toldFailures.size(), 1u);
    // Later tests must not be left with this test's listener in the global hooks.
    syncCheckHooks = installed;
}

TEST_F(SyncDumpRun, TheDuelDumpHasItsSectionsInOrderAndCountsWhatLives) {
    BattleRunner runner;
    ASSERT_TRUE(loadDuel(runner));
    for (int t = 0; t < 60; ++t) ASSERT_TRUE(runner.advanceTurn());
    const std::string dump = dumpText();
    size_t at = 0;
    for (const char* title :
         {"rndSeed: ", "Mapa Geral (objTer-ObjAer):", "Mapa Geral (reservTer-reservAer-hasMine-explodeMine):",
          "Player Credits", "Transfer Credits", "Vetor Ally", "Players Found", "Nivel de manutencao e research",
          "Tempo de Pausa", "Estatisticas dos Veiculos", "Estatisticas das Construcoes", "Reconhecimento", "baseList",
          "pl startX startY", "Abominaveis", "Result Player", "Heroi 0:", "Group 0:", "cdTimer[ 0]:", "counter[ 0]:",
          "sw[  0]:", "isExec dos Triggers", "Locations (left, right, top, bottom)", "Pesquisas - campo completed",
          "Mercado", "Inteligencia - Pesquisas Roubadas", "Inteligencia - Estatisticas", "rndSeed da espionagem",
          "Sight Spy", "Manutencao", "Energia", "Paths", "Multi", "Objects", "FXs", "Number of FXs:", "topoAllocUnit:",
          "allocFree", "cLista", "Mapa Guard", "cIA", "objList", "reqList", "dataIA[0]", "Modulos da IA",
          "dataIA[1]"}) {
        // Each search starts at the previous title's place, which is what tests the order: with
        // the last title at offset 500, one that stands only at 300 is not found.
        const size_t found = dump.find(title, at);
        ASSERT_NE(found, std::string::npos) << title << " after offset " << at;
        at = found;
    }
    char units[64];
    // The closing newline makes the number match whole: a count of 12 would otherwise be found in
    // a line that says 120.
    std::snprintf(units, sizeof units, "Number of units:    %d\n", objectLists->units());
    EXPECT_NE(dump.find(units), std::string::npos);
    char credits[64];
    std::snprintf(credits, sizeof credits, "Player Credits\npl[0]: %d\npl[1]: %d\n", players->info(0)->credits,
                  players->info(1)->credits);
    EXPECT_NE(dump.find(credits), std::string::npos);
    // The dump reads the world and changes nothing of it.
    const int64_t seed = rnd->seed();
    EXPECT_EQ(dumpText(), dump);
    EXPECT_EQ(rnd->seed(), seed);
}

// The output of veskarn-sim and its exit status.
struct tSyncSimRun {
    std::string text;
    // The raw value of pclose, not the exit code: 0 means a normal exit with code 0, and an exit
    // code of 1 shows as 256 on Linux. It stays -1 when the process could not be started, so a
    // check for 0 fails then too.
    int status = -1;
};
tSyncSimRun runSyncSim(const std::string& arguments) {
    tSyncSimRun out;
    // Error output is joined to the text, so a failed run shows its message in the assertion.
    std::FILE* p = popen((std::string(VESKARN_SIM_BINARY) + " " + arguments + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    // Reads until the end of the output before pclose waits for the process; a child with a full
    // pipe could not finish.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.text.append(buffer, n);
    out.status = pclose(p);
    return out;
}

// The crc= column of every turn line, in turn order.
std::vector<std::string> crcColumn(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        // Other lines, such as those of a dump, are passed over. From a turn line the word
        // "crc=1a2b" gives "1a2b".
        if (word != "turn") continue;
        while (words >> word)
            if (word.rfind("crc=", 0) == 0) out.push_back(word.substr(4));
    }
    return out;
}

TEST_F(SyncDumpRun, TheSimPrintsEachTurnsStateCrcAndTheDumpOnRequest) {
    const std::string args = "--computer 0,1 --difficulty 2 " + dir_.path() + " Duel.MAP - 30 1";
    const tSyncSimRun run = runSyncSim(args);
    ASSERT_EQ(run.status, 0) << run.text;
    const std::vector<std::string> crcs = crcColumn(run.text);
    ASSERT_EQ(crcs.size(), 30u);
    for (const std::string& c : crcs) EXPECT_EQ(c.size(), 4u) << c;
    // Every turn is its own: the credits and the generator move.
    EXPECT_NE(crcs[0], crcs[29]);
    // The last turn's value is the state text's check value in this process.
    BattleRunner runner;
    ASSERT_TRUE(loadDuel(runner));
    for (int t = 0; t < 30; ++t) ASSERT_TRUE(runner.advanceTurn());
    char mine[8];
    // Four digits with leading zeros, as the column prints them: 0x2b becomes "002b". The entry
    // compared is crcs[29], the one of turn 30, where this runner stands.
    std::snprintf(mine, sizeof mine, "%04x", unsigned(stateTextCrc()));
    EXPECT_EQ(crcs[29], mine);

    const tSyncSimRun dumped = runSyncSim("--sync-dump " + args);
    // A dump is long, so a failure shows only the start of the output.
    ASSERT_EQ(dumped.status, 0) << dumped.text.substr(0, 400);
    EXPECT_EQ(crcColumn(dumped.text), crcs);
    const size_t dump = dumped.text.find("rndSeed: ");
    ASSERT_NE(dump, std::string::npos);
    // The rest of the output must equal this process's dump to the last byte, so the simulator may
    // print nothing after it. The runner above must still be alive and at turn 30 here, since
    // dumpText() reads the present world.
    EXPECT_EQ(dumped.text.substr(dump), dumpText());
    // A dump asked of a run with two machines must end with a failure status.
    EXPECT_NE(runSyncSim("--machines 2 --sync-dump " + dir_.path() + " Duel.MAP - 5 1").status, 0);
}

}  // namespace
