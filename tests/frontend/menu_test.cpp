#include "frontend/menu.h"

#include <gtest/gtest.h>

#include "base/app_state.h"
#include "engine/hotspot_lib.h"
#include "platform/script_input.h"
#include "platform/window.h"

namespace {

// Forwards key messages to the key queue as the game's window procedure does.
intptr_t keyForwardingProc(const plat::Message& msg) {
    if (hotspotLib && hotspotLib->onKeyMessage(msg.kind, msg.wParam)) return 0;
    return plat::defaultWindowProc(msg);
}

constexpr int kSdlScancodeA = 4;
constexpr int kSdlScancodeEscape = 41;

class PlaceholderMenu : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("menu test", keyForwardingProc));
        hotspots.init(nullptr, nullptr, nullptr, nullptr);
        hotspotLib = &hotspots;
        appState.appMode = APP_MODE_MENU;
    }
    void TearDown() override {
        hotspotLib = nullptr;
        plat::destroyWindow();
        plat::quitVideo();
    }
    cHotspotLib hotspots;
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
