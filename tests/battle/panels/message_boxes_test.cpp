// The message box queue: the order boxes open in, answers that count once,
// withdrawn boxes renumbered, the result box, countdown defaults, a full queue
// and the word wrap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "battle/panels/message_boxes.h"
#include "objects/object.h"
#include "battle_world.h"
#include "global_heap.h"

namespace {

constexpr int kCharWidth = 6;

struct tSent {
    uint8_t code, value, sender;
    int32_t serial;
};
std::vector<tSent> sent;

struct MessageBoxes : ::testing::Test {
    BattleWorld world;
    tBatInfo info = {};
    cMessageBoxQueue q;
    tAppState savedApp = appState;

    void SetUp() override {
        ensureHeap();
        ASSERT_EQ(world.table.allocate(2), 1);
        world.table.setLocal(1, 0);
        resetBatInfo(info);
        batInfo = &info;
        sent.clear();
        tMessageBoxServices s;
        s.textWidth = [](int, const char* text) { return int(std::strlen(text)) * kCharWidth; };
        s.sendCommand = [](const uint8_t* b, int32_t length) {
            ASSERT_GE(length, 7);
            int32_t serial = 0;
            std::memcpy(&serial, b + (b[0] == CMD_RESEARCH || b[0] == CMD_AUTO_RESEARCH ? 6 : 3), 4);
            sent.push_back({b[0], b[1], b[2], serial});
        };
        q.setServices(s);
        q.reset();
    }
    void TearDown() override {
        batInfo = nullptr;
        appState = savedApp;
    }
    // Frames until the panel settles (no layout numbers: every slide arrives at once).
    void frames(int n, int32_t fired = -1) {
        for (int k = 0; k < n; ++k) q.update(k, fired);
    }
    // The answer of the shown box comes back through a turn on this machine.
    void answerLands(int32_t serial, int32_t player = 1) {
        if (q.acceptAnswer(serial, player)) q.closeCurrent();
    }
};

TEST_F(MessageBoxes, TheSecondBoxOpensOnlyAfterTheFirstAnswerCameBack) {
    q.postScript(0, "one", 0, 0, 0);
    q.postScript(0, "two", 0, 0, 0);
    frames(4);
    ASSERT_EQ(q.state(), BOXST_OPEN);
    EXPECT_STREQ(q.box(0).lines[0], "one");
    q.update(10, BOXBTN_CLOSE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, CMD_BOX_CLOSE);
    EXPECT_EQ(sent[0].serial, 0);
    EXPECT_EQ(sent[0].sender, senderByteOf(1, 0));
    frames(6);
    EXPECT_STREQ(q.box(0).lines[0], "one") << "the answer has not come back yet";
    answerLands(0);
    frames(6);
    ASSERT_EQ(q.state(), BOXST_OPEN);
    EXPECT_STREQ(q.box(0).lines[0], "two");
    EXPECT_EQ(q.count(), 1);
}

TEST_F(MessageBoxes, AnAnswerCountsOnceAndOnlyForItsOwnSeat) {
    EXPECT_EQ(q.acceptAnswer(0, 1), 1);
    EXPECT_EQ(q.acceptAnswer(0, 1), 0) << "a stale serial";
    EXPECT_EQ(q.acceptAnswer(2, 1), 0) << "a serial from the future";
    EXPECT_EQ(q.acceptAnswer(1, 1), 1);
    EXPECT_EQ(q.acceptAnswer(0, 0), 1) << "each player counts on its own";
    for (int32_t player : {-1, 8, 127, 1 << 20}) EXPECT_EQ(q.acceptAnswer(0, player), 0) << player;
}

TEST_F(MessageBoxes, WithdrawingAWaitingBoxRenumbersTheOnesBehind) {
    for (int n = 0; n < 4; ++n) ASSERT_EQ(q.post(BOX_SPY_REPORT + n % 2, uint16_t(10 + n % 2 * 10), 0), n + 1);
    // Boxes 0..3 about objects 10, 20, 10, 20; withdraw the reports about 20 (boxes 1 and 3).
    q.withdrawAbout(2, 20);
    ASSERT_EQ(q.count(), 2);
    EXPECT_EQ(q.box(1).object, 10);
    EXPECT_EQ(q.box(1).serial, 1);
    EXPECT_EQ(q.nextSerial(), 2);
    EXPECT_TRUE(sent.empty()) << "the shown box was not about it";
    // Answers still come in order and open the renumbered box.
    frames(4);
    answerLands(0);
    frames(6);
    EXPECT_EQ(q.box(0).serial, 1);
    EXPECT_EQ(q.state(), BOXST_OPEN);
    // The shown box about the object is answered with a close.
    q.withdrawAbout(2, 10);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, CMD_BOX_CLOSE);
    EXPECT_EQ(sent[0].serial, 1);
}

