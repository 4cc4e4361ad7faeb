// The command layer: job schedule, speed control, pause charge, system
// commands, unit-order distribution, and messages of the wrong sender.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/app_state.h"
#include "base/timer_lib.h"
#include "battle/frame/console.h"
#include "battle/panels/economy_panel.h"
#include "battle/frame/game_menu.h"
#include "battle/input/interface_modes.h"
#include "battle/panels/message_boxes.h"
#include "battle/input/mouse_input.h"
#include "battle/commands/multi.h"
#include "battle/panels/route_panel.h"
#include "battle/screen/screen_composition.h"
#include "battle_world.h"
#include "global_heap.h"
#include "net/loop_transport.h"
#include "net/protocol.h"
#include "world/combat/damage.h"
#include "world/economy/economy.h"
#include "world/map/map_size.h"
#include "world/movement/route_table.h"
#include "world/rules/trigger_data.h"

namespace {

// A battle of three players with no network session behind the command layer. Tests hand encoded
// messages straight to executeSystemCommand and executeUnitOrder, or fill info and view and call
// one method of m, then read the result from the world's tables. Player 0 is local, so a test that
// needs somebody else uses player 1 or 2.
struct MultiFixture : ::testing::Test {
    BattleWorld world;
    cEconomy money;
    tGameSetup setup = {};
    tBatInfo info = {};
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    cMulti m;
    // Copy of the global player table hooks. SetUp replaces one of them, and TearDown must put the
    // copy back or the replacement would stay in force for later tests of the same program.
    tPlayerTableHooks savedTableHooks;

    void SetUp() override {
        ensureHeap();
        // The global points at a member of this fixture, so every test works on its own purse.
        // TearDown clears it before the member is destroyed.
        economy = &money;
        ASSERT_EQ(world.table.allocate(3), 1);
        world.table.setLocal(0, 0);
        world.map.width = world.map.height = 64;
        resetBatInfo(info);
        std::memset(view.get(), 0, sizeof(tInterf));
        // The base fixture is a networked game of type 0. Tests that depend on another kind of
        // game change setup themselves; m was bound to its address and sees the change without a
        // new bind.
        setup.singlePlayer = 0;
        setup.gameType = 0;
        setup.slotCount = 3;
        for (int s = 0; s < 3; ++s) {
            // Network ids run from 1 to 3 while map players run from 0 to 2. The session tests
            // lean on this: the machine with id 2 belongs to slot 1 and map player 1.
            setup.slots[s].netId = s + 1;
            setup.slots[s].mapPlayer = uint8_t(s);
        }
        // No session is bound here. A test that binds its own local session has to bind nullptr
        // again before that session goes out of scope, because m outlives it.
        m.bind(&setup, nullptr, &info, view.get());
        savedTableHooks = playerTableHooks;
        // An empty hook takes the call, so a player who gives up or drops out in a test changes
        // the player table and nothing beyond it.
        playerTableHooks.disableComputerPlayer = [](int32_t) {};
    }
    void TearDown() override {
        economy = nullptr;
        playerTableHooks = savedTableHooks;
    }

    // Takes a fresh unit from the world's lists and fills in no more than its owner and cell,
    // which is what order distribution and the formation arithmetic in these tests work from.
    // Returns the id used in order messages.
    uint16_t unit(int player, int x, int y) {
        const uint16_t id = world.lists.allocUnit();
        objectPool[id].player = uint8_t(player);
        objectPool[id].xCel = uint8_t(x);
        objectPool[id].yCel = uint8_t(y);
        return id;
    }
    // Runs an order message of `player` with `ids` as if its turn came.
    void order(int player, uint8_t code, int x, int y, std::vector<uint16_t> ids, int sender = -1) {
        uint8_t msg[kCommandBufferBytes];
        // Path byte and spare byte keep neutral values, so the order code, the target cell and the
        // list of units are what a test varies.
        tOrder o{code, uint8_t(x), uint8_t(y), 0, PATH_NONE};
        const int32_t n = encodeOrderMsg(o, senderByteOf(player, 0), ids.data(), int32_t(ids.size()), false, msg);
        // The sender byte inside the message names `player`, while the last argument is the player
        // whose block carried it. The two differ when a test passes `sender`, which is how an
        // order in somebody else's name is made.
        m.executeUnitOrder(msg, n, sender < 0 ? player : sender);
    }
    // Counts by walking the unit's queue, so orders put in front and orders put behind are counted
    // alike.
    int queued(uint16_t id) {
        int n = 0;
        world.orders.forEach(id, [&](const tOrder&, bool) { ++n; });
        return n;
    }
    // The walk visits the whole queue, so a flag keeps the first order it meets and ignores the
    // rest. An empty queue gives a zeroed order, which is why tests usually check queued() as
    // well.
    tOrder first(uint16_t id) {
        tOrder out{};
        bool seen = false;
        world.orders.forEach(id, [&](const tOrder& o, bool) {
            if (!seen) out = o;
            seen = true;
        });
        return out;
    }
};

TEST(Multi, TheFirstSixteenStepsRunTheJobScheduleAndWrap) {
    cMulti m;
    // Each call to nextJob advances the schedule by one step, so the list has to be compared in
    // order on a fresh cMulti. Job 103 takes every second step and the last one as well, nine of
    // sixteen; two steps carry job 0.
    const int32_t expected[16] = {103, 101, 103, 100, 103, 104, 103, 0, 103, 102, 103, 0, 103, 104, 103, 103};
    for (int32_t job : expected) EXPECT_EQ(m.nextJob(), job);
}

// The speed is raised from 2 to 4 in both cases. Requests of 3 lie above the old effective speed,
// so nobody holds the game back: the effective speed becomes 4 and the requests move up to 5.
// Requests of 2 ask for no more than the game already runs at, so speed and requests stay at 2.
TEST_F(MultiFixture, RaisingTheSpeedFollowsTheRequestsOnlyWhenNobodyAsksForLess) {
    struct Case {
        int32_t request;  // of players 0 and 1
        int32_t effective;
        int32_t requestAfter;
    } cases[] = {{3, 4, 5}, {2, 2, 2}};
    for (const Case& c : cases) {
        m.setConfiguredSpeed(2);
        info.effectiveSpeed = 2;
        // -1 means that a player has no request. Player 2 keeps it in both cases, which shows that
        // raising the speed does not turn an absent request into a number.
        for (int32_t& r : info.speedRequests) r = -1;
        info.speedRequests[0] = info.speedRequests[1] = c.request;
        m.setSpeed(4);
        EXPECT_EQ(int32_t(info.effectiveSpeed), c.effective) << c.request;
        EXPECT_EQ(int32_t(info.speedRequests[0]), c.requestAfter) << c.request;
        // An absent request must not be shifted along with the real ones.
        EXPECT_EQ(int32_t(info.speedRequests[2]), -1);
    }
}

TEST_F(MultiFixture, ASlowMachineAsksForALowerSpeedAfterTwoAndAHalfSecondsAndForMoreWhenFast) {
    // A slow machine asks for one step less and a fast one for one step more: 6 frames at speed 4
    // asks for 3, and 17 frames at speed 3 asks for 4. The middle class asks for nothing, and
    // neither does a slow machine at speed 0, where there is no lower step.
    struct Case {
        int32_t fps;
        int32_t speed;
        int32_t asks;  // -1: no request
    } cases[] = {{6, 4, 3}, {12, 3, -1}, {17, 3, 4}, {3, 0, -1}};
    for (const Case& c : cases) {
        info.effectiveSpeed = c.speed;
        info.speedRequests[0] = c.speed;
        info.fps = c.fps;
        // The class is set by hand to match the frame rate: up to 7 is slow, 8 to 16 is middling,
        // 17 and more is fast. The cases 6, 12 and 17 cover the three classes.
        info.fpsClass = c.fps <= 7 ? 0 : c.fps <= 16 ? 1 : 2;
        // One count past the waiting time. At 120 counts a second, 300 counts are the two and a
        // half seconds of the test's name.
        info.fpsClassTime = 301;
        info.fpsClassStamp = 0;
        // A first byte of 0 marks the slot as empty. Without clearing it, a request written by the
        // case before would be taken for this one's.
        view->pendingSystemCommand.bytes[0] = 0;
        m.adaptSpeed();
        if (c.asks < 0) {
            EXPECT_EQ(view->pendingSystemCommand.bytes[0], 0) << c.fps;
        } else {
            EXPECT_EQ(view->pendingSystemCommand.bytes[0], CMD_SPEED_REQUEST) << c.fps;
            EXPECT_EQ(view->pendingSystemCommand.bytes[1], c.asks) << c.fps;
        }
        // The waiting time starts again whether or not a request was made, so a machine that stays
        // slow has to wait the full time before it asks again.
        EXPECT_EQ(int32_t(info.fpsClassTime), 0);
    }
}

// A single-player session over a loop transport whose turns carry `blocks`.
struct TurnFixture : MultiFixture {
    // The clock is a plain function without a context, so its time has to be static. It is shared
    // by the tests built on this fixture and is set back to 0 in SetUp.
    static inline uint32_t clockMs = 0;
    static uint32_t clock() { return clockMs; }
    cLoopNetwork net{clock};
    cTimerLib timer{clock};
    // Declared after the network and the timer because it works with both. Members are destroyed
    // in reverse order, so the session goes first.
    cProtocol session;

