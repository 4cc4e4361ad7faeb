#include <gtest/gtest.h>

#include "app/application.h"
#include "base/app_state.h"
#include "base/pump_messages.h"
#include "engine/hotspot_lib.h"
#include "widget_section_writer.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "platform/window.h"

namespace {

// The game's window with its procedure; closed and drained after each test
// so that no message leaks into the next one.
class WindowProcTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("Veskarn", windowProc));
        pumpMessages();  // whatever the window's creation queued
        allowClose = 0;
        appActive = 0;
        cursorNudgeLeft = 0;
        systemCursorShown = 1;
    }
    void TearDown() override {
        closeMainWindow();
        allowClose = 0;
        hotspotLib = nullptr;
    }
    static intptr_t send(uint32_t kind, uintptr_t wParam = 0) {
        return plat::dispatchMessage(plat::Message{kind, wParam, 0});
    }
};

}  // namespace

TEST_F(WindowProcTest, CloseIsIgnoredUntilTheProgramAllowsIt) {
    EXPECT_EQ(send(plat::MSG_CLOSE), 0);
    EXPECT_TRUE(plat::windowExists()) << "Alt+F4 during the game does nothing";

    allowClose = 1;
    send(plat::MSG_CLOSE);
    EXPECT_FALSE(plat::windowExists());
    EXPECT_EQ(pumpMessages(), 0) << "the window's end posts the quit message";
}

// A signal ends the game from any screen without a question: every loop that
// pumps messages ends on its next pass, however deep it is, until the
// program's end lets the window close.
TEST_F(WindowProcTest, TheSystemsEndRequestEndsEveryLoopUntilTheWindowCloses) {
    appState.appMode = APP_MODE_MENU;
    EXPECT_EQ(send(plat::MSG_ENDSESSION), 0);
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    EXPECT_EQ(pumpMessages(), 0);
    EXPECT_EQ(pumpMessages(), 0) << "a second loop learns it too";
    EXPECT_TRUE(plat::windowExists());
    closeMainWindow();
    EXPECT_FALSE(plat::windowExists());
    EXPECT_FALSE(quitRequested()) << "the next run of the program starts afresh";
    appState.appMode = APP_MODE_INTRO;
}

TEST_F(WindowProcTest, WatchdogNudgesTheCursorOnlyWhileActive) {
    plat::setCursorPos(100, 50);
    send(plat::MSG_TIMER, 666);
    int x = 0, y = 0;
    plat::getCursorPos(x, y);
    EXPECT_EQ(x, 100) << "inactive: the cursor stays";

    appActive = 1;
    const int expected[] = {101, 100, 101, 100};
    for (int want : expected) {
        EXPECT_EQ(send(plat::MSG_TIMER, 666), 0);
        plat::getCursorPos(x, y);
        EXPECT_EQ(x, want);
        EXPECT_EQ(y, 50);
    }
}

TEST_F(WindowProcTest, ActivationTogglesActiveAndTheSystemCursor) {
    send(plat::MSG_ACTIVATEAPP, 1);
    EXPECT_EQ(appActive, 1);
    EXPECT_EQ(systemCursorShown, 0) << "the game draws its own cursor";
    send(plat::MSG_ACTIVATEAPP, 0);
    EXPECT_EQ(appActive, 0);
    EXPECT_EQ(systemCursorShown, 1);
}

TEST_F(WindowProcTest, KeysGoToTheFocusedEditField) {
    EXPECT_EQ(send(plat::MSG_KEYDOWN, 0x1B), 0) << "no widget library: default handling";

    cHotspotLib hotspots;
    ASSERT_EQ(hotspots.init(nullptr, nullptr, nullptr, nullptr), 1);
    HotspotSpec field;
    field.type = HOT_EDIT, field.w = 100, field.h = 20, field.hasEditBuffer = true, field.editCapacity = 16;
    const std::vector<uint8_t> bytes = buildHotspotSection({field}, {});
    tHotspotSection section;
    std::string why;
    ASSERT_TRUE(parseHotspotSection(bytes.data(), bytes.size(), section, why)) << why;
    hotspots.loadSection(std::move(section));
    hotspotLib = &hotspots;
    EXPECT_EQ(send(plat::MSG_CHAR, 'a'), 0) << "no field has the focus";
    hotspots.setFocus(FOCUS_DROP, 0, nullptr);
    // Through the whole road: the system's events, the message loop, the
    // window procedure, the field's key queue. Escape's key-down is no edit
    // command; its character is. Typed text arrives as Latin-1.
    plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_ESCAPE));
    plat::injectText("\xC3\xA9");  // "é" in UTF-8
    pumpMessages();
    EXPECT_EQ(hotspots.queuedKeys(), 2);
    tInputState input;
    tHotspotEvent event;
    plat::injectText("x");
    pumpMessages();
    hotspots.update(input, event);
    EXPECT_STREQ(hotspots.editText(), "") << "Escape first empties the queue";
    hotspotLib = nullptr;
}

TEST_F(WindowProcTest, ScreenSaverAndBackgroundAreHandledHere) {
    EXPECT_EQ(send(plat::MSG_SYSCOMMAND, plat::SC_SCREENSAVE | 0x3), 0);
    EXPECT_EQ(send(plat::MSG_ERASEBKGND), 1) << "nothing to erase: the game owns the screen";
    EXPECT_TRUE(plat::windowExists());
}
