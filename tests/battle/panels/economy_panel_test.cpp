// The economy panel inside the interface frame: the click of the frame
// reaches it, it slides, and a slider's change leaves as one command a turn.
#include <gtest/gtest.h>

#include "battle/panels/economy_panel.h"
#include "battle/commands/multi.h"
#include "game_menu_fixture.h"
#include "world/economy/economy.h"

namespace {

// Runs the economy panel frame by frame with chosen times and clicks, and checks its slide and the
// commands its sliders send. step() sets a click, runs one frame and removes the click, so a press
// lasts a single frame. The turn number in commands_ is moved by hand, because a changed slider
// sends at most once a turn. The globals economy and multi point at the fixture's members and are
// cleared in TearDown.
class EconomyPanelStep : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        tEconomyPanelLayout layout;
        layout.closedY = 20, layout.openY = 120, layout.slideSpeed = 2;
        money_.setLayout(layout);
        money_.resetPanel();
        economy = &money_;
        multi = &commands_;
        commands_.tickSyncAtual = 1;
    }
    void TearDown() override {
        economy = nullptr;
        multi = nullptr;
        MenuFixture::TearDown();
    }
    void step(int32_t now, int hotspot = 0, int32_t xPercent = 0) {
        if (hotspot) click(hotspot, xPercent);
        runEconomyPanel(now);
        noClick();
    }
    cEconomy money_;
    cMulti commands_;
};

TEST_F(EconomyPanelStep, TheOpenButtonSlidesThePanelDownAtTheSpeed) {
    step(0, HS_ECO_OPEN);
    EXPECT_EQ(money_.panelState(), PANEL_OPENING);
    step(10);
    // The slide is timed from this first frame after the click, so the panel is still at 20. At 30
    // it has moved (30 - 10) * 2 = 40 to 60, and at 1000 it is held at the open position 120.
    EXPECT_EQ(money_.panelY(), 20);
    step(30);
    EXPECT_EQ(money_.panelY(), 60);
    step(1000);
    EXPECT_EQ(money_.panelY(), 120);
    EXPECT_EQ(money_.panelState(), PANEL_OPEN);
}

TEST_F(EconomyPanelStep, ASliderChangeLeavesOncePerTurnWithTheNewestValue) {
    step(0, HS_ECO_OPEN);
    step(10);
    step(1000);
    ASSERT_EQ(money_.panelState(), PANEL_OPEN);
    commands_.tickSyncAtual = 2;
    step(1001, HS_ECO_MAINT_DOWN);
    EXPECT_EQ(pending()[0], CMD_MAINT);
    EXPECT_EQ(pending()[1], 90);
    EXPECT_EQ(pending()[2], 0);
    step(1002, HS_ECO_MAINT_BAR, 42);  // same turn: the slot keeps the last placed
    // A click at 42 percent sets the slider to 40, but the turn has already sent its command, so
    // the slot still holds 90.
    EXPECT_EQ(money_.maintSlider(), 40);
    EXPECT_EQ(pending()[1], 90);
    view.view->pendingSystemCommand.bytes[0] = 0;  // the send road took it
    commands_.tickSyncAtual = 3;
    step(1003);
    EXPECT_EQ(pending()[0], CMD_MAINT);
    EXPECT_EQ(pending()[1], 40) << "the value the slider moved on to goes out next turn";
    view.view->pendingSystemCommand.bytes[0] = 0;
    commands_.tickSyncAtual = 4;
    step(1004);
    EXPECT_EQ(pending()[0], 0) << "sent: nothing is pending any more";
}

TEST_F(EconomyPanelStep, AnotherWaitingCommandIsNotOverwritten) {
    step(0, HS_ECO_OPEN);
    step(1000);
    step(1000);
    commands_.tickSyncAtual = 2;
    // The slot holds one command, so the waiting speed change must survive the frame below.
    sendGameSpeed(3);
    step(1001, HS_ECO_RES_DOWN);
    EXPECT_EQ(pending()[0], CMD_SPEED);
    EXPECT_EQ(pending()[1], 3);
}

}  // namespace