    void SetUp() override {
        // The base fixture binds m without a session. The second bind below replaces that, and it
        // has to come before startSession, which starts the session m is bound to.
        MultiFixture::SetUp();
        clockMs = 0;
        setup.singlePlayer = 1;
        timer.init(120);
        timer.start();
        const tProtocolSizes& sizes = kBattleProtocolSizes;
        ASSERT_EQ(session.init(net.join(1), &timer, sizes), 1);
        m.bind(&setup, &session, &info, view.get());
        ASSERT_NE(m.startSession(0, 0, 1, &timer), 0);
    }
    // Runs the clock until the next turn is due and executes it; its number.
    int32_t nextTurn() {
        // Time moves by one millisecond, and only when no turn is due, so a turn runs at the first
        // millisecond it can. nextTick answers 2 when a turn is ready to be executed. If none
        // comes within 100000 steps the result is -1 instead of an endless loop.
        for (int i = 0; i < 100000; ++i) {
            session.pump();
            int32_t turn = 0;
            if (session.nextTick(turn) == 2) {
                m.executeTurn(turn);
                return turn;
            }
            clockMs += 1;
        }
        return -1;
    }
};

// At speed 2 a step lasts 8 ticks, so a paused turn costs 8 * 3 = 24. Ten turns take 240 of the
// 1000 and leave 760. After 41 turns 16 are left, less than one charge; the next turn brings the
// allowance to exactly 0, not below it, and ends the pause.
TEST_F(TurnFixture, APauseChargesThreeStepsOfTheSpeedPerTurnUntilTheAllowanceIsSpent) {
    world.table.setPauseTicksLeft(1000, 0);
    info.effectiveSpeed = 2;
    // A pause message is the command, 1 for pause or 0 for resume, and the sender byte. It goes
    // through the session, so it takes effect when the turn that carries it is executed, not when
    // it is sent.
    const uint8_t pause[3] = {CMD_PAUSE, 1, senderByteOf(0, 0)};
    ASSERT_EQ(session.sendOrders(pause, 3), 1);
    int32_t pausedAt = 0;
    while (!info.paused) pausedAt = nextTurn();
    // Read after the turn that began the pause. That turn is not charged either: the ten turns
    // that follow account for the whole 240.
    const int32_t objTurn = m.tickObjAtual;
    for (int i = 0; i < 10; ++i) nextTurn();
    EXPECT_EQ(world.table.pauseTicksLeft(0), 1000 - 10 * 8 * 3);
    EXPECT_EQ(m.tickObjAtual, objTurn) << "objects stand still while paused";
    // The turn counter of the session keeps running during a pause while the object counter stands
    // still. Were both to stop, no turn would be left to carry the resume command.
    EXPECT_EQ(m.tickSyncAtual, pausedAt + 10);
    // The allowance runs out: the game resumes by itself.
    while (info.paused) nextTurn();
    EXPECT_EQ(world.table.pauseTicksLeft(0), 0);
}

TEST_F(TurnFixture, APauseIsChargedAtTheSpeedTheGameRunsNotTheOneSetUp) {
    // The configured speed is 2, which none of the cases uses as its effective speed. A charge
    // taken from the configured speed would be 8 ticks a step and fail every case.
    m.setConfiguredSpeed(2);
    struct Case { int32_t effective, stepTicks; };
    // Ticks of one step at each effective speed. At speed 0 ten turns cost 10 * 16 * 3 = 480 and
    // leave 4520; at speed 4 they cost 120 and leave 4880.
    for (const Case c : {Case{0, 16}, Case{1, 12}, Case{3, 6}, Case{4, 4}}) {
        // Filled up again for each case, with enough that ten turns at the slowest speed do not
        // end the pause early.
        world.table.setPauseTicksLeft(5000, 0);
        info.effectiveSpeed = c.effective;
        const uint8_t pause[3] = {CMD_PAUSE, 1, senderByteOf(0, 0)};
        ASSERT_EQ(session.sendOrders(pause, 3), 1);
        while (!info.paused) nextTurn();
        for (int i = 0; i < 10; ++i) nextTurn();
        EXPECT_EQ(world.table.pauseTicksLeft(0), 5000 - 10 * c.stepTicks * 3) << "speed " << c.effective;
        // The game has to be running again before the next case, or its wait for the pause would
        // end at once without a new pause command having been executed.
        const uint8_t resume[3] = {CMD_PAUSE, 0, senderByteOf(0, 0)};
        ASSERT_EQ(session.sendOrders(resume, 3), 1);
        while (info.paused) nextTurn();
    }
}

TEST_F(TurnFixture, UnderTheFourthPauseRuleAPauseCostsNothing) {
    setup.pauseRule = 4;
    // Small on purpose. Even the lowest charge, 4 * 3 = 12 a turn at speed 4, would use up 100
    // within ten turns and end the pause, so both checks at the end depend on the rule.
    world.table.setPauseTicksLeft(100, 0);
    const uint8_t pause[3] = {CMD_PAUSE, 1, senderByteOf(0, 0)};
    ASSERT_EQ(session.sendOrders(pause, 3), 1);
    while (!info.paused) nextTurn();
    for (int i = 0; i < 10; ++i) nextTurn();
    EXPECT_EQ(world.table.pauseTicksLeft(0), 100);
    EXPECT_EQ(int32_t(info.paused), 1);
}

TEST_F(TurnFixture, TheLocalSendRoadReachesTheQueueOnlyWhenTheTurnRuns) {
    const uint16_t a = unit(0, 10, 10);
    view->pendingOrder = tOrder{ORDEM_MOVE, 20, 21, 0, PATH_NONE};
    // Kind 1 together with selectionSingle describes a selection of one unit; sendLocalCommands
    // builds the unit list of the message from it.
    view->selectionKind = 1;
    view->selectionSingle = a;
    m.sendLocalCommands();
    // Sending empties the pending order, so the next pass does not send it again. The unit's queue
    // is still untouched, because the order so far exists only as a block in the session.
    EXPECT_EQ(view->pendingOrder.order, 0);
    EXPECT_EQ(queued(a), 0);
    // A block is carried by a later turn than the one in which it was sent, so a few turns are
    // allowed. The loop stops at the first one that delivers.
    for (int i = 0; i < 4 && queued(a) == 0; ++i) nextTurn();
    ASSERT_EQ(queued(a), 1);
    EXPECT_EQ(first(a).x, 20);
}

// The game's single player runs every block as its local player; a session
// of one that gives every player's orders runs each as the player its sender
// byte names.
TEST_F(TurnFixture, ASessionOfOneThatGivesEveryPlayersOrdersRunsEachAsItsSenderBytesPlayer) {
    for (const bool everyPlayer : {false, true}) {
        SCOPED_TRACE(everyPlayer ? "every player" : "the local player only");
        m.givesEveryPlayer = everyPlayer;
        // Fresh units in each round start with empty queues, so the counts below are not mixed
        // with orders of the round before.
        const uint16_t own = unit(0, 10, 10), other = unit(1, 30, 30);
        for (const auto& [player, id] : {std::pair{0, own}, std::pair{1, other}}) {
            // Changing the local player makes the next sendLocalCommands write its block in that
            // player's name. It is set back to 0 before any turn runs, so execution starts from
            // the same local player in both rounds.
            m.localPlayer = player;
            view->pendingOrder = tOrder{ORDEM_MOVE, uint8_t(20 + player), 21, 0, PATH_NONE};
            view->selectionKind = 1;
            view->selectionSingle = id;
            m.sendLocalCommands();
        }
        m.localPlayer = 0;
        for (int i = 0; i < 4 && queued(own) == 0; ++i) nextTurn();
        // One more turn gives the second block time to arrive. Without it, a zero for the other
        // player's unit could simply mean that its order was still on the way.
        nextTurn();
        ASSERT_EQ(queued(own), 1);
        EXPECT_EQ(first(own).x, 20);
        // When every block runs as local player 0, an order that names player 1 has no effect.
        // When the sender byte decides, the same block reaches player 1's unit with its own
        // target, x = 21.
        EXPECT_EQ(queued(other), everyPlayer ? 1 : 0);
        if (everyPlayer) {
            EXPECT_EQ(first(other).x, 21);
        }
    }
}

// A box answer and another system command of the same pass: each writer takes
// the one road, so both land (the slot keeps one, the other waits a pass).
struct OnePassFixture : TurnFixture {
    // The hooks below are lambdas without captures, so they reach the fixture's box queue through
    // this static pointer.
    static inline cMessageBoxQueue* boxes = nullptr;
    cMessageBoxQueue q;
    cRoutePanel routes;
    std::unique_ptr<cVideoControl> screen = std::make_unique<cVideoControl>();
    // Taken when the fixture is constructed, before SetUp replaces any hook, so these are the
    // values TearDown has to restore. The saved map size works the same way.
    tMultiHooks savedHooks = multiHooks;
    tMapSize savedSize = battleMapSize;

