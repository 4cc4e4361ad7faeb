// The game menu: its slide, the states of its buttons, its sliders and the
// commands it places.
#include <gtest/gtest.h>

#include "battle/frame/game_menu.h"
#include "engine/hotspot_lib.h"
#include "game_menu_fixture.h"

namespace {

using GameMenu = MenuFixture;

// Opening takes several passes: the click sets the page up, the next pass starts the slide, and
// later passes move the top by the ticks gone by. The first two passes share one `now`, so the
// slide starts from kClosedTop.
TEST_F(GameMenu, TheMenuButtonSlidesPageOneUpAtTheSpeedAndNeverPastItsTop) {
    int32_t now = 1000;
    click(kMenuButton);
    runGameMenu(now);
    EXPECT_EQ(view.view->menuState, MENU_SETTING_UP);
    noClick();
    runGameMenu(now);
    EXPECT_EQ(view.view->menuState, MENU_SLIDING_OPEN);
    EXPECT_EQ(view.hotspots.hotspot(kMenuButton).disabled, 1);
    EXPECT_EQ(view.hotspots.hotspot(178).hidden, 1) << "the page's buttons stay hidden while it slides";
    runGameMenu(now += 10);
    EXPECT_EQ(view.view->menuTop, kClosedTop - 10 * kSlideSpeed);
    EXPECT_EQ(view.hotspots.hotspot(kMenuBackground).y, kClosedTop - 10 * kSlideSpeed);
    // 1000 ticks would carry the page far past its place; the top is held at kOpenTop and the page
    // counts as open in the same pass.
    runGameMenu(now += 1000);  // a slow frame
    EXPECT_EQ(view.view->menuTop, kOpenTop);
    EXPECT_EQ(view.view->menuState, MENU_OPEN);
    EXPECT_EQ(view.hotspots.hotspot(178).hidden, 0);
    // Hotspot 178 started at y 100 + 178 = 278 and has risen by the full height of the slide, from
    // kClosedTop to kOpenTop.
    EXPECT_EQ(view.hotspots.hotspot(178).y, 100 + 178 - (kClosedTop - kOpenTop));
}

TEST_F(GameMenu, ClosingSlidesDownAndOpensTheNextPageOrGivesTheMenuButtonBack) {
    int32_t now = 0;
    openPage(1, now);
    click(178);  // options
    runGameMenu(now);
    EXPECT_EQ(view.view->menuState, MENU_CLOSING);
    // The click must be gone before the next passes, or it would still be there when the following
    // page opens.
    noClick();
    // One loop covers the old page sliding down, the next one being set up and its slide up. The
    // limit of 100 passes makes a stuck menu fail the checks below instead of hanging the test.
    for (int i = 0; i < 100 && view.view->menuState != MENU_OPEN; ++i) runGameMenu(now += 10);
    EXPECT_EQ(view.view->menuPage, 4);
    EXPECT_EQ(view.hotspots.hotspot(176).disabled, 1) << "the old page's buttons are gone";
    click(219);  // back: page 1
    runGameMenu(now);
    noClick();
    for (int i = 0; i < 100 && view.view->menuState != MENU_OPEN; ++i) runGameMenu(now += 10);
    click(180);
    runGameMenu(now);
    noClick();
    for (int i = 0; i < 100 && view.view->menuState != MENU_OPEN; ++i) runGameMenu(now += 10);
    ASSERT_EQ(view.view->menuPage, 5);
    click(184);  // page 5's back button goes to page 1; 221 (cancel) closes
    runGameMenu(now);
    noClick();
    for (int i = 0; i < 100 && view.view->menuState != MENU_OPEN; ++i) runGameMenu(now += 10);
    ASSERT_EQ(view.view->menuPage, 1);
    // Called directly, without a mouse click or a pass; the passes that follow only carry out the
    // slide down.
    gameMenuClick(221, 0);
    for (int i = 0; i < 100 && view.view->menuState != MENU_CLOSED; ++i) runGameMenu(now += 10);
    EXPECT_EQ(view.view->menuTop, kClosedTop);
    EXPECT_EQ(view.view->menuPage, 0);
    EXPECT_EQ(view.hotspots.hotspot(kMenuButton).disabled, 0);
    EXPECT_EQ(view.hotspots.hotspot(kMenuBackground).disabled, 1);
}

// Restart and the second save button are out of reach in multiplayer, quitting
// once the battle is decided; the current resolution shows chosen, a missing one greyed.
TEST_F(GameMenu, ButtonStatesFollowTheGameAndTheDecidedPlayer) {
    struct Case {
        bool single, decided;
        // The fields are named after the hotspots whose states they hold.
        uint8_t s177, s181, s182;
    } cases[] = {
        {true, false, HOT_NORMAL, HOT_NORMAL, HOT_NORMAL},
        {false, false, HOT_UNAVAILABLE, HOT_UNAVAILABLE, HOT_NORMAL},
        {true, true, HOT_NORMAL, HOT_NORMAL, HOT_UNAVAILABLE},
    };
    for (const Case& c : cases) {
        appState.gameSetup.singlePlayer = c.single;
        table_.state(0)->battleStatus = c.decided ? 2 : 0;
        int32_t now = 0;
        for (int32_t page : {1, 5, 9}) {
            // Puts the menu back to closed without a slide, so that openPage starts from the same
            // state for each page.
            view.view->menuState = MENU_CLOSED;
            view.view->menuTop = kClosedTop;
            openPage(page, now);
        }
        EXPECT_EQ(view.hotspots.hotspot(177).state, c.s177) << c.single << c.decided;
        EXPECT_EQ(view.hotspots.hotspot(181).state, c.s181) << c.single << c.decided;
        EXPECT_EQ(view.hotspots.hotspot(182).state, c.s182) << c.single << c.decided;
        EXPECT_EQ(view.hotspots.hotspot(226).state, HOT_DOWN);
        EXPECT_EQ(view.hotspots.hotspot(227).state, HOT_NORMAL);
        EXPECT_EQ(view.hotspots.hotspot(228).state, HOT_UNAVAILABLE);
    }
}

TEST_F(GameMenu, SlidersAndButtonsKeepEverySettingInsideItsRange) {
    struct Case {
        int hotspot;
        // xPercent is where along a slider the click falls; the step buttons are clicked at 0.
        int32_t xPercent, start, expected;
        int32_t* field;
    };
    settings_.mouseSpeed = 4, settings_.scrollSpeed = 0;
    // The expected values fit a slider cut into as many equal parts as it has values: 39% of the
    // five mouse speeds is 1.95 and gives 1, 50% of the six scroll speeds gives 3, and 100% is
    // held at the highest value. The step buttons stop at the ends, so 4 stays 4 and 0 stays 0.
    const Case cases[] = {
        {239, 0, 4, 4, &settings_.mouseSpeed},    {240, 0, 4, 3, &settings_.mouseSpeed},
        {241, 100, 0, 4, &settings_.mouseSpeed},  {241, 39, 0, 1, &settings_.mouseSpeed},
        {243, 0, 0, 0, &settings_.scrollSpeed},   {244, 100, 0, 5, &settings_.scrollSpeed},
        {244, 50, 0, 3, &settings_.scrollSpeed},  {249, 0, 16, 16, &settings_.voiceLevel},
        {251, 100, 0, 16, &settings_.voiceLevel}, {254, 50, 0, 8, &settings_.effectsLevel},
        {256, 0, 0, 0, &settings_.musicLevel},    {255, 0, 15, 16, &settings_.musicLevel},
        {233, 100, 0, 8, &appState.brightness},   {233, 50, 0, 4, &appState.brightness},
        {231, 0, 8, 8, &appState.brightness},     {232, 0, 0, 0, &appState.brightness},
    };
    for (const Case& c : cases) {
        *c.field = c.start;
        gameMenuClick(c.hotspot, c.xPercent);
        EXPECT_EQ(*c.field, c.expected) << "hotspot " << c.hotspot << " at " << c.xPercent << "%";
    }
}

TEST_F(GameMenu, OnlyTheApplyButtonHandsTheBrightnessOn) {
    // -1 marks that the hook has not run; it is no level the sliders can give.
    static int32_t applied = -1;
    gameMenuHooks.applyBrightness = [](int32_t level) { applied = level; };
    gameMenuClick(231, 0);
    EXPECT_EQ(applied, -1);
    // Button 231 has only raised the level kept in appState; this click hands the level reached,
    // 5, to the hook.
    gameMenuClick(234, 0);
    EXPECT_EQ(applied, 5);
}

TEST_F(GameMenu, SpeedButtonsSendACommandOnlyWhenTheSpeedCanChange) {
    struct Case {
        int hotspot;
        int32_t xPercent, speed, sent;  // -1: nothing sent
    } cases[] = {
        {236, 0, 4, -1}, {236, 0, 2, 3}, {237, 0, 0, -1}, {237, 0, 1, 0}, {238, 99, 1, 4}, {238, 45, 2, -1}, {238, 0, 3, 0},
    };
    table_.setLocal(1, 1);
    for (const Case& c : cases) {
        view.view->pendingSystemCommand.bytes[0] = 0;
        view.view->gameSpeed = c.speed;
        gameMenuClick(c.hotspot, c.xPercent);
        if (c.sent < 0) {
            EXPECT_EQ(pending()[0], 0) << c.hotspot << " at speed " << c.speed;
            continue;
        }
        EXPECT_EQ(pending()[0], CMD_SPEED);
        EXPECT_EQ(pending()[1], c.sent);
        EXPECT_EQ(pending()[2], 0x81) << "player 1, second human";
    }
}

TEST_F(GameMenu, QuittingRecordsALossOnlyWhileTheBattleIsUndecided) {
    // The decided battle comes first because the second click sets info_.quit, and nothing here
    // would clear it again.
    table_.state(0)->battleStatus = 2;  // won
    gameMenuClick(220, 0);
    EXPECT_EQ(info_.quit, 0);
    EXPECT_EQ(table_.battleStatus(0), 2);
    table_.state(0)->battleStatus = 0;
    gameMenuClick(220, 0);
    EXPECT_EQ(info_.quit, 1);
    EXPECT_EQ(appState.appMode, APP_MODE_MENU);
    EXPECT_EQ(appState.startScreen, 17);
    EXPECT_EQ(appState.battleResult[0], 1);
    EXPECT_EQ(table_.battleStatus(0), PLSTATUS_PLAYING) << "the shared table is the same on every machine";
}

// Escape puts away whichever page is open, even one whose click would turn
// to another page; a page still sliding in is left alone.
TEST_F(GameMenu, EscapeClosesTheOpenPage) {
    int32_t now = 0;
    for (int32_t page : {1, 4, 11}) {
        openPage(page, now);
        noClick();
        // Both clicks would lead to another page. With Escape in the same pass the menu has to end
        // closed on page 0, so the page the click asked for must not be queued either.
        click(page == 11 ? 245 : 178);  // a click of the same pass does not win
        mouseState.keyPressed = 0x01;
        runGameMenu(now);
        EXPECT_EQ(view.view->menuState, MENU_CLOSING) << page;
        noClick();
        for (int i = 0; i < 100 && view.view->menuState != MENU_CLOSED; ++i) runGameMenu(now += 10);
        EXPECT_EQ(view.view->menuState, MENU_CLOSED) << page;
        EXPECT_EQ(view.view->menuPage, 0) << page;
    }
    openMenuPage(4);
    runGameMenu(now);
    ASSERT_EQ(view.view->menuState, MENU_SLIDING_OPEN);
    // The key arrives while page 4 is on its way up, a state in which Escape has no open page to
    // close.
    mouseState.keyPressed = 0x01;
    runGameMenu(now + 1);
    EXPECT_NE(view.view->menuState, MENU_CLOSING);
}

TEST_F(GameMenu, RestartWaitsForTheEndOfThePass) {
    int32_t now = 0;
    openPage(6, now);
    gameMenuClick(246, 0);
    // Taking the request also clears it, so a second call finds none and one click restarts the
    // battle once. The click itself only notes the request and starts closing the menu.
    EXPECT_TRUE(takeRestartRequest());
    EXPECT_FALSE(takeRestartRequest());
    EXPECT_EQ(view.view->menuState, MENU_CLOSING);
}

// The save page comes up with the list read again and as many list rows as
// the dialog holds names, and its clicks are the dialog's.
TEST_F(GameMenu, TheSavePageShowsTheDialogsRowsInUseAndPassesItsClicks) {
    static int clicked, opened;
    clicked = opened = 0;
    const tGameMenuHooks before = gameMenuHooks;
    gameMenuHooks.saveListOpened = [] { ++opened; };
    // Reports two rows only if the list has been opened exactly once by then. Asking for the rows
    // before the list is read, or reading it twice, gives 0 and hides the rows checked below.
    gameMenuHooks.saveRowsInUse = [] { return int32_t(opened == 1 ? 2 : 0); };
    gameMenuHooks.saveDialogInput = [](int32_t hotspot) { clicked = hotspot; };
    int32_t now = 0;
    openPage(2, now);
    EXPECT_EQ(opened, 1) << "the page reads the folder once as it comes up";
    // The rows are hotspots 188 to 192; with two names in use, 188 and 189 show and the other
    // three stay hidden.
    for (int row = 0; row < 5; ++row) EXPECT_EQ(view.hotspots.hotspot(188 + row).hidden, row < 2 ? 0 : 1) << row;
    EXPECT_EQ(view.hotspots.hotspot(196).disabled, 1) << "the question's answers wait for a question";
    gameMenuClick(186, 0);
    EXPECT_EQ(clicked, 186);
    gameMenuHooks = before;
}

TEST_F(GameMenu, ApplyingAResolutionSwitchesToTheChosenMode) {
    static int32_t switched = -1;
    gameMenuHooks.switchDisplayMode = [](int32_t mode) { switched = mode; };
    gameMenuClick(227, 0);
    EXPECT_EQ(settings_.resolution, 1);
    EXPECT_EQ(view.hotspots.hotspot(227).state, HOT_DOWN);
    // Choosing and switching are separate clicks: 227 records mode 1 in the settings and marks its
    // button, and 229 passes that mode to the hook.
    gameMenuClick(229, 0);
    EXPECT_EQ(switched, 1);
}

}  // namespace
