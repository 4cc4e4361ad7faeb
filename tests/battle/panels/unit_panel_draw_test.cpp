// The unit panel's bars: how many segments fill, their colour ramps, the
// narrow layouts that must not divide by zero, and the pixels on a surface.
#include <gtest/gtest.h>

#include <vector>

#include "battle/screen/dirty_cells.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/unit_panel.h"
#include "battle/panels/unit_panel_bars.h"
#include "command_fixture.h"
#include "engine/graphics_fixture.h"
#include "platform/window.h"

namespace {

int filledCount(const std::vector<tBarSegment>& bar) {
    int n = 0;
    for (const tBarSegment& s : bar) n += s.filled;
    return n;
}
// Quarters a 5-6-5 colour, the shade an unlit segment must have. After the shift by two, the mask
// drops the bits that slid into the neighbouring channel: 0xFFE0 becomes 0x3FF8, and 0x39E0 once
// masked.
uint16_t dim(uint16_t colour) { return uint16_t((colour >> 2) & 0x39E7); }

// 60 x 14: segments 4 wide every 6 pixels, ten of them.
const tRect kTenSegments{100, 50, 160, 64};
// 6 x 14: room for one segment only.
const tRect kOneSegment{100, 50, 106, 64};

// Steps count from 0, so the last is steps - 1 and 100 of 101 is full. Below it the share is
// rounded: 150 of 200 on ten segments is 7.5 and lights 8, while 99 of 100 is 9.9, rounds to ten
// and is held at 9. That hold beats minFilled, which is why one segment at 99 stays unlit although
// the minimum is 1.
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
        // The count alone would accept lit segments in the wrong places, so each index is compared
        // too: lit below the expected count, unlit from there on.
        for (size_t i = 0; i < bar.size(); ++i) EXPECT_EQ(bar[i].filled, int(i) < c.filled) << "segments fill from the left";
    }
}

// The bar keeps two pixels free at the left, top and bottom. Segment i starts at 100 + 2 + 6 * i
// and is 4 wide, so the tenth spans 156 to 160 and ends flush with the area's right edge.
TEST(UnitPanelBar, SegmentsSitInTheHotspotWithGaps) {
    const auto bar = planBar(kTenSegments, 100, 101, 1, BAR_SIDE0);
    ASSERT_EQ(bar.size(), 10u);
    EXPECT_EQ(bar[0].rect.left, 102);
    EXPECT_EQ(bar[0].rect.right, 106);
    EXPECT_EQ(bar[1].rect.left, 108);
    EXPECT_EQ(bar[9].rect.right, 160);
    EXPECT_EQ(bar[0].rect.top, 52);
    EXPECT_EQ(bar[0].rect.bottom, 62);
    // The two free pixels above and below use up a height of 4, and a width of 5 is one short of a
    // segment's step of 6. Both must give an empty plan, not degenerate rectangles.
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
        // The minimum of 0 matters here: with 1 the first segment would be lit and its dimmed
        // colour could not be read.
        const auto empty = planBar(kTenSegments, 0, 101, 0, c.ramp);
        EXPECT_EQ(empty[0].colour, dim(c.first)) << c.ramp;
        EXPECT_EQ(empty[9].colour, dim(c.last)) << c.ramp;
        // A lone segment takes the ramp's start instead of dividing by zero.
        const auto one = planBar(kOneSegment, 100, 101, 1, c.ramp);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].colour, c.first) << c.ramp;
    }
    const auto side0 = planBar(kTenSegments, 100, 101, 1, BAR_SIDE0);
    // Green counts in steps of 32 in 5-6-5, and orange to yellow is 31 such steps over nine
    // intervals. For segment 5, 31 * 5 / 9 truncates to 17, giving 0xFE20; multiplying by 32
    // before dividing would spill into blue.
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

// --- the panel drawn over a small battle ------------------------------------------

