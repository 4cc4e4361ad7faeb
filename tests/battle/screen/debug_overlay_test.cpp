// The debug overlay's pages: what each mode shows, and where it shows nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/game_setup.h"
#include "base/random.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/debug_overlay.h"
#include "battle/commands/multi.h"
#include "battle_world.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/order.h"

namespace {

// The overlay reads its data through globals, so each test points them at the fixture's own
// records. `savedMulti` is taken when the fixture is constructed, before SetUp replaces the
// global.
struct DebugOverlay : ::testing::Test {
    BattleWorld world;
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    tBatInfo info = {};
    tGameSetup setup = {};
    cMulti commands;
    cMulti* savedMulti = multi;

    void SetUp() override {
        ensureHeap();
        std::memset(view.get(), 0, sizeof(tInterf));
        interf = view.get();
        resetBatInfo(info);
        batInfo = &info;
        setup.singlePlayer = 1;
        // The records are passed by address. Tests can therefore change `setup` and `info`
        // afterwards without binding again.
        commands.bind(&setup, nullptr, &info, view.get());
        multi = &commands;
    }
    void TearDown() override {
        interf = nullptr;
        batInfo = nullptr;
        multi = savedMulti;
        // The object lies in the global pool and outlives the fixture, so its fields must be reset
        // for the tests that follow.
        resetObjectRecord(objectPool[7]);
    }
    static std::vector<std::string> texts(const std::vector<tDebugLine>& lines) {
        std::vector<std::string> out;
        // The blank is added only when there is a value, so a line that is all label has none at
        // its end.
        for (const tDebugLine& l : lines) out.push_back(l.label + (l.value.empty() ? "" : " " + l.value));
        return out;
    }
    void selectObject(uint16_t tipo, uint8_t order, uint8_t state, uint8_t guard) {
        tObject& o = objectPool[7];
        o.tipo = tipo;
        // The page prints these fields in another order: 300 first, then the cell (10,11), then
        // the last byte in hex as AB.
        o.order = tOrder{order, 10, 11, 300, 0xAB};
        o.state = state;
        o.stMoveGuard = guard;
        o.xCel = 12, o.yCel = 13, o.xMem = 14, o.yMem = 15;
        o.refCont = 2;
        o.contOrders = 3;
        reinterpret_cast<uint8_t*>(&o)[161] = 9;
        view->selectionKind = 1;
        view->selectionSingle = 7;
    }
};

TEST_F(DebugOverlay, TheObjectPageNamesWhatHasANameAndNumbersTheRest) {
    struct Case {
        const char* name;
        uint16_t tipo;
        uint8_t order, state, guard;
        std::vector<std::string> lines;
    } cases[] = {
        {"a unit with named fields", 3, ORDEM_PATROL, 31, 3,
         {"obj = 7", "order = ORDEM_PATROL 300 (10,11) AB", "state = ST_PATROL", "stMoveGuard = ST_MOVE",
          "xCel,yCel = 12,13", "xMem,yMem = 14,15", "refCont = 2", "tipo = 3", "contOrders = 3"}},
        {"numbers beyond the name tables", 3, 93, 88, 5,
         {"obj = 7", "order = 93? 300 (10,11) AB", "state = 88 ???", "stMoveGuard = 5?", "xCel,yCel = 12,13",
          "xMem,yMem = 14,15", "refCont = 2", "tipo = 3", "contOrders = 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectObject(c.tipo, c.order, c.state, c.guard);
        EXPECT_EQ(texts(debugOverlayLines(DEBUG_OBJECT)), c.lines);
    }
    EXPECT_STREQ(debugReferenceLabel(DEBUG_OBJECT), "stMoveGuard ");
}

TEST_F(DebugOverlay, TheObjectPageShowsNothingWhereCheatsDoNotCount) {
    selectObject(3, ORDEM_GUARD, 1, 0);
    setup.singlePlayer = 0;
    setup.gameType = 0;
    EXPECT_TRUE(debugOverlayLines(DEBUG_OBJECT).empty()) << "a multiplayer game of the first kind";
    // Outside single player the game type decides, and type 2 gives the full nine lines. The last
    // check keeps that setup, so only the selection kind can empty the page.
    setup.gameType = 2;
    EXPECT_EQ(debugOverlayLines(DEBUG_OBJECT).size(), 9u);
    view->selectionKind = 2;
    EXPECT_TRUE(debugOverlayLines(DEBUG_OBJECT).empty()) << "only one selected object";
}

TEST_F(DebugOverlay, TheNetworkPageDiffersOnHostAndClient) {
    info.netStats.ordersSent = 5;
    info.netStats.numPend = 2;
    // 99.99996 ms for 12 ticks makes 8.33333 ms a tick. The loss of 12.9 is likewise cut to 12,
    // while avgRefresh keeps its decimals.
    info.netStats.avgLatency = 12.0f;     // ticks: 99.99996 ms shown truncated
    info.netStats.avgPacketLoss = 12.9f;
    info.netStats.avgRefresh = 0.5f;
    info.netStats.avgRepOrder = 1.25f;
    commands.isHost = 0;
    EXPECT_EQ(texts(debugOverlayLines(DEBUG_NETWORK)),
              (std::vector<std::string>{"ordersSent = 5", "waitSync = 0", "accTicks = 0", "accTimer = 0",
                                        "ticksFailed = 0", "maxTick = 0", "avgRefresh = 0.500000",
                                        "avgLatency = 99ms", "avgPacketLoss = 12%", "numPend = 2"}));
    EXPECT_STREQ(debugReferenceLabel(DEBUG_NETWORK), "avgPacketLoss ");
    commands.isHost = 1;
    const std::vector<std::string> host = texts(debugOverlayLines(DEBUG_NETWORK));
    // The host's list is one line shorter than the client's, so its size must be certain before
    // lines are picked by index.
    ASSERT_EQ(host.size(), 9u);
    EXPECT_EQ(host[2], "ordersRepeated = 0");
    EXPECT_EQ(host[8], "avgRepOrder = 1.25");
    EXPECT_STREQ(debugReferenceLabel(DEBUG_NETWORK), "ordersRepeated ");
}

TEST_F(DebugOverlay, TheCountingPages) {
    info.fps = 7;
    // A known seed makes the memory page's third line exact. The number of allocated nodes depends
    // on the heap, so only the start of that line is compared: rfind from position 0 can match
    // nowhere else.
    world.random.setSeed(2330247);
    EXPECT_EQ(texts(debugOverlayLines(DEBUG_FPS)), std::vector<std::string>{"FPS = 07"});
    const std::vector<std::string> memory = texts(debugOverlayLines(DEBUG_MEMORY));
    ASSERT_EQ(memory.size(), 4u);
    EXPECT_EQ(memory[0], "Total units = 0");
    EXPECT_EQ(memory[2], "rnd->seed = 2330247.0");
    EXPECT_EQ(memory[3].rfind("Allocated nodes = ", 0), 0u);
    for (int32_t mode : {int32_t(DEBUG_OFF), int32_t(DEBUG_REDRAW_CELLS), int32_t(DEBUG_FOG_CLASSES), 8})
        EXPECT_TRUE(debugOverlayLines(mode).empty()) << mode;
}

}  // namespace
