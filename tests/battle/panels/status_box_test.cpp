// The mission status box: its line texts from the triggers, the players and
// the pause, and the rectangle they need.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/app_state.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/status_box.h"
#include "battle_world.h"
#include "global_heap.h"

namespace {

constexpr int kStatusCharWidth = 6;

struct StatusBox : ::testing::Test {
    BattleWorld world;
    tBatInfo info = {};
    cStatusBox box;
    tGameSetup savedSetup = appState.gameSetup;

    void SetUp() override {
        ensureHeap();
        ASSERT_EQ(world.table.allocate(3), 1);
        world.table.setLocal(0, 0);
        const char* names[] = {"Ann", "Bo", "Cyd"};
        for (int p = 0; p < 3; ++p) std::strcpy(world.table.info(p)->name, names[p]);
        world.trig.allocate(1, 1);
        resetBatInfo(info);
        batInfo = &info;
        box.setTextMeasure([](int, const char* text) { return int(std::strlen(text)) * kStatusCharWidth; });
        tStatusMetrics m;
        m.tileWidth = 32;
        m.lineHeight = 12;
        m.margin = 4;
        m.verticalMargin = 6;
        m.gap = 3;
        m.swatchWidth = 10;
        box.setMetrics(m);
        box.init();
    }
    void TearDown() override {
        batInfo = nullptr;
        appState.gameSetup = savedSetup;
    }
    std::string text(int n) const { return box.line(n); }
};

TEST_F(StatusBox, TheObjectiveLineJoinsTextAndTimer) {
    world.trig.cdTimer[3] = 450;  // turns: 1 minute 30 seconds
    struct Case {
        const char* objective;
        int timer;
        const char* line;  // nullptr: no line
    } cases[] = {
        {"Hold the ford", 3, "Hold the ford (01:30)"},
        {"", 3, "(01:30)"},
        {"Hold the ford", 0, "Hold the ford"},
        {"", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objective + std::to_string(c.timer));
        box.clear();
        box.setObjective(c.objective);
        box.setObjectiveTimer(c.timer);
        ASSERT_EQ(box.lineCount(), c.line ? 1 : 0);
        if (c.line) {
            EXPECT_EQ(text(0), c.line);
        }
    }
}

TEST_F(StatusBox, ObjectiveAndLabelKeepThirtyOneCharacters) {
    const std::string longText(40, 'x');
    const bool flagged[8] = {true};
    box.setObjective(longText.c_str());
    box.setCounter(longText.c_str(), 2, 0, flagged);
    EXPECT_EQ(std::string(box.objective()), longText.substr(0, 31));
    EXPECT_EQ(std::string(box.counterLabel()), longText.substr(0, 31));
}

TEST_F(StatusBox, CounterRowsFollowTheFlaggedPlayersStillPlaying) {
    world.trig.counter[4] = 7;   // player 0's counter, per player from 4
    world.trig.counter[5] = 12;  // player 1's
    world.trig.counter[6] = 99;  // player 2's
    world.table.info(1)->shared = 1;
    std::strcpy(world.table.info(1)->secondName, "Di");
    world.table.state(2)->battleStatus = PLSTATUS_LOST;
    const bool flagged[8] = {false, true, true};
    box.setObjective("Gather");
    box.setCounter("crates", 4, 1, flagged);
    ASSERT_EQ(box.lineCount(), 2);  // player 0 not flagged, player 2 out
    EXPECT_EQ(text(1), "Bo & Di");

    // Only the local player's row, from the index itself.
    box.setCounter("crates", 5, 0, flagged);
    ASSERT_EQ(box.lineCount(), 2);
    EXPECT_EQ(text(1), "Ann");

    // A per-player counter without a flagged player in play: the objective alone.
    const bool none[8] = {false, false, true};
    box.setCounter("crates", 4, 1, none);
    EXPECT_EQ(box.lineCount(), 1);
}

TEST_F(StatusBox, ThePauseLineShowsTheAllowanceUnlessPausesAreFree) {
    info.pausingPlayer = 1;
    info.pausingController = 0;
    struct Case {
        uint8_t rule;
        int32_t ticks;
        const char* tail;
    } cases[] = {
        {1, 7260, " Bo (1:00)"},   // 7260 / 7200 = 1 minute, 60 / 120 = 0 seconds
        {2, 7199, " Bo (0:59)"},
        {4, 7260, " Bo"},
        {0, 7260, " Bo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule));
        appState.gameSetup.pauseRule = c.rule;
        world.table.state(1)->pauseTicks = c.ticks;
        box.showPaused();
        ASSERT_EQ(box.lineCount(), 1);
        EXPECT_EQ(text(0), c.tail);
    }
    box.hidePaused();
    EXPECT_EQ(box.lineCount(), 0);
}

TEST_F(StatusBox, TheBoxIsAtLeastThreeTilesAndGrowsByWholeTiles) {
    box.setObjective("ab");  // 12 + 8 pixels: three tiles
    EXPECT_EQ(box.width(), 3 * 32 + 2 * 4);
    EXPECT_EQ(box.height(), 12 + 2 * 6);
    box.setObjective("abcdefghijklmnop");  // 96 + 8 = 104: four tiles
    EXPECT_EQ(box.width(), 4 * 32 + 2 * 4);
    box.showPaused();
    EXPECT_EQ(box.height(), 2 * 12 + 2 * 6);
}

TEST_F(StatusBox, AFinishedLocalPlayerLosesObjectiveAndCounter) {
    const bool flagged[8] = {true};
    box.setObjective("Win");
    box.setCounter("kills", 1, 0, flagged);
    ASSERT_EQ(box.lineCount(), 2);
    world.table.state(0)->battleStatus = PLSTATUS_WON;
    box.layout();
    EXPECT_EQ(box.lineCount(), 0);
    EXPECT_STREQ(box.objective(), "");
    EXPECT_EQ(box.width(), 0);
}

TEST_F(StatusBox, ShiftNeverLeavesTheTopOfTheView) {
    box.shift(40);
    EXPECT_EQ(box.y(), 40);
    box.shift(-100);
    EXPECT_EQ(box.y(), 0);
    box.shift(30);
    box.moveToTop();
    EXPECT_EQ(box.y(), 0);
}

}  // namespace