    void SetUp() override {
        TurnFixture::SetUp();
        // The panels and the message boxes find the command layer through globals, not through the
        // fixture. Each global set here points at a member, and TearDown clears it before the
        // member dies.
        interf = view.get();
        multi = &m;
        batInfo = &info;
        boxes = &q;
        // The way back of an answer: the turn that carries it calls this hook, and the box queue
        // decides whether the sequence number and player fit the open box. A box therefore closes
        // through the turn stream and not at the click.
        multiHooks.acceptAnswer = [](int32_t sequence, int32_t player) { return boxes->acceptAnswer(sequence, player); };
        multiHooks.closeCurrentBox = [] { boxes->closeCurrent(); };
        tMessageBoxServices s;
        // A fixed six units per character lets the queue lay out its text without a loaded font.
        s.textWidth = [](int, const char* text) { return int(std::strlen(text)) * 6; };
        q.setServices(s);
        q.reset();
        battleMapSize.set(64, 64);
        screen->cols = 13;
        screen->rows = 20;
        videoControl = screen.get();
        routeTable.clear();
        mouseState = tMouseState();
        view->interfaceMode = IMODE_ROUTES;
        routes.init();
        routes.enter();
    }
    // Takes down this fixture's globals first and then calls the base, the reverse of SetUp.
    void TearDown() override {
        interf = nullptr;
        multi = nullptr;
        batInfo = nullptr;
        videoControl = nullptr;
        multiHooks = savedHooks;
        battleMapSize = savedSize;
        routeTable.clear();
        mouseState = tMouseState();
        TurnFixture::TearDown();
    }
    void openBox() {
        q.postScript(0, "question", 0, 0, 0);
        // Four updates at successive times, with -1 for no button, carry the box from posted to
        // open. An ASSERT in a helper leaves only the helper, so the calling test would still go
        // on.
        for (int k = 0; k < 4; ++k) q.update(k, -1);
        ASSERT_EQ(q.state(), BOXST_OPEN);
    }
    void clickGround(int x, int y) {
        // A cell is 48 wide and 24 high here, and the offsets place the point inside it. Cell (7,
        // 9) gives 7 * 48 + 10 = 346 and 9 * 24 + 5 = 221.
        mouseState.input.x = x * 48 + 10;
        mouseState.input.y = y * 24 + 5;
        mouseState.hitKind = HIT_GROUND;
        // The panel sees the mouse position before the click itself is set, as it would when the
        // pointer rests on a cell and the button follows.
        routes.refreshLines();
        mouseState.clickKind = CLICK_GROUND;
        routes.handleInput();
        // A click left in the mouse state would be handled again by the next panel that runs.
        mouseState = tMouseState();
    }
    // Puts the machine into the slow class for longer than the waiting time at speed 4, so
    // adaptSpeed writes a request for speed 3.
    void slowFrames() {
        info.effectiveSpeed = 4;
        info.speedRequests[0] = 4;
        info.fps = 6;
        info.fpsClass = 0;
        info.fpsClassTime = 301;
        info.fpsClassStamp = 0;
        m.adaptSpeed();
    }
};

TEST_F(OnePassFixture, ABoxAnswerAndAnotherWriterOfTheSamePassAreBothCarriedOut) {
    enum Writer { ROUTE_AFTER_BOX, SPEED_BEFORE_BOX };
    // Two orders of writing: in the first the box answer comes before the route click, in the
    // second the speed request comes before the box answer. Whichever comes second finds the slot
    // taken and has to wait.
    for (const Writer w : {ROUTE_AFTER_BOX, SPEED_BEFORE_BOX}) {
        SCOPED_TRACE(w);
        openBox();
        if (w == SPEED_BEFORE_BOX) slowFrames();
        q.update(10, BOXBTN_CLOSE);
        if (w == ROUTE_AFTER_BOX) clickGround(7, 9);
        // Every pass sends and then runs one turn. Six passes cover both the extra pass for the
        // waiting command and the turns a block spends on its way.
        for (int pass = 0; pass < 6; ++pass) {
            m.sendLocalCommands();
            nextTurn();
        }
        // The box queue is not updated during the passes, so the closing state set by the
        // returning answer is still there to be seen.
        EXPECT_EQ(q.state(), BOXST_CLOSING) << "the box's answer came back";
        if (w == ROUTE_AFTER_BOX) {
            EXPECT_EQ(routeTable.length(0, 0), 1) << "the route click came back";
        } else {
            EXPECT_EQ(int32_t(info.speedRequests[0]), 3) << "the speed request came back";
        }
        // Lets the closing animation run out before the reset, so the second round opens its box
        // from an idle queue.
        for (int k = 0; k < 8; ++k) q.update(20 + k, -1);
        q.reset();
    }
}

// The economy slider shares the pass with a box answer, before or after it:
// the slider's level and the answer both come back.
TEST_F(OnePassFixture, AnEconomySliderAndABoxAnswerOfTheSamePassAreBothCarriedOut) {
    tEconomyPanelLayout layout;
    layout.closedY = 20, layout.openY = 120, layout.slideSpeed = 2;
    money.setLayout(layout);
    money.resetPanel();
    // Runs the panel once with a click on the given hotspot and then clears the mouse, so later
    // runs of the panel do not count the same click again.
    auto clickPanel = [&](int hotspot, int32_t now) {
        mouseState.clickKind = CLICK_HOTSPOT;
        mouseState.event.hotspot = hotspot;
        runEconomyPanel(now);
        mouseState = tMouseState();
    };
    clickPanel(HS_ECO_OPEN, 0);
    // The panel has to slide from 20 to 120 before its sliders can be used; the jump in time to
    // 1000 finishes the slide.
    runEconomyPanel(10);
    runEconomyPanel(1000);
    ASSERT_EQ(money.panelState(), PANEL_OPEN);
    for (const bool sliderFirst : {true, false}) {
        SCOPED_TRACE(sliderFirst ? "slider first" : "box answer first");
        // Read anew in each round, because the first round has already lowered the level by 10.
        const int32_t before = world.table.state(0)->maint;
        openBox();
        if (sliderFirst) clickPanel(HS_ECO_MAINT_DOWN, 1001);
        q.update(10, BOXBTN_CLOSE);
        if (!sliderFirst) clickPanel(HS_ECO_MAINT_DOWN, 1001);
        for (int pass = 0; pass < 8; ++pass) {
            m.sendLocalCommands();
            nextTurn();
            // The panel goes on running after the click, as in a real pass. The level has to end
            // exactly 10 lower, so neither a lost command nor a repeated one would pass.
            runEconomyPanel(1002 + pass);
        }
        EXPECT_EQ(q.state(), BOXST_CLOSING) << "the box's answer came back";
        EXPECT_EQ(int32_t(world.table.state(0)->maint), before - 10) << "the slider's level came back";
        for (int k = 0; k < 8; ++k) q.update(20 + k, -1);
        q.reset();
    }
}

// A second system command of a pass waits for a later pass and meets the
// filter there: a player out of the battle may chat but not change the
// shared speed, whatever came first in the pass.
TEST_F(OnePassFixture, ASpeedKeyAfterAChatLineMeetsTheFilterOfAPlayerOutOfTheBattle) {
    struct Case {
        int32_t controlMode;
        int32_t speedAfter;
    };
    // With control mode 2 the player counts as out of the battle and the speed stays at 2. With
    // control mode 0 the same pair of commands changes it to 0.
    for (const Case c : {Case{2, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.controlMode);
        m.setConfiguredSpeed(2);
        info.effectiveSpeed = 2;
        world.table.state(0)->controlMode = c.controlMode;
        // The chat line takes the slot and the speed command waits behind it. The filter has to be
        // applied again when the second command moves up, since the one that passed before it was
        // of another kind.
        sendChatLine("hello");
        sendGameSpeed(0);
        for (int pass = 0; pass < 6; ++pass) {
            m.sendLocalCommands();
            nextTurn();
        }
        EXPECT_EQ(m.configuredSpeed(), c.speedAfter);
        // A command the filter refuses is dropped. If it stayed in the slot, it would hold up
        // whatever waits behind it.
        EXPECT_EQ(view->pendingSystemCommand.bytes[0], 0) << "nothing is left waiting";
    }
}

// With 126 blocks of this machine unconfirmed nothing more leaves it: not the
// pass's first command, nor the one that waited behind it and takes the slot
// a pass later.
TEST_F(OnePassFixture, ACommandThatWaitedAPassStopsAt126UnconfirmedBlocks) {
    // A harmless command that fills the session up to its limit. It goes to the session directly,
    // past the slot, and no turn runs in this test, so none of the blocks gets confirmed.
    const uint8_t filler[3] = {CMD_MAINT, 50, senderByteOf(0, 0)};
    while (session.pendingOwnOrders() < kMaxPendingBlocks) ASSERT_EQ(session.sendOrders(filler, 3), 1);
    sendChatLine("hello");
    sendGameSpeed(0);
    // Makes sure that there is something to hold back; otherwise an unchanged count below would
    // prove nothing.
    ASSERT_NE(view->pendingSystemCommand.bytes[0], 0);
    for (int pass = 0; pass < 3; ++pass) {
        m.sendLocalCommands();
        EXPECT_EQ(session.pendingOwnOrders(), kMaxPendingBlocks) << "pass " << pass;
    }
    // At the limit commands are given up and not kept for later: three passes empty both the slot
    // and the queue behind it, while the count of blocks stays where it was.
    EXPECT_EQ(view->pendingSystemCommand.bytes[0], 0) << "nothing is left waiting";
}

// A battle that ends with a command waiting behind the slot leaves nothing
// for the next battle: its first passes send none of the old commands.
TEST_F(OnePassFixture, CommandsStillWaitingWhenABattleEndsAreNotSentInTheNext) {
    m.setConfiguredSpeed(2);
    // The chat line takes the slot and the two speed commands wait, so both places hold something
    // when the battle ends.
    sendChatLine("hello");
    sendGameSpeed(0);
    sendGameSpeed(4);
    // reset drops the commands that wait inside m. The slot belongs to the interface state and not
    // to m, so the next line empties it separately.
    m.reset();
    std::memset(view->pendingSystemCommand.bytes, 0, sizeof view->pendingSystemCommand.bytes);
    const int32_t before = session.pendingOwnOrders();
    // More passes than there were commands, so even a queue that gave up one command a pass would
    // show itself.
    for (int pass = 0; pass < 4; ++pass) {
        m.sendLocalCommands();
        EXPECT_EQ(view->pendingSystemCommand.bytes[0], 0) << "pass " << pass;
    }
    EXPECT_EQ(session.pendingOwnOrders(), before) << "nothing of the last battle was sent";
}

TEST(WaitingCommands, CommandsBehindTheSlotTakeItOldestFirstAndAFullQueueRefuses) {
    cWaitingCommands waiting;
    tSystemMsg slot = {};
    const uint8_t chat[5] = {CMD_CHAT, 1, 0, 'a', 0};
    // The slot is empty, so the first command goes straight into it and takes no place in the
    // queue. That leaves the full kCapacity for the commands that follow.
    ASSERT_TRUE(waiting.place(slot, chat, 5));
    for (int i = 0; i < cWaitingCommands::kCapacity; ++i) {
        // The second byte numbers the commands, so the order in which they leave can be checked.
        // The remainder by 5 keeps it within the speeds 0 to 4.
        const uint8_t speed[3] = {CMD_SPEED, uint8_t(i % 5), 0};
        EXPECT_TRUE(waiting.place(slot, speed, 3)) << i;
    }
    const uint8_t pause[3] = {CMD_PAUSE, 1, 0};
    EXPECT_FALSE(waiting.place(slot, pause, 3)) << "the queue is full";
    EXPECT_EQ(slot.bytes[0], CMD_CHAT) << "the slot keeps its command";
    for (int i = 0; i < cWaitingCommands::kCapacity; ++i) {
        // refill moves a command up once the slot is free, and a first byte of 0 is what marks it
        // as free. Sending does the same in the game.
        slot.bytes[0] = 0;
        waiting.refill(slot);
        EXPECT_EQ(slot.bytes[0], CMD_SPEED);
        EXPECT_EQ(slot.bytes[1], i % 5) << "oldest first";
    }
    slot.bytes[0] = 0;
    // With nothing waiting, refill leaves the slot empty and does not bring back the last command.
    waiting.refill(slot);
    EXPECT_EQ(slot.bytes[0], 0);
}

// --- system commands ----------------------------------------------------------------

TEST_F(MultiFixture, EverySystemCommandInAnotherPlayersNameIsRefusedWithNoChange) {
    // Player 1 is given money here and pause ticks further down, so the tribute and the pause
    // cannot fail for lack of means. What has to stop them is the sender.
    money.credit(1, 5000, CRED_NONE);
    // Every command below names player 1, while executeSystemCommand is told that the block came
    // from player 2. The sender byte is the third one, except in the debug command, where it is
    // the last.
    const uint8_t s1 = senderByteOf(1, 0);
    const std::vector<std::vector<uint8_t>> foreign = {
        {CMD_MAINT, 50, s1},
        {CMD_RES, 50, s1},
        {CMD_SPEED, 4, s1},
        {CMD_PAUSE, 1, s1},
        {CMD_TRIBUTE, 0, s1, 0x10, 0x00},
        {CMD_STANCE, 0, s1, STATUS_ALLY, 0},
        {CMD_DEBUG, 5, 1, 0, s1},
        {CMD_SPEED_REQUEST, 0, s1},
    };
    world.table.setPauseTicksLeft(1000, 1);
    const uint8_t stanceBefore = world.table.stance(0, 1);
    const int32_t creditsBefore = money.available(1);
    for (const auto& cmd : foreign) {
        // The result 1 means that the message was a system command and has been dealt with, even
        // when it was refused. The caller must not try it as a unit order afterwards.
        EXPECT_EQ(m.executeSystemCommand(cmd.data(), int32_t(cmd.size()), 5, 2), 1) << int(cmd[0]);
    }
    EXPECT_EQ(int32_t(world.table.state(1)->maint), 100);
    EXPECT_EQ(int32_t(info.paused), 0);
    EXPECT_EQ(money.available(1), creditsBefore);
    EXPECT_EQ(world.table.stance(0, 1), stanceBefore);
    EXPECT_EQ(int32_t(info.speedRequests[1]), -1);
    EXPECT_EQ(m.configuredSpeed(), 2);
}

TEST_F(MultiFixture, MalformedSystemCommandsAreConsumedButChangeNothing) {
    const std::vector<std::vector<uint8_t>> bad = {
        {CMD_MAINT, 50},                                 // short
        {CMD_MAINT, 50, 0, 0},                           // long
        {CMD_SPEED, 4, 9},                               // player 9
        {CMD_SPEED_REQUEST, 7, 0},                       // speed out of range
        {CMD_TRIBUTE, 1, 0, 0, 0},                       // amount 0
        {CMD_SAVE, '.', '.', '/', 'x', 0},               // not a plain file name
        {CMD_CHAT, 1, 0, 'h', 'i'},                      // text without its end
    };
    int saves = 0;
    // The hook cannot capture the local counter, so it goes through a static pointer. The pointer
    // is set on every run, since the counter lives on the stack.
    static int* saveCount;
    saveCount = &saves;
    multiHooks.saveGame = [](const char*) { ++*saveCount; };
    // With 100 credits in hand, the tribute of nothing is refused for its amount and not for want
    // of money.
    money.credit(0, 100, CRED_NONE);
    for (const auto& cmd : bad) EXPECT_EQ(m.executeSystemCommand(cmd.data(), int32_t(cmd.size()), 3, 0), 1);
    multiHooks.saveGame = nullptr;
    EXPECT_EQ(int32_t(world.table.state(0)->maint), 100);
    EXPECT_EQ(int32_t(info.speedRequests[0]), -1);
    EXPECT_EQ(money.available(1), 0);
    EXPECT_EQ(saves, 0);
    const uint8_t order[8] = {ORDEM_MOVE, 1, 1, 0, 0, 0xFF, 0, 0};
    // A result of 0 hands the message back to the caller: its first byte is no system command, so
    // it has to be read as a unit order.
    EXPECT_EQ(m.executeSystemCommand(order, 8, 3, 0), 0) << "no system command: a unit order";
}

// Time of the sessions built below. Their loops move it forward and nothing sets it back, so each
// session simply starts at the time the last one reached.
uint32_t sessionMs = 1000;
uint32_t sessionClock() { return sessionMs; }

// A session of the fixture's three machines in which the machine of map
// player 1 never answers the start: the host drops it, and the turn stream
// carries its removal. Machine 0 (the host) is returned.
struct tSessionWithALeaver {
    cLoopNetwork network{sessionClock};
    cTimerLib timers[2] = {cTimerLib(sessionClock), cTimerLib(sessionClock)};
    cProtocol machines[2];

    tSessionWithALeaver() {
        // The list names three machines, but the constructor makes only those with ids 1 and 3. Id
        // 2 is expected and silent, which is what makes the host drop it.
        static const int32_t ids[3] = {1, 2, 3};
        const tProtocolSizes& sizes = kBattleProtocolSizes;
        const int32_t local[2] = {1, 3};
        int results[2] = {-1, -1};
        // A negative result means that the start is still going on. Both machines must be pumped
        // in turn, since each needs the other's messages to finish.
        for (int k = 0; k < 2; ++k) {
            timers[k].init(1000);
            machines[k].init(network.join(local[k]), &timers[k], sizes);
            tProtocolParams p;
            p.playerIds = ids;
            p.playerCount = 3;
            p.hostId = 1;
            p.localId = local[k];
            results[k] = machines[k].beginStart(p);
        }
        // Bounded at 5000 milliseconds. The constructor reports no failure itself, so a test
        // checks the state or runUntilRemoved afterwards.
        for (int ms = 0; ms < 5000 && (results[0] < 0 || results[1] < 0); ++ms, ++sessionMs)
            for (int k = 0; k < 2; ++k)
                if (results[k] < 0) results[k] = machines[k].pumpStart();
    }
    // Runs the host's turns until the stream has removed slot 1.
    bool runUntilRemoved() {
        for (int ms = 0; ms < 5000; ++ms, ++sessionMs) {
            for (cProtocol& p : machines) {
                p.pump();
                // A due turn has to be emptied of its orders here, as the command layer would do,
                // so that the session can move on to the next one. nextOrder overwrites the length
                // with the size of the order it returns, so it is set back to the buffer's size
                // for every call.
                int32_t out = 0;
                if (p.nextTick(out) != 2) continue;
                uint8_t buffer[600];
                int32_t length = sizeof buffer, sender = 0;
                while (p.nextOrder(buffer, length, sender)) length = sizeof buffer;
            }
            if (machines[0].leftInTurnStream(1)) return true;
        }
        return false;
    }
};

TEST_F(MultiFixture, APlayerWhoLeftWithdrawsThroughAnyMachineButCannotBePausedForByOthers) {
    tSessionWithALeaver session;
    ASSERT_EQ(session.machines[0].state(), PROTOSTATE_RUNNING);
    m.bind(&setup, &session.machines[0], &info, view.get());
    info.speedRequests[1] = 1;
    world.table.setPauseTicksLeft(1000, 1);
    // 255 withdraws the speed request. The same three bytes are sent before and after the removal,
    // so the difference in effect comes from the turn stream alone.
    const uint8_t withdraw[3] = {CMD_SPEED_REQUEST, 255, senderByteOf(1, 0)};
    m.executeSystemCommand(withdraw, 3, 4, 2);
    EXPECT_EQ(int32_t(info.speedRequests[1]), 1) << "player 1 is still in the battle";
    ASSERT_TRUE(session.runUntilRemoved());
    m.executeSystemCommand(withdraw, 3, 4, 2);
    EXPECT_EQ(int32_t(info.speedRequests[1]), -1);
    // Beginning a pause spends the absent player's allowance, so another machine's word is not
    // enough even after the removal. Ending it is allowed to the others, as the resume below
    // shows; otherwise the game would have to wait until the allowance ran out.
    const uint8_t pause[3] = {CMD_PAUSE, 1, senderByteOf(1, 0)};
    m.executeSystemCommand(pause, 3, 4, 2);
    EXPECT_EQ(int32_t(info.paused), 0);
    m.executeSystemCommand(pause, 3, 4, 1);
    EXPECT_EQ(int32_t(info.paused), 1);
    EXPECT_EQ(int32_t(info.pausingPlayer), 1);
    const uint8_t resume[3] = {CMD_PAUSE, 0, senderByteOf(1, 0)};
    m.executeSystemCommand(resume, 3, 6, 2);
    EXPECT_EQ(int32_t(info.paused), 0);
    const uint8_t done[3] = {CMD_PLAYER_DONE, 0, senderByteOf(1, 0)};
    m.executeSystemCommand(done, 3, 7, 2);
    EXPECT_EQ(int32_t(world.table.state(1)->quit[0]), 1);
    EXPECT_EQ(world.table.battleStatus(1), PLSTATUS_LOST) << "a player who dropped out loses";
    // The session is a local of this test and is destroyed before the fixture's m, so m must let
    // go of it here.
    m.bind(&setup, nullptr, &info, view.get());
}

// The others are told who left, by the name of its slot, and the line is
// kept in the history (the hook's own promise).
TEST_F(MultiFixture, TheOthersAreToldByNameWhoLeft) {
    tSessionWithALeaver session;
    std::snprintf(setup.slots[1].name, sizeof setup.slots[1].name, "Bea");
    m.bind(&setup, &session.machines[0], &info, view.get());
    ASSERT_TRUE(session.runUntilRemoved());
    // Static because the hook has no captures, and cleared because a static keeps its content if
    // the test is repeated.
    static std::vector<std::pair<std::string, int32_t>> said;
    said.clear();
    const tMultiHooks saved = multiHooks;
    multiHooks.playerLine = [](const char* name, int32_t text, int32_t) { said.emplace_back(name, text); };
    m.pollEvents();
    // The hooks go back before the first assertion that could leave the test, so a failure does
    // not leave the recording hook in place for others.
    multiHooks = saved;
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].first, "Bea");
    EXPECT_EQ(said[0].second, 433) << "has left the game";
    m.bind(&setup, nullptr, &info, view.get());
}

