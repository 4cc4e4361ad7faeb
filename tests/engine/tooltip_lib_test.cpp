/*
 * Drives the tooltip library with a hand-set timer and four hotspots, and checks when a box
 * appears, where it sits and what text it holds. Each step sets the tick and then passes the
 * hovered hotspot to update, which starts the waits and lays out the text. Text or positions
 * changed while a box is up take effect through refresh. Drawing comes last and uses the box
 * worked out before.
 */
#include "engine/tooltip_lib.h"

#include <gtest/gtest.h>

#include <string>

#include "widget_fixture.h"

namespace {

class TooltipLibTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        HotspotSpec a = spot(HOT_PRESS_BUTTON, 100, 100, 40, 20), b = spot(HOT_PRESS_BUTTON, 200, 100, 40, 20),
                    c = spot(HOT_PRESS_BUTTON, 300, 10, 40, 20), none = spot(HOT_AREA, 0, 400, 10, 10);
        // The byte 2 separates the lines of a text. The first hotspot gets a capacity of 2000
        // because a later test stores about 640 characters in it.
        a.text = "Ab", b.text = "first\x02second", c.text = "x", none.text = "";
        a.textCapacity = 2000;
        loadHotspots({a, b, c, none});
        tips.init(&lib, &fonts, &hot, &timer);
        tips.setDelays(60, 120);
    }
    void at(int tick, int hotspot) {
        timer.setTicks(tick);
        tips.update(hotspot);
    }
    cTooltipLib tips;
};

TEST_F(TooltipLibTest, ShowsAfterTheDelayMovesAtOnceAndLingers) {
    at(0, 0);
    at(59, 0);
    EXPECT_FALSE(tips.shown());
    // The wait is counted from the change at tick 70, so 125 is 55 ticks in and still too early,
    // and 130 completes the 60.
    at(70, 1);  // another hotspot restarts the wait
    at(125, 1);
    EXPECT_FALSE(tips.shown());
    at(130, 1);
    EXPECT_TRUE(tips.shown());
    at(131, 0);
    EXPECT_TRUE(tips.shown()) << "moves to the next hotspot without a new wait";
    EXPECT_EQ(tips.current(), 0);
    EXPECT_STREQ(tips.line(0), "Ab");
    lib.clearDirtyNext();
    // Leaving at 200 starts the lingering time: after 50 ticks the box is still up, and at 320 the
    // 120 ticks are over.
    at(200, NO_HOTSPOT);
    at(250, NO_HOTSPOT);
    EXPECT_TRUE(tips.shown());
    at(320, NO_HOTSPOT);
    EXPECT_FALSE(tips.shown()) << "hidden after lingering 120 ticks";
    at(400, 3);
    at(500, 3);
    EXPECT_FALSE(tips.shown()) << "an empty text shows nothing";
}

// The hotspot spans 200 to 240, so the box is centred on 220 and ends 4 rows above its top at 100.
// Its width is that of the longer line plus 6.
TEST_F(TooltipLibTest, TwoLinesSitAboveTheHotspotOrBelowAtTheTop) {
    at(0, 1);
    at(60, 1);
    ASSERT_EQ(tips.lineCount(), 2);
    EXPECT_EQ(tips.box().top, 100 - 32);
    EXPECT_EQ(tips.box().bottom, 100 - 4);
    const int width = fonts.textWidth(0, "second") + 6;
    EXPECT_EQ(tips.box().left, 220 - width / 2);
    EXPECT_EQ(tips.box().right - tips.box().left, width);
    at(61, 2);
    EXPECT_EQ(tips.box().top, 10 + 20 + 4) << "no room above: below the hotspot";
    tips.setPosition(2, 630, 200);
    tips.refresh();
    EXPECT_EQ(tips.box().right, tips.area().right) << "kept inside the area";
    // A box that would start exactly at the area's top still fits above; one
    // row lower and it goes below.
    at(62, 1);
    // The box needs its top at 68. With the area starting at 69 it goes below instead, at 100 + 20
    // + 4 = 124.
    for (auto [areaTop, boxTop] : {std::pair{68, 68}, {69, 124}}) {
        tips.setArea(0, areaTop, 640, 480 - areaTop);
        tips.refresh();
        EXPECT_EQ(tips.box().top, boxTop) << "area top " << areaTop;
    }
}

TEST_F(TooltipLibTest, ColourSpansBecomePerCharacterMarks) {
    // The literals are split because a hex escape takes in every hex digit after it, and b, c and
    // d are hex digits. The pair of 3s around "bc" becomes a 1 before each of the two characters.
    hot.setText(0, "a\x03" "bc\x03" "d");
    at(0, 0);
    at(60, 0);
    EXPECT_STREQ(tips.line(0), "a\x01" "b\x01" "cd");
}

TEST_F(TooltipLibTest, LayoutKeepsToFiveLinesOf255Characters) {
    // The text makes nine lines, the first of 600 characters, so both limits are exceeded at once.
    std::string text(600, 'w');
    for (int i = 0; i < 8; ++i) text += "\x02line";
    hot.setText(0, text.c_str());
    at(0, 0);
    at(60, 0);
    EXPECT_EQ(tips.lineCount(), 5);
    EXPECT_EQ(std::string(tips.line(0)).size(), 255u);
}

TEST_F(TooltipLibTest, TheSeventeenthPositionIsIgnored) {
    for (int i = 0; i < 17; ++i) tips.setPosition(100 + i, i, i);
    EXPECT_EQ(tips.overrideCount(), 16);
    // Replacing an entry must still work when all 16 places are taken, since it needs no new one.
    tips.setPosition(100, 5, 5);
    EXPECT_EQ(tips.overrideCount(), 16) << "an existing entry is replaced";
}

TEST_F(TooltipLibTest, DrawsAFramedBox) {
    lib.fill(0);
    at(0, 0);
    at(60, 0);
    std::vector<uint16_t> palette(256, 0xFFFF);
    tips.draw(0x0010, 0xFFE0, palette.data(), palette.data());
    const auto& b = tips.box();
    EXPECT_EQ(px(b.left, b.top), 0xFFE0);
    EXPECT_EQ(px(b.left + 2, b.top + 2), 0x0010);
    EXPECT_EQ(px(b.left + 4, b.top + 3), 0xFFFF) << "the text starts 4 in and 3 down";
}

}  // namespace