class UnitPanelDrawing : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("unit panel test", plat::defaultWindowProc));
        ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
        lib.selectScreenTarget();
        lib.fill(0);
        savedLib_ = graphicsLib, savedCells_ = dirtyCells, savedPanel_ = unitPanel;
        graphicsLib = &lib, dirtyCells = &cells, unitPanel = &panel;
        // The command buttons have a test of their own; here they stay out of the count.
        for (int n = 17; n <= 158; ++n) hotspotLib->hotspot(n).hidden = 1;
        // The same rectangle as kTenSegments, so the pixel positions of the bar tests hold for the
        // panel's progress bar.
        place(kHotProgress, 100, 50, 60, 14);
    }
    // Undoes SetUp backwards. The globals go first, as they point at members that die with the
    // fixture, and the library is released while its window still exists.
    void TearDown() override {
        graphicsLib = savedLib_, dirtyCells = savedCells_, unitPanel = savedPanel_;
        lib.release();
        plat::destroyWindow();
        plat::quitVideo();
        CommandFixture::TearDown();
    }
    void place(int n, int x, int y, int w, int h) {
        tHotspot& s = hotspotLib->hotspot(n);
        s.x = x, s.y = y, s.w = w, s.h = h;
    }
    // Draw calls of one frame with everything (or nothing) due for redraw.
    int frame(bool everything) {
        // Drops marks left over from earlier steps, so that a frame with nothing marked starts
        // with no cell due.
        cells.clearRedraw();
        if (everything) cells.markRectDirty(0, 0, 640, 480);
        clearPanelDrawCalls();
        panel.draw();
        return panelDrawCalls();
    }
    // Creates and selects a factory of the given player, then sets the panel's progress and queue
    // fields by hand, without a refresh. The caller chooses progressPercent.
    uint16_t factory(int player) {
        const uint16_t id = object(player, T_FACTORY);
        select({id});
        panel.progressShown = 1;
        panel.queueButtons = 2;
        return id;
    }

    cGraphicsLib lib;
    cDirtyCells cells;
    cUnitPanel panel;
    cGraphicsLib* savedLib_ = nullptr;
    cDirtyCells* savedCells_ = nullptr;
    cUnitPanel* savedPanel_ = nullptr;
};

TEST_F(UnitPanelDrawing, AnUnchangedPanelMakesNoDrawCall) {
    factory(0);
    panel.progressPercent = 40;
    // Shows that the setup does draw and the counter sees it; without this the zeros below would
    // prove nothing.
    EXPECT_GT(frame(true), 0);
    EXPECT_EQ(frame(false), 0);
    select({});
    panel.objectiveCountSeen = 3;
    EXPECT_EQ(frame(false), 0);
}

// An information line whose value changes (a factory's power after its
// production ends) is drawn again on the next frame, from the rectangles the
// refresh marked: its slot lies beside the value's text.
TEST_F(UnitPanelDrawing, ALinesNewValueIsDrawnOnTheNextFrame) {
    factory(0);
    hotspotLib->init(&lib, nullptr, nullptr, nullptr);  // its controls mark the screen they stand on
    place(kHotLineFirst, 20, 100, 22, 18);
    panel.newLineCount = 0;
    panel.addLine(0, 97, "3/3", -1);
    panel.lineCount = 1;
    hotspotLib->hotspot(kHotLineFirst).disabled = 0;
    frame(true);
    // Clear, swap, clear empties both dirty lists, so a rectangle found below comes from the
    // second addLine and not from the first frame.
    lib.clearDirtyNext();
    lib.swapDirtyLists();
    lib.clearDirtyNext();
    panel.newLineCount = 0;
    panel.addLine(0, 97, "0/3", -1);
    cells.clearRedraw();
    bool slotMarked = false;
    const tHotspot& slot = hotspotLib->hotspot(kHotLineFirst);
    for (int i = 0; i < lib.dirtyNextCount(); ++i) {
        const tRect& r = lib.dirtyNext()[i];
        slotMarked |= r.left < slot.x + slot.w && r.right > slot.x && r.top < slot.y + slot.h && r.bottom > slot.y;
    }
    EXPECT_TRUE(slotMarked) << "the line's slot is not due for redrawing: the old value stays on the screen";
}