// A session of the fixture's three machines in which machine 2 (a client)
// alone measures turn 6 differently from the host and machine 3.
struct tSessionWithADrifter {
    cLoopNetwork network{sessionClock};
    cTimerLib timers[3] = {cTimerLib(sessionClock), cTimerLib(sessionClock), cTimerLib(sessionClock)};
    cProtocol machines[3];

    tSessionWithADrifter() {
        static const int32_t ids[3] = {1, 2, 3};
        int results[3] = {-1, -1, -1};
        for (int k = 0; k < 3; ++k) {
            timers[k].init(1000);
            machines[k].init(network.join(ids[k]), &timers[k], kBattleProtocolSizes);
            tProtocolParams p;
            p.playerIds = ids;
            p.playerCount = 3;
            p.hostId = 1;
            p.localId = ids[k];
            results[k] = machines[k].beginStart(p);
        }
        // Ends when all three starts have a result, or after 5000 milliseconds at the latest.
        for (int ms = 0; ms < 5000 && (results[0] < 0 || results[1] < 0 || results[2] < 0); ++ms, ++sessionMs)
            for (int k = 0; k < 3; ++k)
                if (results[k] < 0) results[k] = machines[k].pumpStart();
    }
    // Runs every machine's turns up to `last`.
    void runTo(int32_t last) {
        // Progress is measured on the third machine. The 20000 millisecond bound ends the loop if
        // the session stops making turns.
        for (int ms = 0; ms < 20000 && machines[2].currentTurn() <= last; ++ms, ++sessionMs) {
            for (int k = 0; k < 3; ++k) {
                cProtocol& p = machines[k];
                p.pump();
                int32_t turn = 0;
                if (p.nextTick(turn) != 2) continue;
                // The value depends on the turn alone, so machines in step agree. For turn 6 it is
                // 6 * 7 + 1 = 43, and the second machine reports 44.
                p.setTurnChecksum(turn, turn * 7 + 1 + (k == 1 && turn == 6 ? 1 : 0));
                uint8_t buffer[600];
                int32_t length = sizeof buffer, sender = 0;
                while (p.nextOrder(buffer, length, sender)) length = sizeof buffer;
            }
        }
    }
};