TEST_F(MessageBoxes, AFullQueueRefusesTheNextBox) {
    for (int n = 0; n < kMessageBoxSlots; ++n) q.postScript(0, "x", 0, 0, 0);
    EXPECT_EQ(q.postScript(0, "over", 0, 0, 0), kMessageBoxSlots);
    EXPECT_EQ(q.post(BOX_SPY_TEXT, 1, 0, 342), kMessageBoxSlots);
    EXPECT_EQ(q.nextSerial(), kMessageBoxSlots);
}

TEST_F(MessageBoxes, CountdownsRunOutIntoTheDefaultAnswer) {
    struct Case {
        int32_t countdown, choiceA, choiceB;
        int turnsToAnswer;  // 0: never
        uint8_t code, value;
    } cases[] = {
        {3, 0, 0, 3, CMD_BOX_CLOSE, 0},
        {2, 12, 0, 2, CMD_BOX_CHOICE, 12},
        {2, 12, 14, 2, CMD_BOX_CHOICE, 14},  // with two choices the second is the default
        {0, 12, 0, 0, 0, 0},                 // no countdown
        {-5, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countdown * 100 + c.choiceA + c.choiceB);
        q.reset();
        sent.clear();
        q.postScript(0, "ask", c.countdown, c.choiceA, c.choiceB);
        frames(4);
        for (int t = 1; t <= 20; ++t) {
            q.tick();
            if (t < c.turnsToAnswer || c.turnsToAnswer == 0) {
                EXPECT_TRUE(sent.empty()) << t;
            }
        }
        if (c.turnsToAnswer == 0) continue;
        ASSERT_EQ(sent.size(), 1u) << "the default goes once";
        EXPECT_EQ(sent[0].code, c.code);
        EXPECT_EQ(sent[0].value, c.value);
    }
    // A trigger's countdown of 1 minute 30 seconds is 450 turns.
    q.reset();
    q.postScript(0, "wait", 1 * 300 + 30 * 5, 0, 0);
    EXPECT_EQ(q.box(0).countdown, 450);
    // Game boxes give 150 turns.
    q.post(BOX_SPY_TEXT, 3, 0, 343);
    EXPECT_EQ(q.box(1).countdown, 150);
}

TEST_F(MessageBoxes, TheResultBoxFollowsTheShownBoxAndEndsTheBattle) {
    q.post(BOX_SPY_TEXT, 3, 0, 342);          // shown, no choice
    q.postScript(0, "question", 0, 12, 0);    // waiting: dropped by the result
    q.postScript(0, "another", 0, 0, 0);
    frames(4);
    ASSERT_EQ(q.state(), BOXST_OPEN);
    q.postResult(0, "You won", 0);
    ASSERT_EQ(q.count(), 2);
    EXPECT_EQ(q.box(1).kind, BOX_RESULT);
    EXPECT_EQ(q.box(1).serial, 1) << "the result's serial follows the shown box";
    EXPECT_STREQ(q.box(1).lines[0], "You");
    // The open box answers with its default at the next turn.
    q.tick();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, CMD_BOX_CLOSE);
    q.tick();
    EXPECT_EQ(sent.size(), 1u) << "once";
    answerLands(0);
    frames(6);
    ASSERT_EQ(q.state(), BOXST_OPEN);
    ASSERT_EQ(q.box(0).kind, BOX_RESULT);
    for (int t = 0; t < 500; ++t) q.tick();
    EXPECT_EQ(sent.size(), 1u) << "the result box waits for the player";
    EXPECT_EQ(info.quit, 0);
    q.update(100, BOXBTN_CLOSE);
    EXPECT_EQ(info.quit, 1);
    EXPECT_TRUE(q.resultLeft());
    EXPECT_EQ(appState.appMode, APP_MODE_MENU);
    EXPECT_EQ(appState.startScreen, 17);
}