TEST_F(UnitPanelDrawing, AFactorysProgressBarFillsTheLastSegmentOnlyAtTheEnd) {
    factory(0);
    panel.progressPercent = 99;
    frame(true);
    EXPECT_EQ(lib.screen().pixel(103, 55), 0xFC00) << "side 0's ramp starts orange";
    EXPECT_EQ(lib.screen().pixel(156, 55), (0xFFE0 >> 2) & 0x39E7) << "99 leaves the last segment dim";
    panel.progressPercent = 100;
    frame(true);
    EXPECT_EQ(lib.screen().pixel(156, 55), 0xFFE0);
    panel.progressShown = 0;
    lib.fill(0);
    frame(true);
    EXPECT_EQ(lib.screen().pixel(103, 55), 0) << "no progress line, no bar";
}

TEST_F(UnitPanelDrawing, AnAllysFactoryShowsItsProgressButNoQueue) {
    factory(0);
    // factory sets queueButtons to 2 for either player, so whatever else the two frames draw
    // cancels out in own - ally.
    const int own = frame(true);
    factory(2);
    const int ally = frame(true);
    EXPECT_EQ(own - ally, 2) << "the two queue slots are the own factory's only";
    lib.fill(0);
    factory(1);
    frame(true);
    EXPECT_EQ(lib.screen().pixel(103, 55), 0) << "an enemy's factory shows no progress";
}

TEST_F(UnitPanelDrawing, KindSlotsFollowTheKindLines) {
    std::vector<uint16_t> ids;
    for (uint16_t type : {T_TANK, T_WORKER}) ids.push_back(object(0, type));
    select(ids);
    ASSERT_EQ(v->view->selectionKind, SELKIND_MIXED);
    const struct {
        int kinds, others, slots;
    } cases[] = {{5, 0, 5}, {6, 0, 6}, {5, 1, 6}, {0, 0, 0}, {9, 0, 6}};
    // The slots are the kinds plus one for the others line, cut at six: 5 + 1 gives 6, and so does
    // 9. The counts are set by hand and need not match the two types selected.
    for (const auto& c : cases) {
        panel.kindsShown = c.kinds, panel.othersLineShown = c.others;
        EXPECT_EQ(frame(true), c.slots) << c.kinds << " kinds, others " << c.others;
    }
}

TEST_F(UnitPanelDrawing, SettingsSlidersShowTheirValuesAndTurnGreyWhenDisabled) {
    cSidePanel side;
    cSidePanel* savedSide = sidePanel;
    sidePanel = &side;
    side.request(SIDEPAGE_SETTINGS);
    place(344, 100, 50, 60, 14);
    place(347, 100, 80, 60, 14);
    panel.settingPercent = 50;
    panel.settingValue = 100;
    hotspotLib->hotspot(347).disabled = 1;
    frame(true);
    const auto dim = [](uint16_t c) { return uint16_t((c >> 2) & 0x39E7); };
    // Segment 4, at 126 to 130, is the last lit one at 50%, and segment 5, from 132, the first dim
    // one. Their green steps are 31 * 4 / 9 = 13 and 31 * 5 / 9 = 17.
    EXPECT_EQ(lib.screen().pixel(127, 55), 0xFC00 + 32 * (31 * 4 / 9)) << "50% fills five of ten";
    EXPECT_EQ(lib.screen().pixel(133, 55), dim(0xFC00 + 32 * (31 * 5 / 9)));
    EXPECT_EQ(lib.screen().pixel(103, 85), 0x8410) << "a disabled value slider is grey";
    // Packs one 8-bit level into 5-6-5. The grey ramp runs from 128 to 255, so segment 5 has 128 +
    // 127 * 5 / 9 = 198. It is dim because the value 100 is half of the slider's range of 200.
    const auto grey = [](int l) { return uint16_t(((l >> 3) << 11) | ((l >> 2) << 5) | (l >> 3)); };
    EXPECT_EQ(lib.screen().pixel(133, 85), dim(grey(128 + 127 * 5 / 9)));
    // The global must stop pointing at the local side before the test returns. The checks above
    // are EXPECTs, which go on after a failure, so this line is still reached.
    sidePanel = savedSide;
}

}  // namespace
