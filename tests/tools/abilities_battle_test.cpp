// The abilities battle: traps are laid and go off, a teleporter jumps, a
// nova and a volley are thrown, units are dominated and incubated and a
// switch barrier opens and closes; the run is the same every time.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "demo_abilities_battle.h"
#include "demo_copy.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/combat/ability_handlers.h"
#include "world/map/cell_grid.h"
#include "world/player_table.h"

namespace {

// Collects what happens over a whole run. Counters add up and most flags stay set once seen;
// liveMines and liveFields hold the previous turn's numbers, so each run needs a fresh object.
struct AbilitiesSeen {
    int mines = 0, minesGone = 0;        // mines laid, mines that went off
    int fields = 0, frozen = 0;          // freeze fields laid, units caught
    bool teleported = false;
    int shards = 0, volleys = 0;
    bool dominated = false, incubated = false;
    bool barrierClosedFirst = true, barrierOpen = false, barrierClosedAgain = false, barrierKilled = false;
    int liveMines = 0, liveFields = 0;

    // Must be called once after each turn, in order, because laid and vanished objects are found
    // by comparing with the turn before.
    void observe(int turn) {
        int mineNow = 0, fieldNow = 0;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
            if (!objectLists->isLive(id)) continue;
            const tObject& o = objectPool[id];
            if (objectLists->isFx(id)) {
                mineNow += o.tipo == 79;
                fieldNow += o.tipo == 205;
                // Counts once per live shard and turn, so one shard seen on four turns adds 4. The
                // volley and frozen counts work the same way.
                if (o.tipo >= 190 && o.tipo <= 192 && o.get<uint16_t>(OFS_FX_SOURCE) == ABIL_PULSAR) ++shards;
                if (o.tipo == 132 && o.get<uint16_t>(OFS_FX_SOURCE) == ABIL_VOLLEY_GUN) ++volleys;
                continue;
            }
            if (!objectLists->isUnit(id)) continue;
            if (o.freeze != 0) ++frozen;
            if (o.flags & OBJF_INCUBATED) incubated = true;
            // Relies on the ids from ABIL_TELEPORTER to ABIL_VOLLEY_GUN being consecutive and on
            // player 0 not owning any of them at the start.
            if (o.player == 0 && id >= ABIL_TELEPORTER && id <= ABIL_VOLLEY_GUN) dominated = true;
        }
        // Only the net change counts: going from 3 mines to 5 adds 2 laid, and from 5 to 4 adds 1
        // gone. A mine laid on the same turn as another goes off cancels out.
        mines += mineNow > liveMines ? mineNow - liveMines : 0;
        minesGone += mineNow < liveMines ? liveMines - mineNow : 0;
        fields += fieldNow > liveFields ? fieldNow - liveFields : 0;
        liveMines = mineNow;
        liveFields = fieldNow;
        teleported = teleported || objectPool[ABIL_TELEPORTER].state == ST_TELEPORT;
        // The barrier's first cell is free only while it is open.
        const bool reserved = cellGrid->has(kAbilBarrierX + 1, kAbilBarrierY - 1, CELL_RESERV_TER);
        // This flag starts true, and a single free turn before the opening clears it. The other
        // two need just one matching turn, and leave out the switching turn and the two after it
        // to give the barrier time to move.
        if (turn < kAbilOpenTurn) barrierClosedFirst = barrierClosedFirst && reserved;
        if (turn > kAbilOpenTurn + 2 && turn < kAbilCloseTurn) barrierOpen = barrierOpen || !reserved;
        if (turn > kAbilCloseTurn + 2) barrierClosedAgain = barrierClosedAgain || reserved;
        // A death counts only after the closing turn, so that it can be put down to the barrier.
        barrierKilled = barrierKilled || (objectPool[ABIL_BARRIER_VICTIM].state == ST_DYING && turn > kAbilCloseTurn);
    }
};

// Plays the demo map with its scripted orders and returns one checksum per turn. The checks are
// EXPECTs because gtest's ASSERT macros cannot be used in a function that returns a value.
std::vector<uint64_t> playAbilities(const std::string& folder, int turns, AbilitiesSeen& seen) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Abilities.orders"), orders, error)) << error;
    BattleRunner runner;
    EXPECT_TRUE(runner.load(folder, "Abilities.MAP", 0, error)) << error;
    runner.setOrders(orders);
    // The ABIL constants are fixed object ids; these two checks show that the loaded map still
    // puts the expected types there.
    EXPECT_EQ(int(objectPool[ABIL_PULSAR].tipo), 27);
    EXPECT_EQ(int(objectPool[ABIL_BARRIER].tipo), 340);
    std::vector<uint64_t> sums;
    for (int t = 1; t <= turns; ++t) {
        sums.push_back(runner.runTurn());
        seen.observe(t);
    }
    // A dropped order would mean that the script no longer fits the battle, even if the sums
    // repeat.
    EXPECT_EQ(runner.droppedOrders(), 0);
    return sums;
}

TEST(AbilitiesBattle, TrapsGoOffUnitsTeleportNovaVolleyAreDominatedAndIncubatedAndTheBarrierClosesTheSameWayOnEveryRun) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    AbilitiesSeen seen;
    const std::vector<uint64_t> first = playAbilities(dir.path(), 400, seen);
    std::printf("abilities battle: %d mines laid, %d gone off, %d freeze fields, %d frozen unit turns, teleported %d, "
                "%d shard turns, %d volley turns, dominated %d, incubated %d, barrier open %d closed %d killed %d\n",
                seen.mines, seen.minesGone, seen.fields, seen.frozen, seen.teleported, seen.shards, seen.volleys,
                seen.dominated, seen.incubated, seen.barrierOpen, seen.barrierClosedAgain, seen.barrierKilled);
    EXPECT_GT(seen.mines, 0);
    EXPECT_GT(seen.minesGone, 0) << "the robot trooper steps on the mine";
    // An exact number, unlike the checks around it, so a missing or additional field fails too.
    EXPECT_EQ(seen.fields, 5) << "the installer lays five fields";
    EXPECT_GT(seen.frozen, 0) << "the human trooper is caught";
    EXPECT_TRUE(seen.teleported);
    EXPECT_GT(seen.shards, 0) << "the pulsar throws its nova";
    EXPECT_GT(seen.volleys, 0);
    EXPECT_TRUE(seen.dominated);
    EXPECT_TRUE(seen.incubated);
    EXPECT_TRUE(seen.barrierClosedFirst) << "the barrier stands closed until its switch is set";
    EXPECT_TRUE(seen.barrierOpen);
    EXPECT_TRUE(seen.barrierClosedAgain);
    EXPECT_TRUE(seen.barrierKilled) << "the trooper inside the barrier dies when it closes";
    AbilitiesSeen again;
    // Played in the same process from the same folder, so state left behind by the first run would
    // show as a difference.
    const std::vector<uint64_t> second = playAbilities(dir.path(), 400, again);
    ASSERT_EQ(first.size(), second.size());
    // Stops at the first turn that differs, which is where the runs part; index 0 is turn 1.
    for (size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "turn " << t + 1;
    // The comparison above only shows that two runs agree with each other; the stored value also
    // ties the last turn to earlier builds. The 400 in the name is the number of turns played.
    testsupport::checkGolden("battle_abilities_400", first.back());
}

}  // namespace
