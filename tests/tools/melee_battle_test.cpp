// The eight-side melee, with its order stream and standing idle, reaches the
// same checksums as recorded: the proof that work on the battle's speed
// leaves the battle itself alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo_copy.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"
#include "sim_time_scale.h"
#include "test_support.h"
#include "world/mirror_check.h"
#include "world/sync/world_checksum.h"

namespace {

using testsupport::TempDir;

constexpr int kMeleeTurns = 2000;
constexpr int kMeleeEvery = 50;
// The armies meet at about turn 400 and units have fallen by turn 550:
// under the sanitizers the golden run ends there (the release run plays all
// 2,000 turns).
constexpr int kSanitizedTurns = 550;
const int kTurnsRun = kSimSanitized ? kSanitizedTurns : kMeleeTurns;
// Standing armies do the same on every turn: under the sanitizers the idle
// golden series ends after the 100 turns the mirror check watches them stand.
const int kIdleTurnsRun = turnsUnderSanitizers(kMeleeTurns, 20);

struct MeleeRun {
    std::vector<uint64_t> sums;  // after turns 50, 100, ..., 2000
    int unitsAtStart = 0;
    int unitsAtEnd = 0;
    int dropped = 0;
};

MeleeRun playMelee(const std::string& folder, bool withOrders, int turns = kTurnsRun) {
    MeleeRun run;
    std::string error;
    BattleRunner runner;
    EXPECT_TRUE(runner.load(folder, "Melee.MAP", 0, error)) << error;
    if (withOrders) {
        std::vector<tScriptedOrder> orders;
        EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Melee.orders"), orders, error)) << error;
        EXPECT_EQ(orders.size(), 8u);
        runner.setOrders(orders);
    }
    run.unitsAtStart = objectLists->units();
    for (int t = 1; t <= turns; ++t) {
        EXPECT_TRUE(runner.advanceTurn()) << "turn " << t;
        if (t % kMeleeEvery == 0) run.sums.push_back(worldChecksum());
    }
    run.unitsAtEnd = objectLists->units();
    run.dropped = runner.droppedOrders();
    return run;
}

// The idle melee, played once in a process for its golden series and the
// mirror check.
const MeleeRun& meleeStandingIdle() {
    static const MeleeRun run = [] {
        TempDir dir;
        std::string error;
        EXPECT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
        return playMelee(dir.path(), false, kIdleTurnsRun);
    }();
    return run;
}

// The melee with its orders, played once in a process: the golden series and
// the mirror check look at the same battle, the longest of this program.
const MeleeRun& meleeWithOrders() {
    static const MeleeRun run = [] {
        TempDir dir;
        std::string error;
        EXPECT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
        return playMelee(dir.path(), true);
    }();
    return run;
}

// One golden per checkpoint, named by its turn; the first checkpoint that
// differs is the one reported, the later ones follow from it.
void checkSeries(const char* name, const std::vector<uint64_t>& sums, int turns = kTurnsRun) {
    ASSERT_EQ(sums.size(), size_t(turns / kMeleeEvery));
    for (size_t i = 0; i < sums.size(); ++i) {
        char key[64];
        std::snprintf(key, sizeof key, "%s_t%04zu", name, (i + 1) * kMeleeEvery);
        testsupport::checkGolden(key, sums[i]);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(MeleeBattle, TheArmiesPushedToTheMiddleFightTheSameBattleAsRecorded) {
    const MeleeRun& run = meleeWithOrders();
    EXPECT_EQ(run.dropped, 0);
    // They met and fought: units died in the middle.
    EXPECT_LT(run.unitsAtEnd, run.unitsAtStart);
    checkSeries("battle_melee", run.sums);
}

TEST(MeleeBattle, TheIdleArmiesStandTheSameWayAsRecorded) {
    const MeleeRun& run = meleeStandingIdle();
    // Out of each other's reach nobody fights.
    EXPECT_EQ(run.unitsAtEnd, run.unitsAtStart);
    checkSeries("battle_melee_idle", run.sums, kIdleTurnsRun);
}

// The checking build compares every cache and mirror of the world with its
// record at each read and aborts at the first that drifted: the melee moves,
// fights and dies through all of them (the armies meet at about turn 400, and
// the melee runs 550 turns at the shortest); the idle armies stand through
// the passes that skip what a standing unit need not do.
TEST(MeleeBattle, EveryMirrorHoldsItsRecordThroughTheMelee) {
    if (!world::kCheckMirrors) GTEST_SKIP() << "the mirrors are checked only in a VESKARN_CHECK_MIRRORS build";
    static_assert(kSanitizedTurns % kMeleeEvery == 0 && kMeleeTurns / 20 >= 100);
    const MeleeRun& run = meleeWithOrders();
    EXPECT_LT(run.unitsAtEnd, run.unitsAtStart);
    const MeleeRun& idle = meleeStandingIdle();
    EXPECT_EQ(idle.unitsAtEnd, idle.unitsAtStart);
}

TEST(MeleeBattleDeathTest, ADriftedMirrorStopsTheCheckingBuildByName) {
    if (!world::kCheckMirrors) GTEST_SKIP() << "the mirrors are checked only in a VESKARN_CHECK_MIRRORS build";
    const int mirrored = 3, record = 4;
    EXPECT_DEATH(VESKARN_MIRROR_CHECK(mirrored == record, "the planted count"), "drifted from its record: the planted count");
}

}  // namespace
