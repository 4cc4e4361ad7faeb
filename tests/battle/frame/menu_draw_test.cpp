// Captions and level bars: which text a button carries, how a bar is cut
// into segments and coloured, and the pause caption's bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/frame/menu_draw.h"

namespace {

TEST(MenuDraw, CaptionsComeFromTheirTableRow) {
    struct Case {
        int hotspot;
        int32_t text;
    } cases[] = {{176, 40}, {186, 40}, {202, 41}, {183, 47}, {258, 52}, {184, 52}, {246, 71}, {247, 72},
                 {172, 73}, {262, 283}, {260, 285}, {335, 288}, {340, 291}, {185, -1}, {233, -1}, {171, -1}};
    for (const Case& c : cases) EXPECT_EQ(hotspotCaptionString(c.hotspot), c.text) << c.hotspot;
}

TEST(MenuDraw, BarSegmentsFollowTheHotspotsHeightAndTheValue) {
    struct Case {
        int32_t w, h, value, steps;
        int32_t segment, gap, count, filled;
    } cases[] = {
        {150, 32, 4, 9, 10, 5, 10, 5},   // brightness 4 of 0..8 on ten segments
        {150, 32, 8, 9, 10, 5, 10, 10},  // the last step fills all
        {150, 32, 0, 9, 10, 5, 10, 0},
        {20, 6, 3, 5, 1, 0, 20, 15},     // 5..7 pixels: one-pixel segments, no gap
        {20, 4, 3, 5, 0, 0, 0, 0},       // lower than a segment: nothing
        {20, 32, 3, 5, 10, 5, 1, 1},     // room for one segment
        {150, 32, 99, 9, 10, 5, 10, 10}, // a value past the top is held at it
        {150, 32, 3, 1, 10, 5, 10, 10},  // a single step cannot divide
    };
    for (const Case& c : cases) {
        const tBarLayout b = barLayout(c.w, c.h, c.value, c.steps);
        EXPECT_EQ(b.segment, c.segment) << c.w << "x" << c.h;
        EXPECT_EQ(b.gap, c.gap) << c.w << "x" << c.h;
        EXPECT_EQ(b.count, c.count) << c.w << "x" << c.h;
        EXPECT_EQ(b.filled, c.filled) << c.w << "x" << c.h << " value " << c.value;
    }
}

TEST(MenuDraw, BarColoursRunAlongTheBarInTheSidesColours) {
    EXPECT_EQ(barSegmentColour(0, 0, 10, true), (31 << 11) | (32 << 5));
    EXPECT_EQ(barSegmentColour(0, 9, 10, true), (31 << 11) | (63 << 5));
    EXPECT_EQ(barSegmentColour(1, 0, 10, true), 30);
    EXPECT_EQ(barSegmentColour(1, 9, 10, true), (60 << 5) | 30);
    EXPECT_EQ(barSegmentColour(0, 9, 10, false), (((31 << 11) | (63 << 5)) >> 2) & 0x39E7);
    EXPECT_EQ(barSegmentColour(1, 0, 1, true), 30) << "a single segment takes the ramp's start";
}

TEST(MenuDraw, ThePauseCaptionIsCutToItsTwelveBytes) {
    char out[kPauseCaptionBytes];
    std::memset(out, 'x', sizeof out);
    pauseCaption(out, "00:01:02", "A PAUSE TEXT TOO LONG", true);
    EXPECT_EQ(std::string(out), "A PAUSE TEX");
    pauseCaption(out, "00:01:02", "PAUSED", false);
    EXPECT_EQ(std::string(out), "00:01:02");
}

}  // namespace
