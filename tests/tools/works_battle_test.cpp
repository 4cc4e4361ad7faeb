// The demo work battle: each kind of work it scripts is seen happening, and
// the battle plays the same way on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "demo_copy.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/player_table.h"

namespace {

using testsupport::TempDir;

// Ids of the map's objects (the order of worksMap).
enum : uint16_t { HARVESTER = 3, HEAP = 5, AIRLIFT = 6, TROOPER_A = 7, TROOPER_B = 8, REACTOR = 12,
                  // LAST_MAP_OBJECT repeats the highest id the map itself hands out, so observe()
                  // can take a unit with a greater id as one made during the battle. Adding an
                  // object to the map shifts this bound and the ids after it.
                  RECYCLER = 13, STALKER = 14, TELEPORTER = 16, LAST_MAP_OBJECT = 16 };

// What the battle showed, looked at between turns.
struct WorkSeen {
    // Except for bayHp, these are latches: observe() sets them and nothing clears them, so
    // something seen in a single turn still counts at the end. A second run therefore needs a
    // fresh WorkSeen.
    bool depotsBuilt = false, windBuilt = false;
    bool harvesterReturned = false, heapWorked = false, depotPaid = false;
    bool troopersAboard = false, troopersAcross = false;
    bool producedAtRally = false;
    bool mineLaid = false, mineWentOff = false, stalkerHurt = false;
    bool stalkerInBay = false, repairedInBay = false, releasedRepaired = false;
    int bayHp = 0;
    bool siloGrowing = false, siloFinished = false;
    bool reactorGone = false;
    bool teleported = false;
    bool airstrike = false;

    // Full hit points are required as well as a completed state, so a building that is damaged
    // when looked at does not count in that turn.
    static bool finished(const tObject& o) { return o.state != ST_INCOMPLETE && o.hp >= typeInfoOrEmpty(o.tipo).maxHp; }

    // Runs once after each turn, so a state that begins and ends within one turn goes unseen.
    void observe() {
        int depots = 0, mines = 0;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
            if (objectLists->isFx(id)) {
                mines += objectPool[id].tipo == 79;
                continue;
            }
            if (!objectLists->isUnit(id)) continue;
            const tObject& o = objectPool[id];
            if (o.player == 0 && o.tipo == 15 && finished(o)) ++depots;
            windBuilt |= o.player == 0 && o.tipo == 22 && finished(o);
            // The conditional picks which of the two flags is set. The silo counts as finished
            // once it leaves ST_INCOMPLETE, whatever its hit points, unlike the buildings tested
            // with finished().
            if (o.player == 1 && o.tipo == 39) (o.state == ST_INCOMPLETE ? siloGrowing : siloFinished) |= true;
            // The id test keeps the map's own troopers out; the position must lie in columns 15 to
            // 21 and rows 17 to 23.
            if (id > LAST_MAP_OBJECT && o.player == 0 && o.tipo == 2 && std::abs(o.xCel - 18) <= 3 && std::abs(o.yCel - 20) <= 3)
                producedAtRally = true;
        }
        // The count starts from zero each turn, so two finished depots must stand at the same
        // time.
        depotsBuilt |= depots >= 2;
        // Having no mine means something only after one has been seen: with counts of 0, 1, 0 the
        // mine is laid in the second look and gone in the third. Without the mineLaid test the
        // first look would already pass.
        mineWentOff |= mineLaid && mines == 0;
        mineLaid |= mines > 0;
        harvesterReturned |= objectPool[HARVESTER].state == ST_RETURN;
        heapWorked |= objectPool[HEAP].get<int32_t>(OFS_SITE_EXTRACTED) > 0;
        const int32_t income = players->state(0)->creditStats[CRED_INCOME];  // a packed record: read by value
        depotPaid |= income > 0;
        const bool aboard = (objectPool[TROOPER_A].flags & OBJF_OFF_MAP) && (objectPool[TROOPER_B].flags & OBJF_OFF_MAP);
        troopersAboard |= aboard;
        // Both must have been off the map together before their arrival counts, so troopers that
        // merely walked past column 18 do not pass.
        troopersAcross |= troopersAboard && !aboard && objectPool[TROOPER_A].xCel >= 18 && objectPool[TROOPER_B].xCel >= 18;
        // The type is compared too, because the pool slot may since have gone to another unit with
        // the same id.
        reactorGone |= !objectLists->isUnit(REACTOR) || objectPool[REACTOR].tipo != 47;
        observeBay();
        teleported |= objectPool[TELEPORTER].state == ST_TELEPORT;
        airstrike |= objectPool[AIRLIFT].state == ST_AIRSTRIKE;
    }

