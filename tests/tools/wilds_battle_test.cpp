// The wilds battle: a lab researches, a core clones and projects a hologram,
// a trooper patrols a drawn route, gatherers pick up a flag and boxes, and
// critters spawn, wander and flee, and one that a mesmerist incubates turns
// into a swarmer of its side; the run is the same every time.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

#include "demo_copy.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/economy/research_tree.h"
#include "world/movement/route_table.h"

namespace {

// Ids of the map's objects (see the map's layout).
constexpr uint16_t kFlag = 3, kBoxA = 4, kBoxB = 5, kCopied = 8, kPatroller = 10, kLab = 11, kMesmerist = 14,
                   kLastWildsPlaced = 20;
// The critter the mesmerist incubates (the order stream names it).
constexpr uint16_t kIncubated = 117;

struct WildsSeen {
    int critters = 0;      // critters that appeared
    int wanderSteps = 0;   // turns on which a critter stood on another cell
    int fleeing = 0;       // critter turns spent fleeing
    int clones = 0, holograms = 0;
    int labTurns = 0;      // turns the lab spent researching
    int turnarounds = 0;   // the patroller's route direction changed
    int born = 0;          // critters that left their birth and wander
    bool incubated = false;  // the incubated critter carried the mark
    int swarmers = 0;      // type-11 units of the mesmerist's side that appeared
    bool incubatedGone = false;
    bool flagTaken = false;
    bool boxA = false, boxB = false;  // each box was carried at some time
    uint8_t lastPath = PATH_NONE;
    std::map<uint16_t, uint32_t> cellOf;  // critter id -> cell

    void observe() {
        std::map<uint16_t, uint32_t> now;
        for (uint16_t id = kLastWildsPlaced + 1; id < kObjectPoolSize; ++id) {
            if (!objectLists->isUnit(id)) continue;
            const tObject& o = objectPool[id];
            if (o.tipo == 31 && o.player == 1 && !cellOf.count(id) && !seenCopies.count(id)) {
                seenCopies[id] = true;
                ++((o.flags & OBJF_HOLOGRAM) ? holograms : clones);
            }
            if (o.tipo == 11 && o.player == 0 && !seenCopies.count(id)) {
                seenCopies[id] = true;
                ++swarmers;
            }
            if (o.tipo == 50 && o.state == ST_CRITTER && !wandered.count(id)) {
                wandered[id] = true;
                ++born;
            }
            if (id == kIncubated && o.tipo == 50 && (o.flags & OBJF_INCUBATED)) incubated = true;
            if (o.tipo != 50 || o.player != 8) continue;
            now[id] = uint32_t(o.xCel) << 8 | o.yCel;
            const auto before = cellOf.find(id);
            if (before == cellOf.end()) ++critters;
            else if (before->second != now[id]) ++wanderSteps;
            if (o.state == ST_ESCAPING) ++fleeing;
        }
        cellOf = std::move(now);
        incubatedGone = incubatedGone || (incubated && gone(kIncubated, 50));
        flagTaken = flagTaken || gone(kFlag, 62);
        boxA = boxA || gone(kBoxA, 54);
        boxB = boxB || gone(kBoxB, 57);
        if (objectPool[kLab].get<uint8_t>(OFS_LAB_RESEARCHING)) ++labTurns;
        const uint8_t path = objectPool[kPatroller].order.path;
        if (path != PATH_NONE && lastPath != PATH_NONE && (path & 0x80) != (lastPath & 0x80)) ++turnarounds;
        lastPath = path;
    }
    static bool gone(uint16_t id, uint16_t type) {
        return !objectLists->isLive(id) || objectPool[id].tipo != type || (objectPool[id].flags & OBJF_OFF_MAP);
    }
    std::map<uint16_t, bool> seenCopies, wandered;
};

std::vector<uint64_t> playWilds(const std::string& folder, int turns, WildsSeen& seen) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Wilds.orders"), orders, error)) << error;
    BattleRunner runner;
    EXPECT_TRUE(runner.load(folder, "Wilds.MAP", 0, error)) << error;
    runner.setOrders(orders);
    EXPECT_EQ(int(objectPool[kFlag].tipo), 62);
    EXPECT_EQ(int(objectPool[kCopied].tipo), 31);
    EXPECT_EQ(int(objectPool[kLab].tipo), 19);
    EXPECT_EQ(int(objectPool[kMesmerist].tipo), 3);
    EXPECT_EQ(int(objectPool[kMesmerist].variant), 0) << "the mesmerist plays hero 0";
    std::vector<uint64_t> sums;
    for (int t = 0; t < turns; ++t) {
        sums.push_back(runner.runTurn());
        seen.observe();
    }
    EXPECT_EQ(runner.droppedOrders(), 0);
    EXPECT_EQ(researchTree->isCompleted(20, 0), 1) << "the laboratory finished the Rocket Squad";
    EXPECT_EQ(routeTable.length(0, 0), 3);
    return sums;
}

