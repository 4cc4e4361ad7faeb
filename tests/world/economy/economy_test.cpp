// The economy: counting in, kind routing, history windows and the panel's
// slider commands over simulated turns.
#include "world/economy/economy.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle_players_fixture.h"

namespace {

// Drives the economy directly, without a running game. Bookings change a pending amount at once,
// and countUp moves it into the shown credits step by step; the same bookings feed the statistics
// rows of the player state and the history windows inside cEconomy. The panel tests build on this
// fixture and add a small model of frames, turns and the single command slot, so a slider change
// can be followed from click to sent command to its echo. Player 0 is the local player unless a
// test installs other players.
class EconomyTest : public testing::Test {
protected:
    // Declared before eco_, so the players exist before the economy is built and outlive it.
    BattlePlayers players_{2};
    cEconomy eco_;
    // The credits on display, which trail the balance while an amount is pending.
    int32_t shown(int32_t p) { return players->info(p)->credits; }
    int32_t stat(int32_t kind, int32_t p = 0) { return players->state(p)->creditStats[kind]; }
};

TEST_F(EconomyTest, PendingCreditCountsInByTheStepTable) {
    struct Case { int32_t pending; std::vector<int32_t> steps; };
    // A step is a quarter of what is pending but at least 8, and a smaller rest goes in one step.
    // For 40 that is 10, then 30, 22 and 14 each lose 8, and 6 is left. The quarter rounds down,
    // so 35 starts with 8 but -33 starts with -9.
    const Case cases[] = {
        {40, {10, 8, 8, 8, 6}},
        {35, {8, 8, 8, 8, 3}},
        {36, {9, 8, 8, 8, 3}},
        {-33, {-9, -8, -8, -8}},
        {-32, {-8, -8, -8, -8}},
        {5, {5}},
        {-3, {-3}},
    };
    for (const Case& c : cases) {
        cEconomy eco;
        players->info(0)->credits = 1000;
        eco.credit(0, c.pending, CRED_NONE);
        for (int32_t step : c.steps) {
            const int32_t before = shown(0);
            // available counts the pending part in, so moving money from pending to shown must
            // leave it alone.
            const int32_t balance = eco.available(0);
            eco.countUp();
            EXPECT_EQ(shown(0) - before, step) << "pending " << c.pending;
            EXPECT_EQ(eco.available(0), balance) << "the balance stays constant while counting in";
        }
        EXPECT_EQ(eco.pendingCredits(0), 0) << c.pending;
        EXPECT_EQ(shown(0), 1000 + c.pending);
    }
}

TEST_F(EconomyTest, CountingInMarksTheMoneyDirtyOnlyForTheLocalPlayer) {
    eco_.credit(1, 20, CRED_NONE);
    eco_.countUp();
    EXPECT_FALSE(eco_.moneyDirty());
    eco_.credit(0, 20, CRED_NONE);
    eco_.countUp();
    EXPECT_TRUE(eco_.moneyDirty());
    eco_.refreshMoneyDisplay();
    EXPECT_FALSE(eco_.moneyDirty());
}

TEST_F(EconomyTest, CreditAndDebitRouteEachKindToItsRowsAndWindows) {
    struct Case {
        int32_t kind;
        int32_t row;        // own statistics row, -1 none
        bool total;         // CRED_TOTAL moves with it
        int32_t costSign;   // cost window 4 per debited credit
        int32_t incomeSign; // income window 4 per debited credit
    };
    // CRED_TOTAL, 7 and -5 have no row of their own, yet the money itself still moves. Income
    // stays out of the total, which sums up spending only.
    const Case cases[] = {
        {CRED_NONE, -1, false, 0, 0},      {CRED_UNIT, CRED_UNIT, true, 0, 0},
        {CRED_BUILD, CRED_BUILD, true, 0, 0}, {CRED_MAINT, CRED_MAINT, true, 1, 0},
        {CRED_INTEL, CRED_INTEL, true, 0, 0}, {CRED_RESEARCH, CRED_RESEARCH, true, 1, 0},
        {CRED_INCOME, CRED_INCOME, false, 0, -1},
        {CRED_TOTAL, -1, false, 0, 0},     {7, -1, false, 0, 0},   {-5, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        for (int32_t sign : {+1, -1}) {   // +1 debit, -1 credit
            // New players and a new economy for each pass, so the sums checked below come from one
            // booking alone.
            BattlePlayers fresh{2};
            cEconomy eco;
            if (sign > 0) eco.debit(0, 30, c.kind); else eco.credit(0, 30, c.kind);
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << (sign > 0 ? " debit" : " credit"));
            EXPECT_EQ(eco.pendingCredits(0), -30 * sign);
            for (int32_t k = 0; k < kCreditKinds; ++k) {
                int32_t expected = 0;
                // The income row counts money earned, so a credit of 30 gives +30. The other rows
                // count money spent, so there a debit of 30 gives +30 and a credit takes it back.
                if (k == c.row) expected = c.kind == CRED_INCOME ? -30 * sign : 30 * sign;
                if (k == CRED_TOTAL && c.total) expected = 30 * sign;
                EXPECT_EQ(stat(k), expected) << "row " << k;
            }
            EXPECT_EQ(eco.costWindow(0, kCurrentWindow), 30 * sign * c.costSign);
            EXPECT_EQ(eco.incomeWindow(0, kCurrentWindow), 30 * sign * c.incomeSign);
            EXPECT_EQ(stat(0, 1), 0) << "the other player is untouched";
        }
    }
}

// A shortfall is money that was due but not paid. Maintenance and research add up in the cost
// window, 12 + 5 = 17, and income lowers its own window; the 9 for units has no window and leaves
// no trace.
TEST_F(EconomyTest, ShortfallMovesOnlyTheHistory) {
    eco_.bookShortfall(0, 12, CRED_MAINT);
    eco_.bookShortfall(0, 5, CRED_RESEARCH);
    eco_.bookShortfall(0, 7, CRED_INCOME);
    eco_.bookShortfall(0, 9, CRED_UNIT);
    EXPECT_EQ(eco_.costWindow(0, kCurrentWindow), 17);
    EXPECT_EQ(eco_.incomeWindow(0, kCurrentWindow), -7);
    EXPECT_EQ(eco_.pendingCredits(0), 0);
    for (int32_t k = 0; k < kCreditKinds; ++k) EXPECT_EQ(stat(k), 0);
}

TEST_F(EconomyTest, AMissingPlayerMovesNothing) {
    eco_.credit(5, 100, CRED_UNIT);
    // Of the negative indices tried here, -1 stands for the local player while -7 names nobody.
    eco_.debit(-7, 100, CRED_UNIT);
    EXPECT_EQ(eco_.available(5), 0);
    EXPECT_EQ(eco_.pendingCredits(0), 0);
    eco_.credit(-1, 4, CRED_NONE);
    EXPECT_EQ(eco_.pendingCredits(0), 4) << "-1 is the local player";
}

TEST_F(EconomyTest, WindowsShiftOnThe300thTurnAndAveragesTruncate) {
    eco_.credit(0, 7, CRED_INCOME);
    eco_.debit(0, 3, CRED_MAINT);
    // Bookings gather in the current window until the 300th tick closes it and moves it into slot
    // 3, the newest of the four finished ones.
    for (int32_t t = 0; t < 299; ++t) eco_.tickHistory();
    EXPECT_EQ(eco_.incomeWindow(0, kCurrentWindow), 7) << "the 299th turn does not shift";
    eco_.tickHistory();
    EXPECT_EQ(eco_.windowTicks(), 0);
    EXPECT_EQ(eco_.incomeWindow(0, kCurrentWindow), 0);
    EXPECT_EQ(eco_.incomeWindow(0, 3), 7);
    EXPECT_EQ(eco_.costWindow(0, 3), 3);
    // The balance of the newest finished window: 7 earned less 3 spent.
    EXPECT_EQ(eco_.currentBalance(0), 4);
    EXPECT_EQ(eco_.averageIncome(0), 1) << "7 / 4 truncates";
    EXPECT_EQ(eco_.averageBalance(0), 1);
    // A negative balance truncates toward zero too: (7 - 17) / 4 = -2.
    eco_.debit(0, 14, CRED_RESEARCH);
    // The finished windows now hold 4 and -14. Their sum of -10 over four windows is -2.5, cut to
    // -2.
    for (int32_t t = 0; t < kHistoryWindowTurns; ++t) eco_.tickHistory();
    EXPECT_EQ(eco_.averageBalance(0), -2);
    EXPECT_EQ(eco_.currentBalance(0), -14);
    // Four more windows push the first one out.
    for (int32_t t = 0; t < 3 * kHistoryWindowTurns; ++t) eco_.tickHistory();
    // Five shifts in all have pushed out the window with the 7 and the 3. The -14 sits in the
    // oldest slot and still counts.
    EXPECT_EQ(eco_.averageIncome(0), 0);
    EXPECT_EQ(eco_.averageBalance(0), -3) << "(-14) / 4";
}

// The panel over simulated turns: each turn a few frames; the command layer
// sends what lies in the pending slot at the end of the turn.
class EconomyPanelTest : public EconomyTest {
protected:
    // The way from 20 to 110 is 90, so at speed 45 a slide takes two frames of movement. The panel
    // is reset after the layout is set, so it starts at the new closed position.
    void SetUp() override {
        tEconomyPanelLayout layout;
        layout.closedY = 20;
        layout.openY = 110;
        layout.slideSpeed = 45;
        eco_.setLayout(layout);
        eco_.resetPanel();
    }
    // Each frame moves the clock on by one but not the turn, so several frames can share a turn.
    // panelTick may put a command into pending_.
    void frame(const tPanelClick* click = nullptr) { eco_.panelTick(now_++, click, turn_, pending_); }
    // A click is a frame of its own, so it also moves the clock and can use up the first frame of
    // a turn.
    void click(int32_t hotspot, int32_t percent = 0) {
        tPanelClick c{hotspot, percent};
        frame(&c);
    }
    // The next turn's first frame places a pending slider change; the command
    // layer then sends what lies in the slot.
    void nextTurn() {
        ++turn_;
        frame();
        sendPending();
    }
    // Does the command layer's part. Code 0 means an empty slot. The economy is told what went
    // out, which lets it tell an unsent change from a sent one, and the slot is cleared so the
    // next command can be placed.
    void sendPending() {
        if (!pending_.code) return;
        sent_.push_back(pending_);
        eco_.commandSent(pending_.code, pending_.value);
        pending_ = {};
    }
    void open() {
        click(HS_ECO_OPEN);
        // The loop is bounded, so a panel that never opens fails the check below instead of
        // hanging the test.
        for (int i = 0; i < 4 && eco_.panelState() != PANEL_OPEN; ++i) frame();
        ASSERT_EQ(eco_.panelState(), PANEL_OPEN);
    }
    int32_t now_ = 0;
    int32_t turn_ = 1;
    tSystemCommand pending_;
    std::vector<tSystemCommand> sent_;
};

TEST_F(EconomyPanelTest, OpensAndClosesBySlidingAtItsSpeed) {
    EXPECT_EQ(eco_.panelY(), 20);
    click(HS_ECO_MAINT_UP);
    EXPECT_EQ(eco_.panelState(), PANEL_CLOSED) << "a closed panel only opens";
    click(HS_ECO_OPEN);
    EXPECT_EQ(eco_.panelState(), PANEL_OPENING);
    frame();   // opening starts the slide in the same tick: no time passed yet
    EXPECT_EQ(eco_.panelState(), PANEL_SLIDING_OPEN);
    frame();
    EXPECT_EQ(eco_.panelY(), 65);
    frame();
    EXPECT_EQ(eco_.panelY(), 110);
    EXPECT_EQ(eco_.panelState(), PANEL_OPEN);
    click(HS_ECO_CLOSE);
    EXPECT_EQ(eco_.panelState(), PANEL_CLOSING);
    // Closing takes three frames like opening: one to start the slide, then 110 to 65 and 65 to
    // 20.
    frame();
    frame();
    frame();
    EXPECT_EQ(eco_.panelState(), PANEL_CLOSED);
    EXPECT_EQ(eco_.panelY(), 20);
}

TEST_F(EconomyPanelTest, SliderButtonsAndBarsStepByTenWithinBounds) {
    open();
    click(HS_ECO_MAINT_UP);
    EXPECT_EQ(eco_.maintSlider(), 100);
    EXPECT_FALSE(eco_.maintPending()) << "no change at the top";
    click(HS_ECO_MAINT_DOWN);
    EXPECT_EQ(eco_.maintSlider(), 90);
    // Bar clicks round to the nearest ten with halves going up: 44 gives 40, 45 gives 50 and 3
    // gives 0.
    click(HS_ECO_RES_BAR, 44);
    EXPECT_EQ(eco_.resSlider(), 40);
    click(HS_ECO_RES_BAR, 45);
    EXPECT_EQ(eco_.resSlider(), 50);
    click(HS_ECO_RES_BAR, 3);
    EXPECT_EQ(eco_.resSlider(), 0);
    click(HS_ECO_RES_DOWN);
    EXPECT_EQ(eco_.resSlider(), 0);
    click(HS_ECO_MAINT_BAR, 200);
    EXPECT_EQ(eco_.maintSlider(), 100) << "a bar click past the end stays in range";
}

TEST_F(EconomyPanelTest, OneSliderCommandLeavesPerTurnMaintenanceFirst) {
    open();
    click(HS_ECO_MAINT_DOWN);
    click(HS_ECO_MAINT_DOWN);
    click(HS_ECO_RES_DOWN);
    EXPECT_EQ(pending_.code, 0) << "this turn's slider command has had its chance";
    // The first turn sends maintenance at 80, the second research at 90, and the third finds
    // nothing left to send.
    nextTurn();
    nextTurn();
    nextTurn();
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].code, CMD_MAINT);
    EXPECT_EQ(sent_[0].value, 80) << "two clicks in one turn send the last value";
    EXPECT_EQ(sent_[1].code, CMD_RES);
    EXPECT_EQ(sent_[1].value, 90);
    EXPECT_EQ(sent_[0].playerByte, 0);
}

