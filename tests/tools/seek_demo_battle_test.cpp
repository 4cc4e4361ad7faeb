// The fast seek against its plain form in real battles: on demo maps, while
// the armies move and fight, seeks of random units toward random cells must
// pop the same cells in the same order and leave the same workspace behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random.h"
#include "demo_copy.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "plain_seek.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/movement/move_grid.h"
#include "world/movement/move_unit.h"

namespace {

struct tBattleCase {
    const char* map;
    int gameType;
    const char* orders;  // a stream of the installation, or the text itself
    bool ordersInline;
    int turns;
};

// Every army of the melee heads for the middle, where they meet.
constexpr const char* kMeleeToTheMiddle =
    "2 0 MOVE 64 64 0 all\n2 1 MOVE 64 64 0 all\n2 2 MOVE 64 64 0 all\n2 3 MOVE 64 64 0 all\n"
    "2 4 MOVE 64 64 0 all\n2 5 MOVE 64 64 0 all\n2 6 MOVE 64 64 0 all\n2 7 MOVE 64 64 0 all\n";

uint16_t randomUnit(cRandom& r) {
    for (int tries = 0; tries < 100000; ++tries) {
        const uint16_t id = uint16_t(1 + r.nextInt(kObjectPoolSize - 1));
        if (objectLists->isUnit(id)) return id;
    }
    return 0;
}

struct tTally {
    int seeks = 0, pops = 0, found = 0, ranOut = 0;
};

// One seek of the battle's own workspace against the plain form; the budget
// counter is put back so that the battle goes on as it would have.
void compareOneSeek(cMoveGrid& g, PlainSeek& plain, uint16_t unit, int gx, int gy, tTally& tally) {
    const tObject& o = objectPool[unit];
    const int layer = objectLayer(o);
    const bool danger = !moveunit::ignoresDanger(o);
    const PlainSeek::Outcome want = plain.run(g, layer, danger, o.xNext, o.yNext, gx, gy);
    std::vector<uint16_t> pops;
    const int32_t budget = g.expansions;
    g.expansions = 0;
    g.seekPops = &pops;
    const int got = g.seek(unit, gx, gy);
    g.seekPops = nullptr;
    const int expansions = g.expansions;
    g.expansions = budget;
    SCOPED_TRACE(testing::Message() << "unit " << unit << " from " << int(o.xNext) << "," << int(o.yNext) << " to "
                                    << gx << "," << gy);
    ASSERT_EQ(got, want.result);
    ASSERT_EQ(pops, plain.pops) << "the cells popped and their order";
    ASSERT_EQ(expansions, want.expansions);
    ASSERT_EQ(g.curCost, want.curCost);
    ASSERT_EQ(g.queueCount, want.queueCount);
    ASSERT_EQ(g.queueRanOut(), want.ranOut);
    for (int c = 0; c < kGridCells; ++c) {
        ASSERT_EQ(g.searchGrid[c].cost, plain.grid[c].cost) << "cell " << (c >> 8) << "," << (c & 255);
        ASSERT_EQ(g.searchGrid[c].firstDir, plain.grid[c].firstDir) << "cell " << (c >> 8) << "," << (c & 255);
    }
    ++tally.seeks;
    tally.pops += int(pops.size());
    tally.found += got;
    tally.ranOut += want.ranOut;
}

TEST(SeekDemoBattle, TheSeekPopsAsItsPlainFormOnTheDemoMaps) {
    const tBattleCase cases[] = {
        {"Melee.MAP", 0, kMeleeToTheMiddle, true, 240},
        {"Skirmish.MAP", 0, "Skirmish.orders", false, 240},
        {"Wilds.MAP", 0, "Wilds.orders", false, 120},
        {"Crossroads.MAP", 2, "", true, 60},
    };
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    cRandom r;
    r.setSeed(39);
    PlainSeek plain;
    tTally tally;
    for (const tBattleCase& c : cases) {
        SCOPED_TRACE(c.map);
        std::vector<tScriptedOrder> orders;
        const std::string text = c.ordersInline ? c.orders : testsupport::readFile(dir.file(std::string("Maps/") + c.orders));
        ASSERT_TRUE(parseOrderStream(text, orders, error)) << error;
        BattleRunner runner;
        ASSERT_TRUE(runner.load(dir.path(), c.map, c.gameType, error)) << error;
        runner.setOrders(orders);
        ASSERT_NE(moveGrid, nullptr);
        const int width = moveGrid->mapWidth(), height = moveGrid->mapHeight();
        for (int t = 1; t <= c.turns; ++t) {
            runner.runTurn();
            if (t % 20 != 0) continue;
            for (int i = 0; i < 12; ++i) {
                const uint16_t unit = randomUnit(r);
                if (unit == 0) break;
                // Goals anywhere on the map, the border and taken cells too.
                const int gx = r.nextInt(width), gy = r.nextInt(height);
                compareOneSeek(*moveGrid, plain, unit, gx, gy, tally);
                if (HasFatalFailure()) return;
            }
        }
    }
    EXPECT_GT(tally.seeks, 300);
    EXPECT_GT(tally.found, tally.seeks / 4) << "many seeks reach their goal";
    EXPECT_LT(tally.found, tally.seeks) << "some goals are out of reach";
}

}  // namespace