TEST(WildsBattle, LabsResearchCopiesAppearARouteIsPatrolledPickupsAreMadeAndCrittersLiveTheSameWayOnEveryRun) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    WildsSeen seen;
    const std::vector<uint64_t> first = playWilds(dir.path(), 600, seen);
    std::printf("wilds battle: %d critters, %d wander steps, %d turns fleeing, %d clones, %d holograms, %d lab turns, "
                "%d turnarounds, flag %s, %d boxes taken, %d born, incubated %d, %d swarmers\n",
                seen.critters, seen.wanderSteps, seen.fleeing, seen.clones, seen.holograms, seen.labTurns,
                seen.turnarounds, seen.flagTaken ? "taken" : "left", int(seen.boxA) + int(seen.boxB), seen.born,
                int(seen.incubated), seen.swarmers);
    EXPECT_GT(seen.labTurns, 0);
    EXPECT_EQ(seen.clones, 1);
    EXPECT_EQ(seen.holograms, 1);
    EXPECT_GE(seen.turnarounds, 2) << "the patroller walks its route there and back again";
    EXPECT_TRUE(seen.flagTaken) << "the human gatherer stands next to the robot flag";
    EXPECT_TRUE(seen.boxA && seen.boxB) << "each robot gatherer stands next to a box";
    EXPECT_GT(seen.critters, 0);
    EXPECT_GT(seen.wanderSteps, 0);
    EXPECT_GT(seen.fleeing, 0) << "the hunted critter runs";
    EXPECT_EQ(seen.born, seen.critters) << "every critter left its birth";
    EXPECT_TRUE(seen.incubated) << "the mesmerist's dart struck the critter";
    EXPECT_TRUE(seen.incubatedGone) << "the incubated critter turned";
    EXPECT_GE(seen.swarmers, 1) << "swarmers of the mesmerist's side took the places of the critters it incubated";
    WildsSeen again;
    const std::vector<uint64_t> second = playWilds(dir.path(), 600, again);
    ASSERT_EQ(first.size(), second.size());
    for (size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "turn " << t + 1;
    testsupport::checkGolden("battle_wilds_600", first.back());
}

TEST(WildsBattle, RouteLinesAndRouteReferencesOfTheOrderStreamAreReadOrRefused) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    ASSERT_TRUE(parseOrderStream("3 2 PATH 10 12 4 add\n3 2 PATH 2 0 4 kind\n5 2 PATROL@132 1 1 0 7\n", orders, error))
        << error;
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_TRUE(orders[0].isRoute);
    EXPECT_EQ(int(orders[0].route.operation), int(ROUTE_ADD_POINT));
    EXPECT_EQ(int(orders[0].route.player), 2);
    EXPECT_EQ(int(orders[0].route.route), 4);
    EXPECT_EQ(int(orders[0].route.x), 10);
    EXPECT_EQ(int(orders[0].route.y), 12);
    EXPECT_EQ(int(orders[1].route.operation), int(ROUTE_SET_KIND));
    EXPECT_EQ(int(orders[1].route.kind), 2);
    EXPECT_FALSE(orders[2].isRoute);
    EXPECT_EQ(int(orders[2].order.order), int(ORDEM_PATROL));
    EXPECT_EQ(int(orders[2].order.path), 132);
    // A route of 12 or more, an unknown operation, a reference past 255 or without digits.
    for (const char* bad : {"1 0 PATH 1 1 12 add\n", "1 0 PATH 1 1 0 draw\n", "1 0 PATROL@256 1 1 0 all\n",
                            "1 0 PATROL@ 1 1 0 all\n"}) {
        EXPECT_FALSE(parseOrderStream(bad, orders, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

}  // namespace
