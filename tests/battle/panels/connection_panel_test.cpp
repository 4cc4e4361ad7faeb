// The connection panel: when lag shows it and how long it stays, the pin,
// the texts of its cells and the rectangle its rows need.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/panels/connection_panel.h"

namespace {

constexpr int kCharWidth = 6;

tLatencyRow fedRows[kConnectionRows];
int fedCount = 0;

tLatencyRow row(const char* name, int32_t ms, uint8_t loss, uint8_t quality, uint8_t slowing = 0) {
    tLatencyRow r = {};
    std::strncpy(r.name, name, sizeof r.name);
    r.latencyMs = ms;
    r.loss = loss;
    r.quality = quality;
    r.slowing = slowing;
    return r;
}

struct ConnectionPanel : ::testing::Test {
    cConnectionPanel panel;

    void SetUp() override {
        fedCount = 0;
        panel.setRowSource([](tLatencyRow* rows) {
            std::memcpy(rows, fedRows, sizeof fedRows[0] * size_t(fedCount));
            return fedCount;
        });
        panel.setTextMeasure([](int, const char* text) { return int(std::strlen(text)) * kCharWidth; });
        tConnectionMetrics m;
        m.tileWidth = 16;
        m.rowHeight = 14;
        m.gap = 8;
        m.margin = 4;
        m.innerMargin = 5;
        m.columnGap = 3;
        m.initialY = 40;
        panel.setMetrics(m);
        panel.reset();
    }
    // One remote player whose latency and loss the row reports (its quality
    // as the command layer grades it).
    void feed(int32_t ms, uint8_t loss, bool lagging = false) {
        fedRows[0] = row("Ann", ms, loss, latencyQuality(ms, loss, lagging));
        fedCount = 1;
    }
};

TEST_F(ConnectionPanel, LagShowsThePanelAndItStaysTwoSecondsAfterTheLagEnds) {
    struct Step {
        int32_t now, ms;
        uint8_t loss;
        bool lagging, shown;
    } steps[] = {
        {0, 400, 1, false, false},     // good: nothing shows
        {10, 900, 4, false, false},    // fair is no lag
        {20, 1300, 1, false, true},    // poor: the panel appears
        {500, 1300, 1, false, true},   // still poor long after it appeared
        {520, 400, 1, false, true},    // good again: two seconds more
        {740, 400, 1, false, true},    // exactly two seconds after the last poor frame
        {741, 400, 1, false, false},   // then it vanishes
        {800, 200, 0, true, true},     // a lagging player shows it at once
        {1041, 200, 0, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("at " + std::to_string(s.now));
        feed(s.ms, s.loss, s.lagging);
        panel.update(s.now);
        EXPECT_EQ(panel.shown(), s.shown);
    }
}

TEST_F(ConnectionPanel, APinKeepsThePanelAndALagEventShowsItForTwoSeconds) {
    feed(100, 0);
    panel.pin();
    panel.update(0);
    EXPECT_TRUE(panel.shown());
    EXPECT_FALSE(panel.shownByLag());
    panel.unpin();
    EXPECT_FALSE(panel.shown());
    // A lag that began and ended between two frames still shows.
    panel.lagEvent(1000);
    for (int32_t now : {1000, 1240}) {
        panel.update(now);
        EXPECT_TRUE(panel.shown()) << now;
    }
    panel.update(1241);
    EXPECT_FALSE(panel.shown());
    // With no rows at all the panel keeps what it had.
    panel.lagEvent(2000);
    fedCount = 0;
    panel.update(5000);
    EXPECT_TRUE(panel.shown());
}

TEST_F(ConnectionPanel, CellTextsCapLatencyAndLossAndHideWhatALaggingPlayerCannotTell) {
    struct Case {
        tLatencyRow r;
        const char* ms;
        const char* loss;
    } cases[] = {
        {row("Ann", 1300, 1, 2), "1300ms", "1%"},
        {row("Ann", 9999, 99, 2), "9999ms", "99%"},
        {row("Ann", 10000, 100, 2), "9999ms", "99%"},
        {row("Ann", 250000, 255, 2), "9999ms", "99%"},
        {row("Ann", 0, 0, 0), "0ms", "0%"},
        {row("Ann", 80, 3, 3), "?????", "???"},
    };
    char text[64];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r.latencyMs) + " " + std::to_string(c.r.loss));
        cConnectionPanel::cellText(c.r, 1, text, sizeof text);
        EXPECT_STREQ(text, c.ms);
        cConnectionPanel::cellText(c.r, 2, text, sizeof text);
        EXPECT_STREQ(text, c.loss);
    }
}

TEST_F(ConnectionPanel, ANameThatFillsItsFieldWithoutATerminatorIsCutAtThirtyTwo) {
    tLatencyRow r = row("", 100, 0, 0);
    std::memset(r.name, 'N', sizeof r.name);
    r.latencyMs = 0x41414141;  // the bytes after the name are no part of it
    char text[64];
    cConnectionPanel::cellText(r, 0, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(32, 'N'));
    fedRows[0] = r;
    fedCount = 1;
    panel.update(0);
    // The widest name is the 32 characters: 192 + 36 + 18 + 8 + 24 + 15 = 293, in 16-pixel tiles.
    EXPECT_EQ(panel.width(), 304);
    EXPECT_EQ(panel.nameX(), (8 + 304 - 293) / 2);
}

TEST_F(ConnectionPanel, ThePanelIsWholeTilesWideAndOneRowHighPerPlayer) {
    fedRows[0] = row("Bo", 100, 0, 0);
    fedRows[1] = row("Cydonia", 2000, 9, 2);
    fedRows[2] = row("Di", 50, 0, 3);
    fedCount = 3;
    panel.update(0);
    // content = 42 (widest name) + 36 ("9999ms") + 18 ("99%") + 2 x 4 + 3 x 8 + 5 x 3 = 143.
    EXPECT_EQ(panel.width(), 144);
    EXPECT_EQ(panel.nameX(), (8 + 144 - 143) / 2);
    EXPECT_EQ(panel.height(), 3 * 14 + 2 * 5);
    EXPECT_EQ(panel.y(), 40);
    EXPECT_EQ(panel.rowCount(), 3);
    panel.shift(25);
    EXPECT_EQ(panel.y(), 65);
    panel.reset();
    EXPECT_EQ(panel.y(), 40);
}

}  // namespace