// Every machine reports the split; the host's world is the reference, so the
// machine that drifted leaves to play alone and the client that kept step
// with the host stays in the session.
TEST_F(MultiFixture, OnASplitOnlyTheMachineAtOddsWithTheHostLeavesTheSession) {
    tSessionWithADrifter session;
    // Two turns past the one that differs, to give the checksums time to reach the other machines
    // and be compared.
    session.runTo(8);
    static int32_t lost[3];
    lost[0] = lost[1] = lost[2] = 0;
    // The loop variable is also what the hook uses to file its report, so it has to be static and
    // visible to the lambda. Each layer is polled while `machine` holds its own index.
    static int32_t machine = 0;
    const tMultiHooks saved = multiHooks;
    multiHooks.syncLost = [](int32_t turn) { lost[machine] = turn; };
    cMulti layers[3];
    for (machine = 0; machine < 3; ++machine) {
        layers[machine].bind(&setup, &session.machines[machine], &info, view.get());
        layers[machine].pollEvents();
        EXPECT_EQ(lost[machine], 6) << "machine " << machine + 1;
    }
    multiHooks = saved;
    // Leaving means becoming the host of a session of its own, in which the old host is no longer
    // active. The game can then go on without waiting for anyone.
    EXPECT_TRUE(session.machines[1].isHost()) << "the drifter plays alone";
    EXPECT_FALSE(session.machines[1].playerActive(0));
    EXPECT_FALSE(session.machines[2].isHost());
    EXPECT_TRUE(session.machines[2].playerActive(0)) << "the client in step with the host stays";
    EXPECT_EQ(session.machines[2].state(), PROTOSTATE_RUNNING);
}

