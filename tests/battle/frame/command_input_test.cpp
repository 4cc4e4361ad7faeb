// The command step of the interface frame: the modifier keys, a tab frame,
// the minimap's target table, and orders that travel the send road to the
// units' queues.
#include <gtest/gtest.h>

#include "base/timer_lib.h"
#include "battle/frame/command_input.h"
#include "battle/input/command_orders.h"
#include "battle/frame/interface_frame.h"
#include "battle/input/map_targeting.h"
#include "battle/screen/minimap.h"
#include "battle/commands/multi.h"
#include "command_fixture.h"
#include "net/loop_transport.h"
#include "net/protocol.h"
#include "world/orders/order_handlers.h"

namespace {


using CommandInput = CommandFixture;

// Bit 0x80 marks an order as queued. Shift alone turns the move, 2, into 0x82; with alt it first
// becomes the formation move, 5, and then 0x85. An order that already has the bit keeps it, and no
// order stays 0 whatever keys are held.
TEST_F(CommandInput, ModifierKeysTurnMovesIntoFormationAndQueueAnyOrder) {
    struct Case {
        uint8_t code;
        bool alt, shift;
        uint8_t sent;
    } const cases[] = {
        {ORDEM_MOVE, true, false, ORDEM_MOVE_FORM},   {ORDEM_MOVE, true, true, 0x85},
        {ORDEM_ATTACK, true, false, ORDEM_ATTACK},    {ORDEM_MOVE, false, true, 0x82},
        {ORDEM_MAKE | 0x80, false, true, ORDEM_MAKE | 0x80}, {0, true, true, 0},
        {ORDEM_MOVE | 0x80, true, false, ORDEM_MOVE | 0x80},  // only the plain move
    };
    for (const Case& c : cases) {
        // Order and effects are both cleared per case, so the marker count below is 0 or 1 for
        // this case alone.
        forget();
        effects.reset();
        v->view->pendingOrder.order = c.code;
        v->view->pendingMarkerKind = 3;
        mouseState.input.alt = c.alt;
        mouseState.input.shift = c.shift;
        processCommandInput();
        EXPECT_EQ(order().order, c.sent) << int(c.code) << " alt " << c.alt << " shift " << c.shift;
        // A marker is shown only when an order was given, though pendingMarkerKind is set in every
        // case.
        EXPECT_EQ(effects.count(), c.code ? 1 : 0);
        if (c.code) {
            EXPECT_EQ(effects.marker(0).kind, MARKER_GROUND);
        }
    }
}

TEST_F(CommandInput, AFrameThatSwitchesTheModeGivesNoOrder) {
    select({object(0, T_TANK)});
    // Everything an order would need is present: an order mode, a marker kind, the right button
    // and shift. Only the tab click in the same frame holds it back, and the order mode survives
    // for the next frame.
    v->view->orderMode = 17;
    v->view->pendingMarkerKind = 3;
    mouseState.clickKind = CLICK_HOTSPOT;  // the route tab, released over the map's edge
    mouseState.event.hotspot = 14;
    mouseState.input.right = BUTTON_PRESSED;
    mouseState.input.shift = 1;
    processCommandInput();
    EXPECT_EQ(v->view->interfaceMode, 14);
    EXPECT_EQ(order().order, 0);
    EXPECT_EQ(mode(), 17);
    EXPECT_EQ(effects.count(), 0);
}

TEST_F(CommandInput, ThePanelsTakeInputInTheirModesAndTheMapInEvery) {
    select({object(0, T_TANK)});
    // Static because the hook is a plain function pointer and its lambda cannot capture a local.
    // It is cleared first, since a static keeps its contents if the test runs again.
    static std::vector<int32_t> inputs;
    inputs.clear();
    commandLinks.modeInput = [](int32_t m) { inputs.push_back(m); };
    v->view->interfaceMode = 15;
    v->view->orderMode = 17;
    mouseState.clickKind = CLICK_GROUND;  // a target click outside the unit panel mode
    processCommandInput();
    EXPECT_EQ(order().order, 0);
    // The panel handler ran exactly once, with the current interface mode, even though the target
    // click gave no order.
    EXPECT_EQ(inputs, std::vector<int32_t>{15});
    v->view->orderMode = kNone;
    mouseState.clickKind = CLICK_GROUND_RIGHT;
    mouseState.input.right = BUTTON_PRESSED;
    processCommandInput();
    EXPECT_EQ(order().order, ORDEM_MOVE) << "right-click orders work in the message mode";
}

TEST_F(CommandInput, AnOrderModeEndedElsewhereEndsThePlacing) {
    // Placing lasts only as long as an order mode does: with kNone the step clears the flag, with
    // mode 34 it leaves it set.
    v->view->placementActive = 1;
    v->view->orderMode = kNone;
    processCommandInput();
    EXPECT_EQ(v->view->placementActive, 0);
    v->view->placementActive = 1;
    v->view->orderMode = 34;
    processCommandInput();
    EXPECT_EQ(v->view->placementActive, 1);
}

// --- the minimap's targets ---

struct MinimapCase {
    // One press on the minimap and what it must lead to. A code of 0 means the target is refused,
    // and then text is the number of the message shown; ends tells whether the order mode is over
    // afterwards.
    int32_t mode;
    int32_t what;   // the minimap class: 0/1 an object, 2/3 a remembered building, 4 nothing
    uint16_t object;
    uint8_t code;
    uint16_t target;
    // 1 marks an object, 2 a remembered building and 3 bare ground.
    int32_t marker;
    int32_t text;
    bool ends;
};

TEST_F(CommandInput, MinimapTargetsByWhatLiesAtTheCell) {
    // The positions decide the outcomes: the enemy is 4 cells from the tower, inside its range of
    // 6, while the far tank is 30 cells off on both axes and is refused with text 366.
    const uint16_t tank = object(0, T_TANK, 10, 10), tower = object(0, T_TOWER, 30, 30), robot = object(0, T_ROBOT, 5, 5),
                   enemy = object(1, T_TANK, 34, 30), far = object(1, T_TANK, 60, 60), factory = object(0, T_FACTORY, 40, 40),
                   site = object(kNeutralPlayer, T_DEPOSIT, 21, 20);
    types[T_TOWER].range = 6;
    objectPool[robot].hp = 10;
    objectPool[tank].set<int32_t>(OFS_HOLOGRAM_CHARGE, 100 << 16);
    // A cell is packed as x * 100 + y, so (20, 20) is 2020. This stays unambiguous while y is
    // below 100.
    const int32_t C = 2020;  // the pressed cell
    struct Row {
        uint16_t selected;
        MinimapCase c;
    } const rows[] = {
        // The gather targets the object the hit test found, beside the pressed cell.
        {tank, {47, 0, site, ORDEM_GATHER, site, 1, 0, true}},
        {tank, {47, 4, 0, ORDEM_GATHER, 0, 3, 0, true}},
        {tank, {47, 2, 0, ORDEM_GATHER, 0, 2, 0, true}},
        {tower, {20, 1, enemy, ORDEM_ATTACK, enemy, 1, 0, true}},
        {tower, {20, 1, far, 0, 0, 0, 366, false}},
        {tank, {112, 1, enemy, ORDEM_HOLOGRAM, enemy, 1, 0, false}},  // stays selected
        {tank, {125, 0, robot, ORDEM_REPAIR_UNIT, robot, 1, 0, false}},
        {tank, {24, 4, 0, 0, 0, 0, 368, false}},
        {tank, {30, 0, factory, ORDEM_DEMOLISH, factory, 1, 0, true}},
        {tank, {53, 2, 0, 0, 0, 0, 415, false}},
        {tank, {49, 4, 0, ORDEM_SABOTAGE, 0, 3, 0, true}},
    };
    for (const Row& r : rows) {
        const MinimapCase& c = r.c;
        forget();
        select({r.selected});
        mouseState.hitGhost.type = T_DEPOSIT;
        v->view->orderMode = c.mode;
        // Cleared before each call, so the check for 1 below proves that this press was taken,
        // refused or not.
        v->view->minimapPressUsed = 0;
        EXPECT_TRUE(applyMinimapTarget(c.mode, c.what, c.object, 20, 20)) << c.mode;
        const std::string what = "mode " + std::to_string(c.mode) + " class " + std::to_string(c.what);
        EXPECT_EQ(order().order, c.code) << what;
        EXPECT_EQ(shown(), c.text ? "T" + std::to_string(c.text) : "") << what;
        EXPECT_EQ(mode() == kNone, c.ends) << what;
        EXPECT_EQ(v->view->minimapPressUsed, 1) << what;
        if (c.code) {
            EXPECT_EQ(order().obj, c.target) << what;
            EXPECT_EQ(v->view->pendingMarkerKind, c.marker) << what;
            // An order on an object goes to the object's own cell: the deposit at (21, 20) gives
            // 2120, not the pressed 2020. The attack is the exception and keeps the pressed cell.
            const bool onObject = c.marker == 1 && c.code != ORDEM_ATTACK;
            const tObject& t = objectPool[c.target];
            EXPECT_EQ(order().x * 100 + order().y, onObject ? t.xCel * 100 + t.yCel : C) << what;
        }
    }
    // False hands the press back to the caller, which is how the minimap comes to deal with it
    // itself.
    EXPECT_FALSE(applyMinimapTarget(17, 4, 0, 20, 20)) << "plain ground orders are the minimap's own";
    select({tank});
    EXPECT_FALSE(applyMinimapTarget(20, 1, enemy, 20, 20)) << "only the artillery aims at the object";
}

TEST_F(CommandInput, TheMinimapPressReachesTheTargetTable) {
    cMinimap minimap;
    minimap.layout(64, 64, 64, 64, 0, 0, 0);
    const uint16_t site = object(kNeutralPlayer, T_DEPOSIT, 21, 20);
    select({object(0, T_GATHERER)});
    v->view->orderMode = 47;
    mouseState = {};
    mouseState.clickKind = CLICK_MINIMAP;
    // Works back from cell (20, 20) to the mouse position. Only x is taken relative to the view; y
    // is used as it is.
    mouseState.input.x = minimap.originX() + 20 - v->video->viewX;
    mouseState.input.y = minimap.originY() + 20;
    mouseState.minimapClass = MINI_FRIEND;
    mouseState.hitObject = site;
    runMinimapInput(&minimap);
    mouseState = {};
    EXPECT_EQ(order().order, ORDEM_GATHER);
    EXPECT_EQ(order().obj, site);
}

// --- the send road ---

struct CommandRoad : CommandFixture {
    // Time moves only when sendAndRun() adds to it, which makes the turns independent of the
    // machine's speed. It is static because the network and the timer take a plain function
    // pointer.
    static inline uint32_t clockMs = 0;
    static uint32_t clock() { return clockMs; }
    // The declaration order matters: members are destroyed in reverse, so the command object and
    // the session go before the timer and the network they were given.
    cLoopNetwork net{clock};
    cTimerLib timer{clock};
    cProtocol session;
    tGameSetup setup = {};
    tBatInfo info = {};
    cMulti m;
    // Saved when the fixture is constructed, before SetUp replaces a hook, so TearDown can put the
    // real table back.
    tPlayerTableHooks savedTableHooks = playerTableHooks;

