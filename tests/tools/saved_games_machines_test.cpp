// A networked battle saved by its command: every machine writes its own copy
// on the same turn, and each machine started again from its own copy plays on
// as the unbroken battle did, turn by turn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/commands/command_messages.h"
#include "battle/commands/system_command_road.h"
#include "battle/commands/multi.h"
#include "demo_copy.h"
#include "platform/files.h"
#include "sim/machines.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

// Turns 31 to 80 of the unbroken battle are what the resumed one is checked against, so the save
// must fall well before the end.
constexpr int kSharedSaveTurn = 30, kSharedSaveTurns = 80;

// Machine 1's player gives the save command after turn kSharedSaveTurn, as the
// save page does.
void giveSharedSave(int machine, int turn) {
    // The index counts from 0, so 0 is the player of "Machine 1"; the other machines must get the
    // save without giving it.
    if (machine != 0 || turn != kSharedSaveTurn) return;
    const char name[] = "Shared";
    // The command byte is followed by the name with its closing zero: 1 + 7 = 8 bytes for
    // "Shared".
    uint8_t command[1 + sizeof name] = {CMD_SAVE};
    std::memcpy(command + 1, name, sizeof name);
    placeSystemCommand(command, int32_t(sizeof command));
}

// The argument is ignored: the turn is read from the global multi, and is 0 while that is null.
uint64_t turnOfMachine(int) { return multi ? uint64_t(multi->tickSyncAtual) : 0; }

// Both are indexed by machine, then by entry; sums[m][t] was taken on turn turns[m][t].
struct tSavedMachinesRun {
    std::vector<std::vector<uint64_t>> sums, turns;
};

// The run is a copy, so the caller's settings stay as they were, but reports points into out.
bool playMachines(tMachinesRun run, tSavedMachinesRun& out, std::string& error) {
    run.report = turnOfMachine;
    run.reports = &out.turns;
    return runMachines(run, out.sums, error);
}

TEST(SavedGamesMachines, EveryMachineSavesOnOneTurnAndGoesOnFromItsOwnCopyAsTheUnbrokenBattle) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const struct {
        const char* map;
        int machines;
    } cases[] = {{"Duel.MAP", 2}, {"Crossroads.MAP", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        tMachinesRun run;
        run.installFolder = dir.path();
        run.mapName = c.map;
        run.gameType = 1;
        run.machines = c.machines;
        // A folder for each map keeps one map's Shared.SAV from passing for the next one's.
        run.saveFolder = dir.file(std::string("saves-") + c.map);
        tSavedMachinesRun unbroken;
        run.turns = kSharedSaveTurns;
        run.input = giveSharedSave;
        ASSERT_TRUE(playMachines(run, unbroken, error)) << error;
        int a = 0, b = 0;
        EXPECT_EQ(firstDifference(unbroken.sums, a, b), 0) << "machines " << a << " and " << b;
        for (int m = 0; m < c.machines; ++m)
            ASSERT_TRUE(plat::fileExists(run.saveFolder + "/Machine " + std::to_string(m + 1) + "/Shared.SAV"))
                << "machine " << m + 1 << " wrote its copy";

        tSavedMachinesRun resumed;
        // The save folder stays set, as the copies are read from it; only the command is dropped.
        run.input = nullptr;
        run.fromSave = "Shared.SAV";
        // 80 - 30 - 10 = 40 turns; the ten spare ones let the battle resume somewhat after turn 30
        // and still end within the unbroken record.
        run.turns = kSharedSaveTurns - kSharedSaveTurn - 10;
        ASSERT_TRUE(playMachines(run, resumed, error)) << error;
        ASSERT_EQ(resumed.sums.size(), size_t(c.machines));
        for (int m = 0; m < c.machines; ++m) {
            SCOPED_TRACE(testing::Message() << "machine " << m + 1);
            const std::vector<uint64_t>& turns = unbroken.turns[size_t(m)];
            EXPECT_GT(resumed.turns[size_t(m)].front(), uint64_t(kSharedSaveTurn)) << "the battle goes on from the save";
            int compared = 0;
            for (size_t t = 0; t < resumed.sums[size_t(m)].size(); ++t) {
                const uint64_t turn = resumed.turns[size_t(m)][t];
                // Entries are paired by turn number, since the resumed battle's entry 0 belongs to
                // a later turn than the unbroken one's.
                for (size_t u = 0; u < turns.size(); ++u) {
                    if (turns[u] != turn) continue;
                    EXPECT_EQ(resumed.sums[size_t(m)][t], unbroken.sums[size_t(m)][u]) << "turn " << turn;
                    ++compared;
                    break;
                }
            }
            // A resumed turn with no match is skipped above without failing, so only this count of
            // 40 catches it.
            EXPECT_EQ(compared, run.turns) << "every resumed turn has its unbroken twin";
        }
    }
}

}  // namespace
