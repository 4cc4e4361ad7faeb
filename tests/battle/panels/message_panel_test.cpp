// The message page: who receives the next chat line, the humans who leave,
// and the message line handed to the console.
#include <string>
#include <vector>

#include "battle/frame/console.h"
#include "battle/input/interface_modes.h"
#include "battle/panels/message_panel.h"
#include "battle/input/mouse_input.h"
#include "chat_fixture.h"

namespace {

// The panel is tested against the battle that ChatFixture builds. SetUp publishes it through the
// global messagePanel, and TearDown withdraws it before the member is destroyed.
struct MessagePanel : ChatFixture {
    cMessagePanel panel;

    // The base fixture goes first: initRecipients works out the recipients from the players in its
    // battle.
    void SetUp() override {
        ChatFixture::SetUp();
        panel.initRecipients();
        messagePanel = &panel;
    }
    // mouseState is global, so an event left in it would reach the next test as a click or a drag.
    void TearDown() override {
        messagePanel = nullptr;
        mouseState.event = {};
        ChatFixture::TearDown();
    }
    // Runs one input pass with a single event. The event is wiped before, so that no cursor
    // position from an earlier step goes along, and after, so that a later handleInput does not
    // handle the same click twice.
    void click(int32_t hotspot) {
        mouseState.event = {};
        mouseState.event.hotspot = hotspot;
        panel.handleInput();
        mouseState.event = {};
    }
    // The listed players in button order: entry k belongs to the button MSGBTN_FIRST_HUMAN + k.
    std::vector<int32_t> others() const {
        std::vector<int32_t> out;
        for (int32_t k = 0; k < panel.otherCount(); ++k) out.push_back(panel.other(k));
        return out;
    }
};

// Bit n of the mask stands for player n, so 0x07 is players 0, 1 and 2. The local player 0 has a
// flag but no button, which is why the list holds only 1 and 2.
TEST_F(MessagePanel, EveryHumanStillInTheBattleReceivesAndTheOthersAreListed) {
    EXPECT_EQ(panel.recipientMask(), 0x07) << "the computer player receives nothing";
    EXPECT_EQ(others(), (std::vector<int32_t>{1, 2}));
    EXPECT_STREQ(panel.buttonText(0), "Bo");
    // Two humans share player 2, so one button carries both names.
    EXPECT_STREQ(panel.buttonText(1), "Cyd & Dee");
}

// Player 2 is an ally and player 1 an enemy. A group button replaces the other players' flags,
// while a human's button flips one: ENEMIES gives 0x03, then the first button, player 1, takes out
// 0x02 and leaves 0x01.
TEST_F(MessagePanel, GroupButtonsChooseByRelationAndButtonsToggleOneHuman) {
    struct Case {
        std::vector<int32_t> clicks;
        uint8_t mask;
    } cases[] = {
        {{MSGBTN_ALLIES}, 0x05},                    // the local player is his own ally
        {{MSGBTN_ENEMIES}, 0x03},                   // the local flag stays as it was
        {{MSGBTN_ALLIES, MSGBTN_NEUTRALS}, 0x01},   // nobody neutral: only the local flag is left
        {{MSGBTN_ENEMIES, MSGBTN_FIRST_HUMAN}, 0x01},
        {{MSGBTN_FIRST_HUMAN + 1, MSGBTN_FIRST_HUMAN + 1}, 0x07},
        {{MSGBTN_FIRST_HUMAN + 2}, 0x07},           // no third human: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.clicks));
        // Puts the mask back to 0x07, so that no case depends on the clicks of the one before.
        panel.initRecipients();
        for (int32_t hotspot : c.clicks) click(hotspot);
        EXPECT_EQ(panel.recipientMask(), c.mask);
    }
}

// Buttons go by place in the list and flags by player number. When player 1 leaves, player 2 moves
// up to button 0, but his flag stays 0x04: 0x07 without 0x02 is 0x05.
TEST_F(MessagePanel, AHumanWhoLeavesLosesButtonAndFlagAndTheOthersMoveUp) {
    v->view->interfaceMode = IMODE_MESSAGES;
    world.table.state(1)->quit[0] = 1;
    panel.update();
    EXPECT_EQ(others(), std::vector<int32_t>{2});
    EXPECT_EQ(panel.recipientMask(), 0x05);
    EXPECT_STREQ(panel.buttonText(0), "Cyd & Dee");
    // One human is left on the list, so the second button has nobody to show.
    EXPECT_EQ(v->hotspots.hotspot(MSGBTN_FIRST_HUMAN + 1).hidden, 1);
    EXPECT_EQ(v->hotspots.hotspot(MSGBTN_ALLIES).disabled, 0);
    // The shared player leaves only when both humans have quit.
    world.table.state(2)->quit[0] = 1;
    panel.update();
    EXPECT_EQ(panel.otherCount(), 1);
    world.table.state(2)->quit[1] = 1;
    panel.update();
    EXPECT_EQ(panel.otherCount(), 0);
    // The loop relies on the group buttons having consecutive ids from MSGBTN_ALLIES to
    // MSGBTN_ENEMIES. With nobody left to write to, each of them is disabled.
    for (int32_t n = MSGBTN_ALLIES; n <= MSGBTN_ENEMIES; ++n) EXPECT_EQ(v->hotspots.hotspot(n).disabled, 1);
}

TEST_F(MessagePanel, AConfirmedLineGoesThroughTheConsoleAndTheFieldEmpties) {
    char buffer[160] = "hello";
    tHotspot& field = v->hotspots.hotspot(MSGBTN_LINE);
    // The field only borrows this local array, so the pointer must be taken back before the test
    // returns.
    field.editBuffer = buffer;
    field.editCapacity = sizeof buffer;
    struct Case {
        const char* name;
        int32_t previousMode;
        int32_t modeAfter;
    } cases[] = {
        {"opened from its tab: the page stays", IMODE_MESSAGES, IMODE_MESSAGES},
        {"opened by the toggle: back to the mode it covered", IMODE_ROUTES, IMODE_ROUTES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(buffer, "hello");
        // Without this the second case could pass on the chat command that the first one left
        // behind.
        std::memset(v->view->pendingSystemCommand.bytes, 0, kSystemMsgBytes);
        v->view->interfaceMode = IMODE_MESSAGES;
        v->view->previousMode = c.previousMode;
        click(MSGBTN_LINE);
        EXPECT_EQ(v->view->pendingSystemCommand.bytes[0], CMD_CHAT);
        // The text starts at byte 3 of the command; byte 0 is the command code.
        EXPECT_STREQ(reinterpret_cast<const char*>(v->view->pendingSystemCommand.bytes + 3), "hello");
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(v->hotspots.focus(), MSGBTN_LINE) << "the player can type the next line";
        EXPECT_EQ(v->view->interfaceMode, c.modeAfter);
    }
    field.editBuffer = nullptr;
}

// The thumb's top runs from 0 to the track's height less the thumb's, here 50 - 10 = 40. It
// follows the history's scroll until the mouse takes hold of the bar.
TEST_F(MessagePanel, TheThumbFollowsTheHistory) {
    v->hotspots.hotspot(MSGBTN_SCROLL_BAR).h = 50;
    table.setValue16(2 * 110 + 1, 10);  // the thumb is 10 high: the track ends at 40
    panel.handleInput();
    EXPECT_EQ(panel.thumbY(), 0);
    // The view holds five lines, so the sixth is the first that makes the history scroll.
    for (int n = 0; n < 6; ++n) history.add("line");
    panel.handleInput();
    EXPECT_EQ(panel.thumbY(), 40) << "more lines than the view: the thumb goes to the end";
    mouseState.event.hotspot = MSGBTN_SCROLL_BAR;
    // 50 percent of a bar 50 high is 25; less half a thumb, 5, the top is at 20.
    mouseState.event.yPercent = 50;
    panel.handleInput();
    EXPECT_EQ(panel.thumbY(), 20) << "under the cursor, less half a thumb";
    // The cursor at 50 would put the top at 45, so it is held at the track's end, 40.
    mouseState.event.yPercent = 100;
    panel.handleInput();
    EXPECT_EQ(panel.thumbY(), 40) << "never past the track's end";
}

}  // namespace

namespace {

// After a display-mode change the thumb stands where the history's scroll
// puts it along the track.
TEST_F(MessagePanel, LayoutPlacesTheThumbByTheHistorysScroll) {
    v->hotspots.hotspot(MSGBTN_SCROLL_BAR).h = 50;
    table.setValue16(2 * 110 + 1, 10);  // track end 40
    // Starts over with an empty history that has no clock and the game's own number of visible
    // lines.
    history.release();
    ASSERT_EQ(history.create(nullptr, kHistoryVisibleLines), 1);
    for (int n = 0; n < 9; ++n) history.add("line");  // 4 lines above the view
    panel.layout();
    EXPECT_EQ(panel.thumbY(), 40) << "the view at the end";
    // Nine lines with five in view give scrolls from 0 to 4. Two steps up from 4 leave 2, and 2 *
    // 40 / 4 = 20.
    history.scrollUp();
    history.scrollUp();
    panel.layout();
    EXPECT_EQ(panel.thumbY(), 20) << "half way up";
    // The scroll has to be tested as well: scrollUp still answers 1 at the oldest line, so a loop
    // on its answer alone would not end.
    while (history.scroll() > 0 && history.scrollUp()) {
    }
    panel.layout();
    EXPECT_EQ(panel.thumbY(), 0);
}

}  // namespace