// A client that stalls for a second lags on the host, and a host that
// stalls is waited for by its clients; both come back. Every one of these events
// reaches the connection panel's hook, in order, with whom it is about.
TEST_F(MultiFixture, LagAndRecoveryEventsReachTheConnectionPanelInOrder) {
    tSessionWithADrifter session;
    session.runTo(3);
    // Lets time pass for all three machines but skips the stalled one completely: it neither
    // receives nor sends until a later call includes it again.
    auto pumpAll = [&](int ms, bool stalled, int stalledMachine = 2) {
        for (int k = 0; k < ms; ++k, ++sessionMs)
            for (int machine = 0; machine < 3; ++machine) {
                if (stalled && machine == stalledMachine) continue;
                cProtocol& p = session.machines[machine];
                p.pump();
                int32_t turn = 0;
                if (p.nextTick(turn) != 2) continue;
                uint8_t buffer[600];
                int32_t length = sizeof buffer, sender = 0;
                while (p.nextOrder(buffer, length, sender)) length = sizeof buffer;
            }
    };
    static std::vector<std::pair<int32_t, int32_t>> seen[3];
    static int32_t machine = 0;
    for (auto& s : seen) s.clear();
    const tMultiHooks saved = multiHooks;
    multiHooks.lagEvent = [](int32_t code, int32_t id) { seen[machine].push_back({code, id}); };
    cMulti layers[3];
    // Binds and polls the three layers one after another, with `machine` telling the hook whose
    // events these are.
    auto poll = [&] {
        for (machine = 0; machine < 3; ++machine) {
            layers[machine].bind(&setup, &session.machines[machine], &info, view.get());
            layers[machine].pollEvents();
        }
    };
    // Events from the start of the session are collected and thrown away, so the lists compared
    // below hold what the two stalls produced.
    poll();
    for (auto& s : seen) s.clear();
    pumpAll(1000, true);
    pumpAll(1000, false);
    pumpAll(1000, true, 0);  // then the host stalls: the clients wait for it
    pumpAll(1000, false);
    // One poll at the end is enough because the events wait in the session in the order they
    // arose. Polling once also shows that the order survives the wait.
    poll();
    multiHooks = saved;
    using Events = std::vector<std::pair<int32_t, int32_t>>;
    // The ids are network ids: the stalled client at index 2 has id 3, and the host has id 1. A
    // client's lag is reported by the host alone; the clients report only the host's stall.
    EXPECT_EQ(seen[0], (Events{{PROTOEV_PLAYER_LAGGING, 3}, {PROTOEV_PLAYER_RECOVERED, 3}})) << "the host";
    for (int client : {1, 2})
        EXPECT_EQ(seen[client], (Events{{PROTOEV_WAITING_HOST, 1}, {PROTOEV_HOST_RECOVERED, 1}})) << client;
    for (cMulti& layer : layers) layer.bind(&setup, nullptr, &info, view.get());
}

// The victory rule every built-in game type opens with: all players still in
// the battle are allies.
void addVictoryRule(cTriggers& t, bool objectiveDone = false) {
    // Room for one trigger and three items: the condition and at most two actions.
    t.allocate(1, 3);
    const uint16_t rule = t.addTrigger(0x0007);
    tItemFields allAllied;
    allAllied.kind = TRIGCOND_ALL_ALLIED;
    allAllied.playersA = TRIGPL_EVENT_PLAYER;
    allAllied.encode(t.itemPool[t.addCondition(rule)].body);
    tItemFields victory;
    // Actions carry the high bit 0x80 in their kind, conditions do not.
    victory.kind = 0x80 | TRIGACT_VICTORY_CODE;
    victory.playersA = TRIGPL_EVENT_PLAYER;
    victory.op = 52;
    victory.encode(t.itemPool[t.addAction(rule)].body);
    if (!objectiveDone) return;
    tItemFields objective;
    objective.kind = 0x80 | TRIGACT_OBJECTIVE_STATE_CODE;
    objective.playersA = TRIGPL_EVENT_PLAYER;
    objective.value = 1;
    objective.valueByte = 2;
    objective.encode(t.itemPool[t.addAction(rule)].body);
}

TEST_F(MultiFixture, APlayerWhoGivesUpLosesAndTheLastSideStandingWins) {
    addVictoryRule(world.trig);
    const uint8_t done[3] = {CMD_PLAYER_DONE, 0, senderByteOf(1, 0)};
    m.executeSystemCommand(done, 3, 7, 1);
    EXPECT_EQ(world.table.battleStatus(1), PLSTATUS_LOST);
    EXPECT_EQ(int32_t(world.table.state(1)->outcome), 1);
    // Giving up changes the status of the player who does it. Whether anyone has won is left to
    // the next evaluation of the triggers.
    EXPECT_EQ(world.table.battleStatus(0), PLSTATUS_PLAYING);
    world.trig.evaluate();
    EXPECT_EQ(world.table.battleStatus(0), PLSTATUS_PLAYING) << "player 2 is still an enemy in the battle";
    const uint8_t last[3] = {CMD_PLAYER_DONE, 0, senderByteOf(2, 0)};
    m.executeSystemCommand(last, 3, 8, 2);
    EXPECT_EQ(world.table.battleStatus(2), PLSTATUS_LOST);
    world.trig.evaluate();
    EXPECT_EQ(world.table.battleStatus(0), PLSTATUS_WON);
}

// A scenario game that player 1 leaves (its machine, or every other one in
// its name, gives up for it), then the triggers' evaluation. Those who stay
// win when every one of them is allied with the others and a human is among
// them: by the map's own victory rule when it has one (which also marks its
// objective done), else by the game's. A campaign mission, a battle of
// computers alone and a built-in rule set are left to their triggers.
TEST_F(MultiFixture, AScenarioGameEveryEnemyHasLeftIsWonByThoseWhoStay) {
    constexpr int32_t H = PLKIND_HUMAN, C = PLKIND_COMPUTER, N = PLKIND_NONE;
    constexpr int32_t P = PLSTATUS_PLAYING, W = PLSTATUS_WON, L = PLSTATUS_LOST;
    // Each row gives the state before player 1 leaves and what the evaluation has to make of it.
    // Players of kind N are set to lost from the start, which is why they are expected as L.
    const struct {
        const char* name;
        int32_t gameType, campaignTrack;
        bool mapRule;  // the map's all-allied victory rule, which marks objective 1 done
        int32_t kinds[3];
        bool allied02;         // players 0 and 2 allies
        int32_t expected[3];   // battle status of each after player 1 left
        int32_t localResult;   // battleResult of the local player 0 (-1: none yet)
    } kCases[] = {
        {"two humans: the one who stays wins", 0, 0, false, {H, H, N}, false, {W, L, L}, 0},
        {"two humans: the map's own rule decides", 0, 0, true, {H, H, N}, false, {W, L, L}, 0},
        {"three humans: two enemies still fight", 0, 0, false, {H, H, H}, false, {P, L, P}, -1},
        {"a computer enemy still plays", 0, 0, false, {H, H, C}, false, {P, L, P}, -1},
        {"an allied computer shares the win", 0, 0, false, {H, H, C}, true, {W, L, W}, 0},
        {"a campaign mission: its own rules", 0, 1, false, {H, H, N}, false, {P, L, L}, -1},
        {"no human left: computers do not win by it", 0, 0, false, {C, H, C}, true, {P, L, P}, -1},
        {"a built-in rule set: its own rules", 1, 0, false, {H, H, N}, false, {P, L, L}, -1},
    };
    // The campaign track is read from the global application state, so the setup is saved here and
    // put back after the last case.
    const tGameSetup savedSetup = appState.gameSetup;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Allocating the tables again wipes statuses, stances and objectives of the case before.
        // The trigger table starts empty, and addVictoryRule replaces it for the one case with a
        // rule of the map's own.
        ASSERT_EQ(world.table.allocate(3), 1);
        world.table.setLocal(0, 0);
        world.trig.allocate(1, 1);
        if (c.mapRule) addVictoryRule(world.trig, true);
        world.map.gameType = c.gameType;
        appState.gameSetup.campaignTrack = uint8_t(c.campaignTrack);
        appState.battleResult[0] = -1;
        for (int32_t p = 0; p < 3; ++p) {
            world.table.info(p)->kind = c.kinds[p];
            world.table.setBattleStatus(c.kinds[p] == N ? L : P, p);
        }
        // A stance has a direction, so an alliance takes two entries. One of them alone would not
        // make the pair allies of each other.
        if (c.allied02) world.table.setStance(STATUS_ALLY, 2, 0), world.table.setStance(STATUS_ALLY, 0, 2);
        const uint8_t done[3] = {CMD_PLAYER_DONE, 0, senderByteOf(1, 0)};
        m.executeSystemCommand(done, 3, 7, 1);
        EXPECT_EQ(world.table.battleStatus(1), L);
        EXPECT_EQ(world.table.battleStatus(0), P) << "decided by the evaluation that follows";
        world.trig.evaluate();
        for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(world.table.battleStatus(p), c.expected[p]) << "player " << p;
        // The local result is 0 in the cases player 0 wins and stays at the -1 set above while
        // nothing is decided.
        EXPECT_EQ(appState.battleResult[0], c.localResult);
        EXPECT_EQ(world.table.state(0)->objectives[0].status, c.mapRule ? 2 : 0) << "only the map's rule marks it";
    }
    appState.gameSetup = savedSetup;
    world.map.gameType = 0;
}

