// The frame buttons' actions, the bottom panel's slide and the bookmarks.
#include <gtest/gtest.h>

#include "battle/frame/frame_buttons.h"
#include "battle/frame/game_menu.h"
#include "battle/screen/view_scroll.h"
#include "engine/hotspot_lib.h"
#include "game_menu_fixture.h"

namespace {

// Drives the frame buttons and their keys by hotspot number and checks what they change. press()
// puts a click in place, runs one pass of runFrameButtons and takes the click away. The results
// are read from the pending system command, the panel and menu state in the view, the camera
// bookmarks and the battle info. Time moves only where a test passes a later `now`, which slide()
// does until the bottom panel rests.
class FrameButtons : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // The bookmarks are global, so those stored by an earlier test would still be there.
        clearBookmarks();
        view.video->panel.panelRows = kPanelRows;
    }
    void press(int hotspot, int32_t now = 0) {
        click(hotspot);
        runFrameButtons(now);
        // Later passes, such as those of slide(), would otherwise act on the same click again.
        noClick();
    }
    // Runs the slide until the panel rests.
    void slide(int32_t& now) {
        // State 0 is the panel in place and 1 the panel away; other values are a slide in
        // progress. The limit of 200 passes, 1000 ticks, lets a stuck slide fail the caller's
        // state check instead of looping for ever.
        for (int i = 0; i < 200 && (view.view->panelSlideState != 0 && view.view->panelSlideState != 1); ++i)
            runFrameButtons(now += 5);
    }
};

TEST_F(FrameButtons, PauseWithNoTimeLeftIsRefusedAndSendsNothing) {
    struct Case {
        int32_t ticksLeft, rule;
        bool sent;
    } cases[] = {{0, 1, false}, {0, 0, false}, {1, 1, true}};
    for (const Case& c : cases) {
        table_.setPauseTicksLeft(c.ticksLeft, 0);
        appState.gameSetup.pauseRule = uint8_t(c.rule);
        view.view->pendingSystemCommand.bytes[0] = 0;
        const int before = messages();
        press(171);
        EXPECT_EQ(pending()[0], c.sent ? CMD_PAUSE : 0);
        // A refusal shows one message to the player, while a pause that is sent shows none here.
        EXPECT_EQ(messages(), before + (c.sent ? 0 : 1));
    }
    info_.paused = 1;
    press(341);
    EXPECT_EQ(pending()[1], 0) << "the pause key while paused resumes";
}

TEST_F(FrameButtons, ABookmarkStoredWhileThePanelIsHiddenCentresTheSameCellOnceItIsBack) {
    int32_t now = 0;
    viewScroll().setViewOrigin(20, 20);
    press(173, now);
    slide(now);
    ASSERT_EQ(view.view->panelSlideState, 1);
    ASSERT_EQ(view.view->panelOffset, kPanelSlide);
    // With the panel away the whole height is visible, so the stored cell is the one at rows / 2.
    // Keys 399 and up store a slot, and the key four higher recalls it: 403 for slot 0, 404 for
    // slot 1.
    press(399, now);  // slot 0
    const int cx = view.x() + view.video->cols / 2, cy = view.y() + view.video->rows / 2;
    EXPECT_EQ(cameraBookmarks[0][0], cx);
    EXPECT_EQ(cameraBookmarks[0][1], cy);
    press(174, now);
    slide(now);
    ASSERT_EQ(view.view->panelSlideState, 0);
    // Moved away from (20, 20) so that a recall that does nothing cannot pass.
    viewScroll().setViewOrigin(40, 40);
    press(403, now);
    EXPECT_EQ(view.x() + view.video->cols / 2, cx);
    EXPECT_EQ(view.y() + (view.video->rows - kPanelRows) / 2, cy) << "the centre of the part the panel leaves free";
}

TEST_F(FrameButtons, ABookmarkStoredUnderThePanelKeepsTheCentreOfThePartLeftFree) {
    viewScroll().setViewOrigin(20, 20);
    ASSERT_EQ(view.view->panelSlideState, 0);
    press(400);  // slot 1
    EXPECT_EQ(cameraBookmarks[1][0], view.x() + view.video->cols / 2);
    EXPECT_EQ(cameraBookmarks[1][1], view.y() + (view.video->rows - kPanelRows) / 2);
}

TEST_F(FrameButtons, AnEmptyBookmarkOrAGlideLeavesTheViewAlone) {
    viewScroll().setViewOrigin(30, 30);
    // Slot 1 was never stored, so its key has nowhere to go.
    press(404);
    EXPECT_EQ(view.x(), 30);
    cameraBookmarks[2][0] = 10, cameraBookmarks[2][1] = 10;
    // A glide already has charge of the view, so recalling the filled slot 2 must not move it.
    viewScroll().requestGlide(50, 50);
    press(405);
    EXPECT_EQ(view.x(), 30);
}

