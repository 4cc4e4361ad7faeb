#include "engine/input_lib.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "widget_fixture.h"

namespace {

using InputLibTest = WidgetFixture;

int sdl(uint8_t dik) { return plat::sdlScancodeFromDik(dik); }

TEST_F(InputLibTest, SensitivityAccumulatesSubPixelMotion) {
    input.setSensitivity(64);
    plat::injectMouseMotion(1, 1);
    EXPECT_EQ(frame().x, 0);
    plat::injectMouseMotion(1, 1);
    EXPECT_EQ(frame().x, 1) << "64 + 64 = one pixel";
    EXPECT_EQ(state.y, 1);
}

TEST_F(InputLibTest, MotionAgainstAClipEdgeIsNotStoredUp) {
    input.setClipRect(100, 50, 200, 100);
    EXPECT_EQ(input.clipRight(), 299);
    EXPECT_EQ(input.clipBottom(), 149);
    frame();
    EXPECT_EQ(state.x, 100) << "the cursor moves inside the new clip";
    EXPECT_EQ(state.y, 50);
    plat::injectMouseMotion(250, 0);
    EXPECT_EQ(frame().x, 299);
    plat::injectMouseMotion(-1, 0);
    EXPECT_EQ(frame().x, 298) << "one count back moves off the edge at once";
    input.setClipRect(600, 0, 100, 480);
    EXPECT_EQ(input.clipRight(), 639) << "the clip ends at the screen";
}

// The cursor follows where a device that reports only positions puts the
// pointer, whatever the mouse speed, inside the clip; counts from a device
// without a position still move it.
TEST_F(InputLibTest, ThePointersPositionPutsTheCursorThere) {
    input.setSensitivity(64);
    plat::injectMousePosition(300, 200);
    EXPECT_EQ(frame().x, 300);
    EXPECT_EQ(state.y, 200);
    input.setClipRect(100, 50, 200, 100);
    plat::injectMousePosition(600, 10);
    EXPECT_EQ(frame().x, 299) << "held inside the clip";
    EXPECT_EQ(state.y, 50);
    plat::injectMouseMotion(-10, 0);
    EXPECT_EQ(frame().x, 294) << "counts at half speed from where the pointer left it";
}

// A mouse reports both where the pointer went and the counts that took it
// there: at the plain speed the cursor stands where the pointer is, at any
// other the counts move it, scaled by the speed.
TEST_F(InputLibTest, TheMouseSpeedScalesAMousesMotion) {
    const struct {
        int32_t sensitivity;
        int x;
    } kCases[] = {{input.kPlainSensitivity, 310}, {256, 320}, {64, 305}};
    for (const auto& c : kCases) {
        input.setSensitivity(input.kPlainSensitivity);
        plat::injectMousePosition(300, 200);
        ASSERT_EQ(frame().x, 300);
        input.setSensitivity(c.sensitivity);
        plat::injectPointerMotion(310, 200, 10, 0);
        EXPECT_EQ(frame().x, c.x) << "sensitivity " << c.sensitivity;
        EXPECT_EQ(state.y, 200);
    }
}

// A pointer held in the window stops at its edges and from there reports no
// motion: at every mouse speed the cursor still reaches each edge, the
// pointer being kept under it, and leaves it with the first counts back.
TEST_F(InputLibTest, AtEveryMouseSpeedTheCursorReachesEveryEdgeOfTheWindow) {
    plat::injectFocus(true);  // the full-screen game holds the pointer while it has the focus
    frame();
    ASSERT_TRUE(plat::mouseGrabbed());
    const struct {
        int dx, dy;
        int edge;  // the coordinate the push ends at
    } kPushes[] = {{40, 0, 639}, {-40, 0, 0}, {0, 40, 479}, {0, -40, 0}};
    constexpr int kPushes_ = 40, kCountsBack = 4;
    for (const int32_t speed : {64, 96, 128, 192, 256}) {
        input.setSensitivity(speed);
        for (const auto& push : kPushes) {
            input.setCursorPos(320, 240);
            plat::putPointerAt(320, 240);
            frame();
            for (int i = 0; i < kPushes_; ++i) {
                plat::injectHeldPointerMotion(push.dx, push.dy);
                frame();
            }
            EXPECT_EQ(push.dx ? state.x : state.y, push.edge) << "speed " << speed << " pushed by " << push.dx << "," << push.dy;
            plat::injectHeldPointerMotion(-push.dx / 40 * kCountsBack, -push.dy / 40 * kCountsBack);
            frame();
            const int back = std::abs((push.dx ? state.x : state.y) - push.edge);
            EXPECT_EQ(back, kCountsBack * speed / input.kPlainSensitivity)
                << "counts back leave the edge at once, speed " << speed;
        }
    }
}

// The cursor's old and new places are marked for redrawing only when it
// moves or changes its look: an idle menu then has nothing to present.
TEST_F(InputLibTest, ACursorThatStaysPutMarksNothingForRedrawing) {
    plat::injectMousePosition(300, 200);
    frame();
    lib.swapDirtyLists();
    lib.swapDirtyLists();
    ASSERT_EQ(lib.dirtyCurrentCount(), 0);
    frame();
    plat::injectMouseMotion(0, 0);
    frame();
    plat::injectMousePosition(300, 200);
    frame();
    EXPECT_EQ(lib.dirtyCurrentCount(), 0) << "a still pointer marked its place";
    plat::injectMousePosition(400, 100);
    frame();
    EXPECT_EQ(lib.dirtyCurrentCount(), 2) << "the old place and the new one";
    lib.swapDirtyLists();
    lib.swapDirtyLists();
    input.setCursorLook(input.cursorSprite(), input.hotX(), input.hotY());
    EXPECT_EQ(lib.dirtyCurrentCount(), 0) << "the same look again";
    input.setCursorLook(input.cursorSprite() + 1, input.hotX(), input.hotY());
    EXPECT_GE(lib.dirtyCurrentCount(), 1) << "a new look is drawn";
}

TEST_F(InputLibTest, ButtonsReportTheirEdges) {
    plat::injectMouseButton(1, true);
    EXPECT_EQ(frame().left, BUTTON_PRESSED);
    EXPECT_EQ(frame().left, BUTTON_HELD);
    EXPECT_EQ(frame().left, BUTTON_HELD);
    plat::injectMouseButton(1, false);
    EXPECT_EQ(frame().left, BUTTON_RELEASED);
    EXPECT_EQ(frame().left, BUTTON_UP);
    // A click between two polls reaches the next two, in order.
    plat::injectMouseButton(3, true);
    plat::injectMouseButton(3, false);
    EXPECT_EQ(frame().right, BUTTON_PRESSED);
    EXPECT_EQ(frame().right, BUTTON_RELEASED);
    EXPECT_EQ(frame().right, BUTTON_UP);
    plat::injectMouseWheel(2);
    EXPECT_EQ(frame().wheel, 2);
    EXPECT_EQ(frame().wheel, 0);
}

TEST_F(InputLibTest, OneKeyPerPollAndCapsLockToggles) {
    plat::injectKey(sdl(plat::DIK_A));
    plat::injectKey(sdl(plat::DIK_B));
    EXPECT_EQ(frame().key, plat::DIK_A);
    EXPECT_EQ(frame().key, plat::DIK_B) << "the second key waits for the next poll";
    EXPECT_EQ(frame().key, NO_KEY);
    plat::injectKey(sdl(plat::DIK_CAPITAL));
    EXPECT_EQ(frame().caps, 1);
    EXPECT_EQ(state.key, NO_KEY) << "Caps Lock is no key press";
    plat::injectKey(sdl(plat::DIK_CAPITAL));
    EXPECT_EQ(frame().caps, 0);
}

TEST_F(InputLibTest, ModifiersFollowTheKeyboardState) {
    plat::injectKeyDown(sdl(plat::DIK_RSHIFT));
    plat::injectKeyDown(sdl(plat::DIK_LCONTROL));
    frame();
    EXPECT_EQ(state.shift, 1);
    EXPECT_EQ(state.ctrl, 1);
    EXPECT_EQ(state.alt, 0);
    plat::injectKeyUp(sdl(plat::DIK_RSHIFT));
    frame();
    EXPECT_EQ(state.shift, 0);
    uint8_t keys[256];
    EXPECT_EQ(input.readKeyboard(keys), 256);
    EXPECT_EQ(keys[plat::DIK_LCONTROL], 1);
}

TEST_F(InputLibTest, AHeldKeyRepeatsOnEveryPollOnceTheDelayPassed) {
    input.setRepeatDelay(60);
    timer.setTicks(1000);
    plat::injectKeyDown(sdl(plat::DIK_X));
    EXPECT_EQ(frame().key, plat::DIK_X);
    timer.setTicks(1059);
    EXPECT_EQ(frame().key, NO_KEY);
    timer.setTicks(1060);
    EXPECT_EQ(frame().key, plat::DIK_X);
    timer.setTicks(1061);
    EXPECT_EQ(frame().key, plat::DIK_X) << "every following poll repeats";
    plat::injectKeyUp(sdl(plat::DIK_X));
    timer.setTicks(1200);
    EXPECT_EQ(frame().key, NO_KEY);
}

TEST_F(InputLibTest, TheKeyBufferHoldsSixteenEvents) {
    for (int i = 0; i < 12; ++i) plat::injectKey(sdl(plat::DIK_1));  // 24 events
    pump();
    int presses = 0;
    for (int i = 0; i < 20; ++i) presses += frame().key == plat::DIK_1;
    EXPECT_EQ(presses, 8) << "events past the 16th are lost";
}

TEST_F(InputLibTest, TheFullScreenGameGrabsTheMouseWhileActive) {
    EXPECT_TRUE(plat::mouseGrabWhileActive());
    plat::injectFocus(false);
    pump();
    EXPECT_FALSE(plat::mouseGrabbed());
    plat::injectFocus(true);
    pump();
    EXPECT_TRUE(plat::mouseGrabbed());
    input.release();
    EXPECT_FALSE(plat::mouseGrabWhileActive());
    EXPECT_FALSE(plat::mouseGrabbed());
}

TEST_F(InputLibTest, TheCursorMarksItsOldAndNewPlaceDirty) {
    lib.clearDirtyNext();
    const int before = lib.dirtyNextCount() + lib.dirtyCurrentCount();
    input.setCursorLook(5, 3, 4);
    plat::injectMouseMotion(10, 10);
    frame();
    EXPECT_GT(lib.dirtyNextCount() + lib.dirtyCurrentCount(), before);
    EXPECT_EQ(input.cursorSprite(), 5);
}

}  // namespace
