/*
 * Runs the menu loop on a live window and input library and checks that it ends with the
 * application mode set to exit. The fixture brings up video, window and input in that order and
 * takes them down in reverse. Each test queues its key or quit message before calling runMenu, so
 * that the loop finds it waiting.
 */
#include "frontend/menu.h"

#include <gtest/gtest.h>

#include "base/app_state.h"
#include "base/timer_lib.h"
#include "engine/graphics_lib.h"
#include "engine/input_lib.h"
#include "platform/script_input.h"
#include "platform/window.h"

namespace {

constexpr int kSdlScancodeA = 4;
constexpr int kSdlScancodeEscape = 41;

class PlaceholderMenu : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("menu test", plat::defaultWindowProc));
        ASSERT_EQ(input.init(&graphics, &timer, 1), 1);
        inputLib = &input;
        // The mode starts as menu, so an exit mode after the run can only have been set during it.
        appState.appMode = APP_MODE_MENU;
    }
    void TearDown() override {
        inputLib = nullptr;
        input.release();
        plat::destroyWindow();
        plat::quitVideo();
    }
    cGraphicsLib graphics;
    cTimerLib timer;
    cInputLib input;
};

TEST_F(PlaceholderMenu, EscapeLeavesTheGameAfterOtherKeys) {
    plat::injectKey(kSdlScancodeA);
    plat::injectKey(kSdlScancodeEscape);
    runMenu();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
}

TEST_F(PlaceholderMenu, EndOfTheMessageLoopLeavesTheGame) {
    plat::postQuitMessage(0);
    runMenu();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
}

}  // namespace
