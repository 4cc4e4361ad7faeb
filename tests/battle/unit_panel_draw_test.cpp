// The unit panel's bars: how many segments fill, their colour ramps, the
// narrow layouts that must not divide by zero, and the pixels on a surface.
#include <gtest/gtest.h>

#include <vector>

#include "battle/unit_panel_bars.h"
#include "engine/graphics_fixture.h"

namespace {

int filledCount(const std::vector<tBarSegment>& bar) {
    int n = 0;
    for (const tBarSegment& s : bar) n += s.filled;
    return n;
}
uint16_t dim(uint16_t colour) { return uint16_t((colour >> 2) & 0x39E7); }

// 60 x 14: segments 4 wide every 6 pixels, ten of them.
const tRect kTenSegments{100, 50, 160, 64};
// 6 x 14: room for one segment only.
const tRect kOneSegment{100, 50, 106, 64};

TEST(UnitPanelBar, FillsFullOnlyAtTheLastStep) {
    const struct {
        tRect area;
        int value, steps, minFilled, filled;
    } cases[] = {
        {kTenSegments, 99, 101, 1, 9},    // rounds to ten, held below full
        {kTenSegments, 100, 101, 1, 10},
        {kTenSegments, 0, 101, 1, 1},     // progress shows at least one
        {kTenSegments, 0, 101, 0, 0},     // a slider may show none
        {kTenSegments, 50, 101, 0, 5},
        {kTenSegments, 150, 201, 0, 8},   // the value slider: 150 of 200
        {kTenSegments, 500, 101, 1, 10},  // past the end: full
        {kTenSegments, -7, 101, 0, 0},
        {kOneSegment, 99, 101, 1, 0},     // one segment: empty until the end
        {kOneSegment, 100, 101, 1, 1},
        {kTenSegments, 0, 1, 1, 10},      // one step is always at its end
        {kTenSegments, 0, 0, 0, 10},
    };
    for (const auto& c : cases) {
        const auto bar = planBar(c.area, c.value, c.steps, c.minFilled, BAR_SIDE0);
        EXPECT_EQ(filledCount(bar), c.filled) << c.value << " of " << c.steps << " in " << c.area.width();
        for (size_t i = 0; i < bar.size(); ++i) EXPECT_EQ(bar[i].filled, int(i) < c.filled) << "segments fill from the left";
    }
}

TEST(UnitPanelBar, SegmentsSitInTheHotspotWithGaps) {
    const auto bar = planBar(kTenSegments, 100, 101, 1, BAR_SIDE0);
    ASSERT_EQ(bar.size(), 10u);
    EXPECT_EQ(bar[0].rect.left, 102);
    EXPECT_EQ(bar[0].rect.right, 106);
    EXPECT_EQ(bar[1].rect.left, 108);
    EXPECT_EQ(bar[9].rect.right, 160);
    EXPECT_EQ(bar[0].rect.top, 52);
    EXPECT_EQ(bar[0].rect.bottom, 62);
    EXPECT_TRUE(planBar(tRect{0, 0, 60, 4}, 50, 101, 1, BAR_SIDE0).empty()) << "no height for a segment";
    EXPECT_TRUE(planBar(tRect{0, 0, 5, 14}, 50, 101, 1, BAR_SIDE0).empty()) << "no width for a segment";
}

TEST(UnitPanelBar, RampsRunFromStartToEndAndUnfilledSegmentsAreDimmed) {
    const struct {
        eBarRamp ramp;
        uint16_t first, last;
    } cases[] = {
        {BAR_SIDE0, 0xFC00, 0xFFE0},  // orange to yellow
        {BAR_SIDE1, 30, 32 * 60 + 30},  // blue to cyan
        {BAR_GREY, 0x8410, 0xFFFF},
    };
    for (const auto& c : cases) {
        const auto full = planBar(kTenSegments, 100, 101, 1, c.ramp);
        ASSERT_EQ(full.size(), 10u);
        EXPECT_EQ(full[0].colour, c.first) << c.ramp;
        EXPECT_EQ(full[9].colour, c.last) << c.ramp;
        const auto empty = planBar(kTenSegments, 0, 101, 0, c.ramp);
        EXPECT_EQ(empty[0].colour, dim(c.first)) << c.ramp;
        EXPECT_EQ(empty[9].colour, dim(c.last)) << c.ramp;
        // A lone segment takes the ramp's start instead of dividing by zero.
        const auto one = planBar(kOneSegment, 100, 101, 1, c.ramp);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].colour, c.first) << c.ramp;
    }
    const auto side0 = planBar(kTenSegments, 100, 101, 1, BAR_SIDE0);
    EXPECT_EQ(side0[5].colour, 0xFC00 + 32 * (31 * 5 / 9));
}

class UnitPanelBarPixels : public GraphicsFixture {};

TEST_F(UnitPanelBarPixels, NinetyNineLeavesTheLastSegmentDimOnTheSurface) {
    openDisplay();
    lib.selectScreenTarget();
    lib.fill(0x0000);
    clearPanelDrawCalls();
    drawBarSegments(lib, planBar(kTenSegments, 99, 101, 1, BAR_SIDE0));
    EXPECT_EQ(panelDrawCalls(), 1);
    EXPECT_EQ(px(103, 55), 0xFC00) << "first segment lit";
    EXPECT_EQ(px(156, 55), dim(0xFFE0)) << "last segment dim at 99";
    EXPECT_EQ(px(107, 55), 0x0000) << "the gap between segments stays";
    EXPECT_EQ(px(103, 51), 0x0000) << "two pixels above the segments stay";
    drawBarSegments(lib, planBar(kTenSegments, 100, 101, 1, BAR_SIDE0));
    EXPECT_EQ(px(156, 55), 0xFFE0) << "last segment lit at 100";
    clearPanelDrawCalls();
    drawBarSegments(lib, {});
    EXPECT_EQ(panelDrawCalls(), 0) << "nothing to draw is no draw call";
}

}  // namespace