TEST_F(MessageBoxes, AResultWithNothingShownTakesTheFirstWaitingSerial) {
    q.postScript(0, "unseen", 0, 0, 0);
    q.postResult(0, "Lost", 1);
    ASSERT_EQ(q.count(), 1);
    EXPECT_EQ(q.box(0).serial, 0);
    frames(4);
    EXPECT_EQ(q.state(), BOXST_OPEN);
    EXPECT_EQ(q.box(0).kind, BOX_RESULT);
}

TEST_F(MessageBoxes, AWaitingChoiceWithoutADefaultIsClosedForTheResult) {
    q.postScript(0, "pick", 0, 12, 0);  // one choice, no countdown
    frames(4);
    q.postResult(0, "Won", 0);
    q.tick();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, CMD_BOX_CHOICE) << "one choice: its switch is the default";
    EXPECT_EQ(sent[0].value, 12);
}

TEST_F(MessageBoxes, ButtonsSendTheirCommandsWithTheShownSerial) {
    struct Case {
        int32_t choiceA, choiceB, button;
        uint8_t code, value;
    } cases[] = {
        {0, 0, BOXBTN_CLOSE, CMD_BOX_CLOSE, 0},
        {12, 0, BOXBTN_CLOSE, CMD_BOX_CHOICE, 12},
        {12, 14, BOXBTN_CHOICE_A, CMD_BOX_CHOICE, 12},
        {12, 14, BOXBTN_CHOICE_B, CMD_BOX_CHOICE, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        q.reset();
        sent.clear();
        ASSERT_TRUE(q.acceptAnswer(0, 1));  // an earlier box of this player
        q.postScript(0, "?", 0, c.choiceA, c.choiceB);  // serial 0 is stale
        frames(4);
        EXPECT_EQ(q.state(), BOXST_IDLE) << "waits for its turn";
        q.reset();
        q.postScript(0, "?", 0, c.choiceA, c.choiceB);
        frames(4);
        q.update(50, 999);  // a click elsewhere
        EXPECT_TRUE(sent.empty());
        q.update(51, c.button);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].code, c.code);
        EXPECT_EQ(sent[0].value, c.value);
        EXPECT_EQ(sent[0].serial, 0);
    }
}

TEST_F(MessageBoxes, ScriptTitlesLastOnceOrUntilReplaced) {
    q.setScriptTitle("Orders", true);
    q.setScriptTitle("Urgent", false);
    q.postScript(0, "a", 0, 0, 0);
    q.postScript(0, "b", 0, 0, 0);
    EXPECT_STREQ(q.box(0).title, "Urgent");
    EXPECT_STREQ(q.box(1).title, "Orders");
    const std::string longTitle(300, 't');
    q.setScriptTitle(longTitle.c_str(), true);
    q.postScript(1000, "c", 0, 0, 0);
    EXPECT_EQ(std::strlen(q.box(2).title), size_t(kBoxTitleBytes - 1));
    EXPECT_EQ(q.box(2).picture, 0) << "a picture number out of range shows the emblem";
}

