#include "platform/input_devices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "platform/window.h"

namespace {

class InputDevicesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("input devices test", plat::defaultWindowProc));
        pump();
        plat::resetInputDevices();
    }
    void TearDown() override {
        plat::destroyWindow();
        plat::quitVideo();
    }
    static void pump() {
        plat::Message m;
        while (plat::peekMessage(m) && plat::getMessage(m)) plat::dispatchMessage(m);
    }
};

TEST_F(InputDevicesTest, MouseMotionButtonsAndWheelReachTheDevice) {
    plat::injectMouseMotion(3, -2);
    plat::injectMouseMotion(4, 1);
    plat::injectMouseButton(SDL_BUTTON_LEFT, true);
    plat::injectMouseButton(SDL_BUTTON_MIDDLE, true);
    plat::injectMouseWheel(-1);
    pump();
    plat::MouseReading m;
    plat::readMouse(m);
    EXPECT_EQ(m.dx, 7);
    EXPECT_EQ(m.dy, -1);
    EXPECT_EQ(m.wheel, -1);
    EXPECT_EQ(m.buttons, plat::MOUSE_LEFT | plat::MOUSE_MIDDLE);
    plat::readMouse(m);
    EXPECT_EQ(m.dx, 0) << "motion is taken once";
    EXPECT_EQ(m.buttons, plat::MOUSE_LEFT | plat::MOUSE_MIDDLE) << "buttons stay as they are";
}

// A pointer that jumps (a tablet, a remote desktop) is followed by its
// position, in the frame's pixels whatever the window's size; a device that
// counts only gives no position.
TEST_F(InputDevicesTest, ThePointersPositionReachesTheDeviceInFramePixels) {
    ASSERT_TRUE(plat::setDisplayMode(640, 480));
    plat::MouseReading m;
    plat::injectMouseMotion(5, 5);
    pump();
    plat::readMouse(m);
    EXPECT_FALSE(m.placed) << "counts tell no position";
    plat::injectMousePosition(600, 17);
    plat::injectMousePosition(321, 402);
    pump();
    plat::readMouse(m);
    ASSERT_TRUE(m.placed);
    EXPECT_EQ(m.x, 321) << "the last position holds";
    EXPECT_EQ(m.y, 402);
    plat::readMouse(m);
    EXPECT_FALSE(m.placed) << "a position is taken once";
    // A frame larger than the window is scaled down to it: within a pixel.
    ASSERT_TRUE(plat::setDisplayMode(1024, 768));
    plat::injectMousePosition(1000, 700);
    pump();
    plat::readMouse(m);
    ASSERT_TRUE(m.placed);
    EXPECT_NEAR(m.x, 1000, 1);
    EXPECT_NEAR(m.y, 700, 1);
}

// A click shorter than a frame: each read takes the next button changes in
// order, up to a second change of the same button.
TEST_F(InputDevicesTest, APressAndReleaseInOneFrameAreReadOneAfterTheOther) {
    plat::injectMouseButton(SDL_BUTTON_LEFT, true);
    plat::injectMouseButton(SDL_BUTTON_LEFT, false);
    plat::injectMouseButton(SDL_BUTTON_RIGHT, true);
    plat::injectMouseButton(SDL_BUTTON_RIGHT, false);
    pump();
    const int want[] = {plat::MOUSE_LEFT, plat::MOUSE_RIGHT, 0, 0};
    for (int read = 0; read < 4; ++read) {
        plat::MouseReading m;
        plat::readMouse(m);
        EXPECT_EQ(m.buttons, want[read]) << "read " << read;
    }
    // Losing the focus lets everything go, queued changes included.
    plat::injectMouseButton(SDL_BUTTON_LEFT, true);
    plat::injectMouseButton(SDL_BUTTON_LEFT, false);
    plat::injectMouseButton(SDL_BUTTON_LEFT, true);
    pump();
    plat::noteFocus(false);
    plat::MouseReading m;
    plat::readMouse(m);
    EXPECT_EQ(m.buttons, 0);
}

TEST_F(InputDevicesTest, KeysAreBufferedInOrderAndHeldKeysShowInTheState) {
    plat::injectKeyDown(plat::sdlScancodeFromDik(plat::DIK_LSHIFT));
    plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_F1));
    pump();
    const plat::KeyEvent want[] = {{plat::DIK_LSHIFT, true}, {plat::DIK_F1, true}, {plat::DIK_F1, false}};
    for (const auto& w : want) {
        plat::KeyEvent ev;
        ASSERT_TRUE(plat::readKeyEvent(ev));
        EXPECT_EQ(ev.scanCode, w.scanCode);
        EXPECT_EQ(ev.pressed, w.pressed);
    }
    plat::KeyEvent none;
    EXPECT_FALSE(plat::readKeyEvent(none));
    uint8_t keys[256];
    plat::readKeyboardState(keys);
    EXPECT_EQ(keys[plat::DIK_LSHIFT], 1);
    EXPECT_EQ(keys[plat::DIK_F1], 0);
    // Keys let go in another window never report it: losing the focus lets them go.
    plat::injectFocus(false);
    pump();
    plat::readKeyboardState(keys);
    EXPECT_EQ(keys[plat::DIK_LSHIFT], 0);
}

}  // namespace