TEST_F(EconomyPanelTest, AChangeAfterTheSentValueStillGoesOut) {
    open();
    // With the turn moved on by hand, the next click is itself the first frame of the new turn, so
    // its change is placed without waiting.
    ++turn_;
    click(HS_ECO_MAINT_DOWN);   // the turn's first frame places 90 at once
    EXPECT_EQ(pending_.value, 90);
    click(HS_ECO_MAINT_DOWN);   // 80 in the same turn
    // The slot still holds 90 here. Sending it must not count as sending the newer 80, which goes
    // out on the next turn.
    sendPending();
    nextTurn();
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1].value, 80);
    EXPECT_FALSE(eco_.maintPending());
}

TEST_F(EconomyPanelTest, PlayerByteCarriesTheLocalHuman) {
    BattlePlayers shared{3, 2, 1};
    open();
    click(HS_ECO_RES_UP);
    click(HS_ECO_RES_DOWN);
    nextTurn();
    ASSERT_EQ(sent_.size(), 1u);
    // The low bits name player 2, and 0x80 tells the second human sharing that player from the
    // first.
    EXPECT_EQ(sent_[0].playerByte, 2 | 0x80);
}

TEST_F(EconomyPanelTest, ASliderChangeWaitsWhileAnotherSystemCommandIsPending) {
    open();
    // With the slot taken, the slider change is held back: the first turn below sends code 7, and
    // the second sends the research level.
    pending_ = {7, 3, 0};   // another system command of the interface
    click(HS_ECO_RES_DOWN);
    nextTurn();
    EXPECT_EQ(sent_.back().code, 7) << "the other command is not overwritten";
    nextTurn();
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1].code, CMD_RES);
    EXPECT_EQ(sent_[1].value, 90);
}