TEST_F(MessageBoxes, WrapKeepsFiveLinesAndMarksHighlights) {
    tMessageBox box;
    // Seven long words at 6 pixels a character, 60 pixels a line: one word a line.
    q.wrapText("alphaalpha bravobravo charliecha deltadelta echoechoe foxtrotfox golfgolfgo", box, 60);
    ASSERT_EQ(box.lineCount, 5);
    EXPECT_STREQ(box.lines[4], "echoechoe");
    q.wrapText("ab cd ef", box, 60);  // 12 + 6 + 12 + 6 + 12 = 48 < 60
    ASSERT_EQ(box.lineCount, 1);
    EXPECT_STREQ(box.lines[0], "ab cd ef");
    q.wrapText("abcd efgh ij", box, 60);  // 24 + 6 + 24 = 54, + 6 + 12 = 72 reaches the width
    ASSERT_EQ(box.lineCount, 2);
    EXPECT_STREQ(box.lines[1], "ij");
    q.wrapText("go \003on now\003 ok", box, 1000);
    EXPECT_STREQ(box.lines[0], "go \001o\001n \001n\001o\001w ok");
    q.wrapText("", box, 60);
    EXPECT_EQ(box.lineCount, 0);
    // A word longer than a line's bytes is cut, never written past it.
    const std::string huge(1000, 'w');
    q.wrapText(huge.c_str(), box, 1 << 30);
    ASSERT_EQ(box.lineCount, 1);
    EXPECT_EQ(std::strlen(box.lines[0]), size_t(kBoxLineBytes - 1));
}

// A report of the spy's own centre names the player the mission went
// against: its name, credits and counts, and every player still playing that
// is not its enemy gets an ally button.
TEST_F(MessageBoxes, ASpyReportTellsOfTheSpiedPlayerAndListsThoseNotItsEnemies) {
    ASSERT_EQ(world.table.allocate(5), 1);
    world.table.setLocal(1, 0);
    const char* names[] = {"Ann", "Bo", "Cyd", "Dee", "Eve"};
    for (int p = 0; p < 5; ++p) std::strcpy(world.table.info(p)->name, names[p]);
    std::memset(world.table.info(0)->name, 'A', sizeof world.table.info(0)->name);  // a full field
    world.table.info(0)->credits = 1234;
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) world.table.setStance(STATUS_ENEMY, a, b);
    world.table.setStance(STATUS_ALLY, 0, 2);  // 2 and the spied player 0 are allied
    world.table.setStance(STATUS_ALLY, 2, 0);
    world.table.setStance(STATUS_NEUTRAL, 0, 3);  // 3 is neutral to it
    world.table.setStance(STATUS_NEUTRAL, 3, 0);
    world.table.setStance(STATUS_ALLY, 0, 4);  // 4 would be, but has lost
    world.table.setStance(STATUS_ALLY, 4, 0);
    world.table.state(4)->battleStatus = PLSTATUS_LOST;
    const uint16_t centre = world.lists.allocUnit();
    objectPool[centre].player = 1;
    objectPool[centre].set<uint8_t>(OFS_SPY_TARGET, 0);
    ASSERT_EQ(q.post(BOX_SPY_REPORT, centre, 1), 1);
    const tMessageBox& b = q.box(0);
    EXPECT_EQ(b.spied, 0);
    EXPECT_EQ(std::string(b.spiedName), std::string(32, 'A'));
    EXPECT_EQ(b.spiedCredits, 1234);
    EXPECT_EQ(std::vector<int32_t>(b.allies, b.allies + b.allyCount), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(std::vector<int32_t>(b.buttons, b.buttons + b.buttonCount),
              (std::vector<int32_t>{362, 363, BOXBTN_GO_TO_CENTRE, BOXBTN_CLOSE}));
    // Other reports carry no details.
    ASSERT_EQ(q.post(BOX_SPY_REPORT + 1, centre, 1), 2);
    EXPECT_EQ(q.box(1).spied, -1);
    EXPECT_EQ(q.box(1).buttonCount, 2);
}

}  // namespace