TEST_F(MultiFixture, LevelCommandsOutsideZeroToHundredChangeNothing) {
    world.table.state(1)->maint = 70;
    world.table.state(1)->res = 60;
    struct Case { uint8_t code, value; int32_t maint, res; };
    // The rows build on one another. The first three are refused and leave 70 and 60; then 100 and
    // 0, the two ends of the range, are accepted, and each changes its own level alone.
    const Case cases[] = {
        {CMD_MAINT, 255, 70, 60}, {CMD_RES, 255, 70, 60}, {CMD_RES, 101, 70, 60},
        {CMD_MAINT, 100, 100, 60}, {CMD_RES, 0, 100, 0},
    };
    for (const Case& c : cases) {
        const uint8_t msg[3] = {c.code, c.value, senderByteOf(1, 0)};
        m.executeSystemCommand(msg, 3, 4, 1);
        EXPECT_EQ(int32_t(world.table.state(1)->maint), c.maint) << int(c.code) << " " << int(c.value);
        EXPECT_EQ(int32_t(world.table.state(1)->res), c.res) << int(c.code) << " " << int(c.value);
    }
}

TEST_F(MultiFixture, APauseNeedsAllowanceAndAResumeComesFromThePausingPlayer) {
    // The same pause command is sent twice and only the allowance differs: 0 refuses it, 50 lets
    // it through.
    world.table.setPauseTicksLeft(0, 0);
    const uint8_t pause[3] = {CMD_PAUSE, 1, senderByteOf(0, 0)};
    m.executeSystemCommand(pause, 3, 2, 0);
    EXPECT_EQ(int32_t(info.paused), 0) << "no allowance";
    world.table.setPauseTicksLeft(50, 0);
    m.executeSystemCommand(pause, 3, 2, 0);
    EXPECT_EQ(int32_t(info.paused), 1);
    const uint8_t other[3] = {CMD_PAUSE, 0, senderByteOf(1, 0)};
    m.executeSystemCommand(other, 3, 3, 1);
    EXPECT_EQ(int32_t(info.paused), 1);
    // The second argument of senderByteOf picks the controller of a player. The resume is matched
    // by player and not by the whole byte, so a partner may end the pause.
    const uint8_t partner[3] = {CMD_PAUSE, 0, senderByteOf(0, 1)};
    m.executeSystemCommand(partner, 3, 3, 0);
    EXPECT_EQ(int32_t(info.paused), 0) << "the other controller of the pausing player resumes";
}

TEST_F(MultiFixture, TributeMovesCreditsOnlyToAPlayerStillPlayingAndOnlyWhatTheGiverHas) {
    static std::vector<int32_t>* lines;
    std::vector<int32_t> shown;
    lines = &shown;
    multiHooks.messageLine = [](int32_t text, int32_t) { lines->push_back(text); };
    money.credit(0, 9999, CRED_NONE);
    // The amount is sent low byte first: 0x10, 0x27 is 0x2710 = 10000, one more than the giver
    // has. A tribute that cannot be paid in full is refused whole and not cut down to 9999.
    const uint8_t tooMuch[5] = {CMD_TRIBUTE, 1, senderByteOf(0, 0), 0x10, 0x27};  // 10000
    m.executeSystemCommand(tooMuch, 5, 2, 0);
    EXPECT_EQ(money.available(0), 9999);
    world.table.state(2)->battleStatus = PLSTATUS_LOST;
    const uint8_t toDefeated[5] = {CMD_TRIBUTE, 2, senderByteOf(0, 0), 100, 0};
    m.executeSystemCommand(toDefeated, 5, 2, 0);
    EXPECT_EQ(money.available(0), 9999);
    // 0xE8, 0x03 is 0x03E8 = 1000. It leaves the giver 9999 - 1000 = 8999 and is also added to the
    // giver's count of tribute for that receiver.
    const uint8_t fine[5] = {CMD_TRIBUTE, 1, senderByteOf(0, 0), 0xE8, 0x03};  // 1000
    m.executeSystemCommand(fine, 5, 2, 0);
    multiHooks.messageLine = nullptr;
    EXPECT_EQ(money.available(0), 8999);
    EXPECT_EQ(money.available(1), 1000);
    EXPECT_EQ(int32_t(world.table.info(0)->tribute[1]), 1000);
    EXPECT_EQ(shown, (std::vector<int32_t>{361, 463}));
}

TEST_F(MultiFixture, ASpeedRequestAboveFourIsRefusedAndTwoFiftyFiveWithdraws) {
    struct Case { uint8_t value; int32_t stored; };
    // The stored request carries over from row to row. After 4 is accepted, 5 and 254 leave it at
    // 4; after 255 has withdrawn it, another 5 leaves it at -1.
    const Case cases[] = {{0, 0}, {4, 4}, {5, 4}, {254, 4}, {255, -1}, {5, -1}};
    for (const Case& c : cases) {
        const uint8_t request[3] = {CMD_SPEED_REQUEST, c.value, senderByteOf(1, 0)};
        m.executeSystemCommand(request, 3, 4, 1);
        EXPECT_EQ(int32_t(info.speedRequests[1]), c.stored) << int(c.value);
    }
}

TEST_F(MultiFixture, AStanceChangesOnlyWhileTheSendersDiplomacyIsFree) {
    struct Case { int32_t senderLocked, otherLocked; uint8_t stance; };
    // Only the sender's lock counts. With the other player locked the sender's stance still
    // changes, because it is the sender's own view of that player.
    const Case cases[] = {{0, 0, STATUS_ALLY}, {1, 0, STATUS_ENEMY}, {0, 1, STATUS_ALLY}};
    for (const Case& c : cases) {
        // Back to enemy before every case, so an alliance from the row before cannot pass for a
        // change made by this one.
        world.table.setStance(STATUS_ENEMY, 1, 0);
        world.table.state(0)->diplomacyLocked = c.senderLocked;
        world.table.state(1)->diplomacyLocked = c.otherLocked;
        const uint8_t ally[5] = {CMD_STANCE, 1, senderByteOf(0, 0), STATUS_ALLY, 0};
        m.executeSystemCommand(ally, 5, 4, 0);
        EXPECT_EQ(world.table.stance(1, 0), c.stance) << c.senderLocked << c.otherLocked;
    }
}

TEST_F(MultiFixture, ATributeToOneselfOrOfNothingMovesNothing) {
    money.credit(0, 500, CRED_NONE);
    struct Case { uint8_t receiver; uint16_t amount; int32_t giverAfter, receiverAfter; };
    // The first two rows must leave 500 and 0 untouched, which the third relies on: it starts from
    // the full 500 and ends at 400 and 100.
    const Case cases[] = {{0, 100, 500, 0}, {1, 0, 500, 0}, {1, 100, 400, 100}};
    for (const Case& c : cases) {
        const uint8_t tribute[5] = {CMD_TRIBUTE, c.receiver, senderByteOf(0, 0), uint8_t(c.amount), uint8_t(c.amount >> 8)};
        m.executeSystemCommand(tribute, 5, 2, 0);
        EXPECT_EQ(money.available(0), c.giverAfter) << int(c.receiver) << " " << c.amount;
        EXPECT_EQ(money.available(1), c.receiverAfter) << int(c.receiver) << " " << c.amount;
    }
    EXPECT_EQ(world.table.info(0)->tribute[0], 0) << "no tribute to oneself is counted";
}