TEST_F(EconomyPanelTest, EchoOfOwnCommandNeverMovesTheSliderBack) {
    open();
    click(HS_ECO_MAINT_DOWN);   // 90
    nextTurn();                 // sent
    click(HS_ECO_MAINT_DOWN);   // 80, newer than the command in flight
    // Commands take effect only when they come back, by which time the slider may have moved on.
    // Showing this 90 would undo the click to 80, so only the player's stored level follows it.
    eco_.executeLevelCommand(CMD_MAINT, 90, 0);   // the echo of 90 arrives
    EXPECT_EQ(eco_.maintSlider(), 80);
    EXPECT_EQ(int32_t(players->state(0)->maint), 90) << "the level itself is stored";
    // The other human sharing the player moves the slider: it shows.
    eco_.executeLevelCommand(CMD_MAINT, 30, 0x80);
    EXPECT_EQ(eco_.maintSlider(), 30);
    // With the guard cleared, this machine's own echo shows again.
    eco_.executeLevelCommand(CMD_MAINT, 50, 0);
    EXPECT_EQ(eco_.maintSlider(), 50);
}

TEST_F(EconomyPanelTest, LevelCommandsOutsideZeroToHundredAreRefused) {
    players->state(1)->maint = 70;
    players->state(1)->res = 60;
    struct Case { int32_t code; int32_t value; uint8_t player; int expected; };
    // Both ends of the range are accepted, while a missing player and an unknown code are refused.
    // The two accepted commands come last, so their values are the ones found in the player state
    // afterwards.
    const Case cases[] = {
        {CMD_MAINT, 101, 1, 0}, {CMD_MAINT, -1, 1, 0}, {CMD_RES, 1000, 1, 0}, {CMD_RES, INT32_MIN, 1, 0},
        {CMD_MAINT, 40, 5, 0},  {99, 40, 1, 0},         {CMD_MAINT, 0, 1, 1},   {CMD_RES, 100, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eco_.executeLevelCommand(c.code, c.value, c.player), c.expected) << c.code << " " << c.value;
    }
    EXPECT_EQ(int32_t(players->state(1)->maint), 0);
    EXPECT_EQ(int32_t(players->state(1)->res), 100);
    EXPECT_EQ(eco_.maintSlider(), 100) << "another player's level does not move the local slider";
}

}  // namespace