    void SetUp() override {
        CommandFixture::SetUp();
        playerTableHooks.disableComputerPlayer = [](int32_t) {};
        clockMs = 0;
        resetBatInfo(info);
        setup.singlePlayer = 1;
        setup.slotCount = 3;
        for (int s = 0; s < 3; ++s) {
            setup.slots[s].netId = s + 1;
            setup.slots[s].mapPlayer = uint8_t(s);
        }
        timer.init(120);
        timer.start();
        // The timer must already run and the slots be filled in. Network id 1 is slot 0, the
        // player whose units the test commands, and the command object is bound before its session
        // starts.
        ASSERT_EQ(session.init(net.join(1), &timer, kBattleProtocolSizes), 1);
        m.bind(&setup, &session, &info, v->view.get());
        ASSERT_NE(m.startSession(0, 0, 1, &timer), 0);
    }
    void TearDown() override {
        playerTableHooks = savedTableHooks;
        CommandFixture::TearDown();
    }
    // The frame's order goes out and its turn runs; the unit's last queued order.
    tOrder sendAndRun(uint16_t unit) {
        // Sends the pending order, then drives six turns so that it can come back through the
        // session and be executed. The return value is the last order in the unit's queue, or an
        // all-zero one if the queue is empty.
        m.sendLocalCommands();
        tOrder last{};
        for (int turn = 0; turn < 6; ++turn) {
            // The bound keeps a session that never yields a turn from hanging the test. The clock
            // advances by 1 ms only when no turn was ready.
            for (int i = 0; i < 100000; ++i) {
                session.pump();
                int32_t t = 0;
                if (session.nextTick(t) == 2) {
                    m.executeTurn(t);
                    break;
                }
                clockMs += 1;
            }
        }
        world.orders.forEach(unit, [&](const tOrder& o, bool) { last = o; });
        return last;
    }
};

TEST_F(CommandRoad, ButtonTargetAndModifiedOrdersReachTheUnitsQueues) {
    const uint16_t tank = object(0, T_TANK, 10, 10), enemy = object(1, T_TANK, 20, 20);
    select({tank});
    mouseState.clickKind = CLICK_HOTSPOT;
    mouseState.event.hotspot = 20;  // attack: wait for the target
    processCommandInput();
    // Each processCommandInput() call stands for one frame, so the button click is wiped before
    // the target click is set up.
    mouseState = {};
    mouseState.clickKind = CLICK_OBJECT;
    mouseState.clickList[0] = enemy;
    mouseState.clickCount = 1;
    processCommandInput();
    tOrder queued = sendAndRun(tank);
    // The mask drops the queue bit, so only the kind of order is compared.
    EXPECT_EQ(queued.order & 0x7F, ORDEM_ATTACK);
    EXPECT_EQ(queued.obj, enemy);
    mouseState = {};
    mouseState.clickKind = CLICK_GROUND_RIGHT;
    mouseState.input.right = BUTTON_PRESSED;
    mouseState.input.shift = 1;
    // Cells are 48 by 24 pixels, and 3 pixels in keeps the point clear of the border: 243 / 48 is
    // column 5 and 147 / 24 is row 6, to which the view's own position is added below.
    mouseState.input.x = 5 * 48 + 3;
    mouseState.input.y = 6 * 24 + 3;
    processCommandInput();
    queued = sendAndRun(tank);
    EXPECT_EQ(queued.order, ORDEM_MOVE | 0x80) << "shift queues the move behind the attack";
    EXPECT_EQ(queued.x, v->x() + 5);
    EXPECT_EQ(queued.y, v->y() + 6);
}

}  // namespace