TEST(Multi, TheConnectionQualityFollowsTheLatencyAndLossThresholds) {
    struct Case { int32_t latencyMs, loss; bool lagging; uint8_t quality; };
    // The limits belong to the better class: 500 ms with a loss of 2 is still 0, and 1200 ms with
    // a loss of 5 is still 1. The worse of the two values decides, so 500 ms with a loss of 3
    // gives 1. Lagging gives 3 even with perfect values.
    const Case cases[] = {
        {500, 2, false, 0},  {501, 2, false, 1},  {500, 3, false, 1},  {1200, 5, false, 1},
        {1201, 5, false, 2}, {1200, 6, false, 2}, {0, 0, true, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(latencyQuality(c.latencyMs, c.loss, c.lagging), c.quality) << c.latencyMs << " " << c.loss;
}

TEST_F(MultiFixture, CheatsActOnThePlayerWhoSetThemAndNotInANetworkedStandardGame) {
    const uint8_t credits[5] = {CMD_DEBUG, 5, 1, 0, senderByteOf(1, 0)};
    m.executeSystemCommand(credits, 5, 2, 1);
    EXPECT_EQ(money.available(1), 0) << "networked game of the map's own rules";
    // The same message is repeated after the game type alone has changed, so the type is what
    // decides whether the cheat is carried out.
    setup.gameType = 1;
    m.executeSystemCommand(credits, 5, 2, 1);
    EXPECT_EQ(money.available(1), 25000);
    const uint8_t invulnerable[5] = {CMD_DEBUG, 8, 1, 0, senderByteOf(1, 0)};
    m.executeSystemCommand(invulnerable, 5, 2, 1);
    EXPECT_TRUE(debugInvulnerable[1]);
    EXPECT_FALSE(debugInvulnerable[0]) << "not the local player's";
    EXPECT_EQ(view->ownUnitsInvulnerable, 0);
    // The flag is a global array that the fixture does not reset, so it has to be cleared by hand.
    debugInvulnerable[1] = false;
}

// --- unit orders -------------------------------------------------------------------

TEST_F(MultiFixture, AFormationMoveKeepsTheShapeAboutTheClickedCellAndClampsAtTheEdge) {
    // The units span (10, 5) to (20, 9), so the centre is (15, 7). A click on (30, 40) sends them
    // to (30 - 5, 40 - 2) = (25, 38) and (35, 42).
    const uint16_t a = unit(0, 10, 5), b = unit(0, 20, 9);
    order(0, ORDEM_MOVE_FORM, 30, 40, {a, b});
    EXPECT_EQ(first(a).order, ORDEM_MOVE);
    EXPECT_EQ(first(a).x, 25);
    EXPECT_EQ(first(a).y, 38);
    EXPECT_EQ(first(b).x, 35);
    EXPECT_EQ(first(b).y, 42);
    // A click in the corner at (1, 62) would give x = 1 - 5 = -4 for the first unit and y = 62 + 2
    // = 64 for the second. Each target is clamped by itself to 1 to 62, so the shape is squeezed
    // at the edge; the first unit's y of 60 needs no clamping.
    order(0, ORDEM_MOVE_FORM, 1, 62, {a, b});
    EXPECT_EQ(first(a).x, 1);
    EXPECT_EQ(first(b).y, 62);
    EXPECT_EQ(first(a).y, 60);
}

TEST_F(MultiFixture, AFormationCentreOfAnOddSpanIsItsLowerMiddleCell) {
    struct Case { int ax, ay, bx, by; int aToX, aToY, bToX, bToY; };
    // The centre is the lower bound plus half the span, rounded down. For x from 10 to 13 that is
    // 10 + 1 = 11, so a click on 30 sends the units to 29 and 32.
    const Case cases[] = {
        {10, 5, 13, 6, 29, 40, 32, 41},  // spans 3 and 1: centre (11, 5)
        {10, 5, 15, 8, 28, 39, 33, 42},  // spans 5 and 3: centre (12, 6)
        {10, 5, 11, 5, 30, 40, 31, 40},  // span 1: centre on the first unit
    };
    for (const Case& c : cases) {
        world.clear();
        const uint16_t a = unit(0, c.ax, c.ay), b = unit(0, c.bx, c.by);
        order(0, ORDEM_MOVE_FORM, 30, 40, {a, b});
        EXPECT_EQ(first(a).x, c.aToX) << c.bx;
        EXPECT_EQ(first(a).y, c.aToY) << c.bx;
        EXPECT_EQ(first(b).x, c.bToX) << c.bx;
        EXPECT_EQ(first(b).y, c.bToY) << c.bx;
    }
}

TEST_F(MultiFixture, CodeSixtyFourGoesToTheFirstUnitAndEightyThreeInFront) {
    struct Case { uint8_t code; int firstQueued, secondQueued; uint8_t firstHead, secondHead; };
    // Code 64 goes to the first unit and replaces its queue, while the second keeps its move. Code
    // 83 goes to both and is put in front of the waiting move. With the queue-behind flag the same
    // code joins at the end, so the move stays first.
    const Case cases[] = {
        {64, 1, 1, 64, ORDEM_MOVE},  // replaces the first unit's waiting order only
        {83, 2, 2, 83, 83},
        {83 | ORDER_QUEUE_BEHIND, 2, 2, ORDEM_MOVE, ORDEM_MOVE},
    };
    for (const Case& c : cases) {
        // Frees the units of the case before, so each row starts with empty queues.
        world.clear();
        const uint16_t f1 = unit(0, 5, 5), f2 = unit(0, 6, 5);
        order(0, ORDEM_MOVE, 9, 9, {f1, f2});
        order(0, c.code, 9, 9, {f1, f2});
        EXPECT_EQ(queued(f1), c.firstQueued) << int(c.code);
        EXPECT_EQ(queued(f2), c.secondQueued) << int(c.code);
        EXPECT_EQ(first(f1).order, c.firstHead) << int(c.code);
        EXPECT_EQ(first(f2).order, c.secondHead) << int(c.code);
    }
}

TEST_F(MultiFixture, OrdersReachTheSendersUnitsByTheDistributionTable) {
    const uint16_t f1 = unit(0, 5, 5), f2 = unit(0, 6, 5), enemy = unit(1, 7, 5);
    // The checks that follow build on each other. The first unit gets the make order and then the
    // move behind it, 2 in all; the second gets the move alone. The last order, without the flag,
    // cuts the first unit's queue from 2 back to 1.
    order(0, ORDEM_MAKE, 0, 0, {f1, f2, enemy});
    EXPECT_EQ(queued(f1), 1);
    EXPECT_EQ(queued(f2), 0) << "only the first factory";
    order(0, ORDEM_MOVE | ORDER_QUEUE_BEHIND, 9, 9, {f1, f2, enemy});
    EXPECT_EQ(queued(f1), 2);
    EXPECT_EQ(queued(f2), 1);
    EXPECT_EQ(queued(enemy), 0) << "another player's unit";
    order(0, 26, 9, 9, {f2});  // in front of the waiting orders
    EXPECT_EQ(first(f2).order, 26);
    EXPECT_EQ(queued(f2), 2);
    order(0, ORDEM_MOVE, 3, 3, {f1});
    EXPECT_EQ(queued(f1), 1) << "without queue-behind the older orders go";
}

TEST_F(MultiFixture, AnOrderForAnotherPlayersSenderByteIsIgnoredAndStoresNoSelection) {
    const uint16_t a = unit(1, 5, 5);
    order(1, ORDEM_MOVE, 9, 9, {a}, 0);
    EXPECT_EQ(queued(a), 0);
    // A refused message must not leave its unit list behind either. The shorthand below would
    // otherwise send a player's next order to units chosen by somebody else.
    EXPECT_EQ(m.selections.count[2], 0);
    // The shorthand reuses the selection its sender stored last.
    order(1, ORDEM_MOVE, 9, 9, {a});
    // kSameUnits stands where the number of units would be, and no ids follow, so the message ends
    // after eight bytes. The order is queued behind the move sent just before, which makes two.
    uint8_t same[8] = {ORDEM_MOVE | ORDER_QUEUE_BEHIND, 4, 4, 0, 0, PATH_NONE, senderByteOf(1, 0), kSameUnits};
    m.executeUnitOrder(same, 8, 1);
    EXPECT_EQ(queued(a), 2);
}

TEST_F(MultiFixture, MalformedOrderMessagesAreDroppedWithTheQueueUntouched) {
    const uint16_t a = unit(0, 5, 5);
    // The one good order that must survive. Its x is 9 while the damaged messages carry x = 1, so
    // an order that got through and replaced it would be noticed even though the count stays at 1.
    order(0, ORDEM_MOVE, 9, 9, {a});
    uint8_t msg[kCommandBufferBytes];
    tOrder o{ORDEM_MOVE, 1, 1, 0, PATH_NONE};
    const int32_t n = encodeOrderMsg(o, senderByteOf(0, 0), &a, 1, false, msg);
    const struct {
        int32_t length;
        uint8_t at;
        uint8_t value;
    } cases[] = {{n - 1, 0, ORDEM_MOVE}, {n + 1, 0, ORDEM_MOVE}, {n, 0, 93}, {n, 0, 127}, {n, 7, 3}, {n, 6, 8}};
    // The first two rows write the code that is already there, so the length alone is wrong. The
    // others keep the length and damage one byte: the order code with 93 and 127, the number of
    // units with 3 where one id follows, and the sender byte with 8.
    for (const auto& c : cases) {
        uint8_t copy[kCommandBufferBytes];
        // Every case damages a fresh copy, so a message has one fault at a time.
        std::memcpy(copy, msg, sizeof copy);
        copy[c.at] = c.value;
        m.executeUnitOrder(copy, c.length, 0);
        EXPECT_EQ(queued(a), 1);
        EXPECT_EQ(first(a).x, 9);
    }
}

}  // namespace