    // The stalker, hurt by the mine, waits in the recycler's bay off the map
    // while its hit points rise, and comes back out at full hit points.
    void observeBay() {
        const tObject& s = objectPool[STALKER];
        const int hp = s.hp, maxHp = typeInfoOrEmpty(s.tipo).maxHp;
        const bool offMap = (s.flags & OBJF_OFF_MAP) != 0;
        stalkerHurt |= !offMap && hp < maxHp;
        // Being off the map is not enough, since a carried unit is too; the recycler's queue must
        // hold exactly one entry, and that entry must be the stalker.
        const bool inBay = offMap && objectPool[RECYCLER].get<uint8_t>(OFS_PROD_COUNT) == 1 &&
                           objectPool[RECYCLER].get<uint16_t>(OFS_PROD_QUEUE) == STALKER;
        if (inBay) {
            // Compares with the previous look, so it must come before stalkerInBay and bayHp are
            // overwritten. The first look in the bay only records a value; 40 followed by 45 then
            // counts as repair.
            repairedInBay |= stalkerInBay && hp > bayHp;
            stalkerInBay = true;
            bayHp = hp;
        }
        // Without repairedInBay the unhurt stalker at the start of the battle would pass as
        // released.
        releasedRepaired |= repairedInBay && !offMap && hp == maxHp;
    }
};

// Plays the scripted battle in a runner of its own and returns one checksum per turn, the entry at
// index t belonging to turn t + 1.
std::vector<uint64_t> playWorks(const std::string& folder, int turns, WorkSeen& seen) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Works.orders"), orders, error)) << error;
    BattleRunner runner;
    EXPECT_TRUE(runner.load(folder, "Works.MAP", 0, error)) << error;
    runner.setOrders(orders);
    std::vector<uint64_t> sums;
    for (int t = 0; t < turns; ++t) {
        sums.push_back(runner.runTurn());
        seen.observe();
    }
    EXPECT_EQ(runner.droppedOrders(), 0);
    return sums;
}

TEST(WorksBattle, WorkersBuildGatherCarryProduceAndUseTheirSpecialOrdersTheSameWayOnEveryRun) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    WorkSeen seen;
    const std::vector<uint64_t> first = playWorks(dir.path(), 2000, seen);
    EXPECT_TRUE(seen.depotsBuilt) << "an engineer builds a second depot";
    EXPECT_TRUE(seen.windBuilt) << "a second engineer builds a wind generator (reached from the cells beside it)";
    EXPECT_TRUE(seen.harvesterReturned);
    EXPECT_TRUE(seen.heapWorked);
    EXPECT_TRUE(seen.depotPaid) << "the depot paid for the harvester's loads";
    EXPECT_TRUE(seen.troopersAboard);
    EXPECT_TRUE(seen.troopersAcross);
    EXPECT_TRUE(seen.producedAtRally);
    EXPECT_TRUE(seen.mineLaid);
    EXPECT_TRUE(seen.mineWentOff);
    EXPECT_TRUE(seen.stalkerHurt) << "the mine hurts the stalker";
    EXPECT_TRUE(seen.stalkerInBay) << "the recycler calls the hurt stalker into its bay";
    EXPECT_TRUE(seen.repairedInBay) << "its hit points rise in the bay";
    EXPECT_TRUE(seen.releasedRepaired) << "it leaves the bay at full hit points";
    EXPECT_TRUE(seen.siloGrowing);
    EXPECT_TRUE(seen.siloFinished) << "the silo builds itself";
    EXPECT_TRUE(seen.reactorGone) << "the reactor takes itself down";
    EXPECT_TRUE(seen.teleported);
    EXPECT_TRUE(seen.airstrike);
    // This record is only there because playWorks() fills one; the second run is judged by its
    // checksums alone.
    WorkSeen again;
    const std::vector<uint64_t> second = playWorks(dir.path(), 2000, again);
    ASSERT_EQ(first.size(), second.size());
    // ASSERT stops at the first differing turn, which is where to look for the cause; later sums
    // would usually differ as a consequence.
    for (size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "turn " << t + 1;
    // Two equal runs show only that the battle repeats itself. The stored value also catches a
    // change in behaviour that affects both runs alike.
    testsupport::checkGolden("battle_works_2000", first.back());
}

}  // namespace