TEST_F(FrameButtons, LoadingAndTheQuickKeysWorkOnlyInSinglePlayer) {
    static int quickSaves, quickLoads;
    quickSaves = quickLoads = 0;
    const tGameMenuHooks before = gameMenuHooks;
    gameMenuHooks.quickSave = [] { ++quickSaves; };
    gameMenuHooks.quickLoad = [] { ++quickLoads; };
    appState.gameSetup.singlePlayer = 0;
    for (int key : {413, 415, 416}) press(key);
    EXPECT_EQ(quickSaves + quickLoads, 0);
    EXPECT_EQ(view.view->menuState, MENU_CLOSED) << "no load page in multiplayer";
    press(412);
    EXPECT_EQ(view.view->menuPage, 2) << "saving is open to every game";
    appState.gameSetup.singlePlayer = 1;
    press(415);
    press(416);
    // One number checks both counters: one save and one load give 1 * 10 + 1 = 11, while two saves
    // and no load would give 20.
    EXPECT_EQ(quickSaves * 10 + quickLoads, 11);
    gameMenuHooks = before;
}

TEST_F(FrameButtons, TheQuitKeyAfterAWinNeverRecordsALoss) {
    int32_t now = 0;
    press(425, now);
    EXPECT_EQ(view.view->menuPage, 7) << "the first press asks";
    table_.state(0)->battleStatus = 2;  // won while the page was open
    press(425, now);
    EXPECT_EQ(info_.quit, 0);
    EXPECT_EQ(table_.battleStatus(0), 2);
    // With the battle undecided again and the question still open, the same key now counts as the
    // confirmation.
    table_.state(0)->battleStatus = 0;
    press(425, now);
    EXPECT_EQ(info_.quit, 1);
    EXPECT_EQ(appState.battleResult[0], 1) << "a loss for this machine's results";
    EXPECT_EQ(table_.battleStatus(0), PLSTATUS_PLAYING) << "the shared table is the same on every machine";
}

TEST_F(FrameButtons, TheLeaveKeyTwiceExitsWithoutAskingAgain) {
    press(274);
    EXPECT_EQ(view.view->menuPage, 8);
    EXPECT_EQ(info_.quit, 0);
    press(274);
    EXPECT_EQ(info_.quit, 1);
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
}

TEST_F(FrameButtons, SpeedKeysStepTheSpeedInsideItsRange) {
    // 4 is the top speed, so the key for faster sends nothing and the one for slower asks for 4 -
    // 1 = 3.
    view.view->gameSpeed = 4;
    press(417);
    EXPECT_EQ(pending()[0], 0);
    press(418);
    EXPECT_EQ(pending()[0], CMD_SPEED);
    EXPECT_EQ(pending()[1], 3);
}

TEST_F(FrameButtons, AMenuPageKeyWhileTheMenuSlidesDoesNothing) {
    int32_t now = 0;
    press(420, now);  // page 9
    EXPECT_EQ(view.view->menuState, MENU_SETTING_UP);
    // The pass moves the menu from setting up to sliding; the second page key then falls into the
    // slide and must neither change the page nor queue one.
    runGameMenu(now);
    ASSERT_EQ(view.view->menuState, MENU_SLIDING_OPEN);
    press(421, now);
    EXPECT_EQ(view.view->menuPage, 9);
    EXPECT_EQ(view.view->nextMenuPage, 0);
}

}  // namespace

namespace {

// The object debug key sends the selected object only under its switch.
TEST_F(FrameButtons, TheObjectDebugKeySendsTheOneSelectedObjectUnderItsSwitch) {
    struct Case {
        int32_t enabled, kind;
        uint16_t single;
        bool sent;
    } const cases[] = {{0, 1, 300, false}, {1, 1, 300, true}, {1, 2, 300, false}, {1, 1, 0, false}};
    for (const Case& c : cases) {
        // Packs the row into one number for the failure text: switch on, kind 1 and an object
        // selected read as 111.
        SCOPED_TRACE(c.enabled * 100 + c.kind * 10 + (c.single != 0));
        view.view->pendingSystemCommand.bytes[0] = 0;
        view.view->objectDebugEnabled = c.enabled;
        view.view->selectionKind = c.kind;
        view.view->selectionSingle = c.single;
        press(276);
        if (!c.sent) {
            EXPECT_EQ(pending()[0], 0);
            continue;
        }
        EXPECT_EQ(pending()[0], CMD_DEBUG);
        EXPECT_EQ(pending()[1], 7);
        // The object number is sent low byte first: 300 is 44 in byte 2 and 1 in byte 3, and 44 |
        // 1 << 8 is 300 again.
        EXPECT_EQ(pending()[2] | pending()[3] << 8, 300);
        EXPECT_EQ(pending()[4], senderByteOf(0, 0));
    }
}

TEST_F(FrameButtons, ASpeedKeyInThePassOfABoxAnswerLeavesTheAnswerInItsSlot) {
    // Points at the live slot, so the checks below see what a key press writes. There is room for
    // one command, and a speed key that finds it taken is dropped, not queued: after the slot is
    // freed the key has to be pressed again, and 2 + 1 gives speed 3.
    uint8_t* slot = view.view->pendingSystemCommand.bytes;
    slot[0] = CMD_BOX_CHOICE, slot[1] = 7, slot[2] = 2;
    view.view->gameSpeed = 2;
    press(417);
    EXPECT_EQ(slot[0], CMD_BOX_CHOICE) << "the answer is not replaced";
    EXPECT_EQ(slot[1], 7);
    slot[0] = 0;
    press(417);
    EXPECT_EQ(slot[0], CMD_SPEED);
    EXPECT_EQ(slot[1], 3);
}

}  // namespace
