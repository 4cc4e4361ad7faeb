// Scrolling the battle view: edge speed, each hotspot's direction, the view
// limits, which edge hotspots may fire, and glides.
#include <gtest/gtest.h>

#include <vector>

#include "base/const_table.h"
#include "battle/input/selection.h"
#include "battle/screen/view_scroll.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "interface_fixture.h"
#include "test_support.h"

namespace {

struct SpeedCase {
    int speed;
    std::vector<int> xAfterFrame;  // the origin after each frame the right edge fires
};

TEST(ViewScroll, EdgeScrollingWaitsTheDelayThenStepsBySpeed) {
    const SpeedCase cases[] = {
        {5, {11, 13, 15, 17}},               // one cell first, then two every frame
        {4, {11, 12, 13, 14}},               // one cell every frame
        {3, {10, 11, 11, 12, 12}},           // every second frame
        {0, {10, 10, 10, 10, 11, 11, 11}},   // every fifth frame
    };
    for (const SpeedCase& c : cases) {
        InterfaceView v;
        v.video->scrollTo(10, 10);
        viewScroll().setSpeed(c.speed);
        for (size_t f = 0; f < c.xAfterFrame.size(); ++f) {
            viewScroll().scrollView(3);
            EXPECT_EQ(v.x(), c.xAfterFrame[f]) << "speed " << c.speed << " frame " << f;
            EXPECT_EQ(v.y(), 10);
        }
    }
}

TEST(ViewScroll, AFrameWithoutScrollingStartsOverWithOneCell) {
    InterfaceView v;
    v.video->scrollTo(10, 10);
    viewScroll().scrollView(3);
    viewScroll().scrollView(3);
    EXPECT_EQ(v.x(), 13);
    viewScroll().scrollView(-1);
    viewScroll().scrollView(12);  // not an edge hotspot
    viewScroll().scrollView(3);
    EXPECT_EQ(v.x(), 14);
}

TEST(ViewScroll, EachEdgeHotspotMovesItsOwnWay) {
    const int dx[12] = {0, 1, 1, 1, 1, 1, 0, -1, -1, -1, -1, -1};
    const int dy[12] = {-1, -1, -1, 0, 1, 1, 1, 1, 1, 0, -1, -1};
    for (int n = 0; n < 12; ++n) {
        InterfaceView v;
        v.video->scrollTo(20, 20);
        viewScroll().scrollView(n);
        EXPECT_EQ(v.x(), 20 + dx[n]) << "hotspot " << n;
        EXPECT_EQ(v.y(), 20 + dy[n]) << "hotspot " << n;
    }
}

TEST(ViewScroll, ACornerAtOneLimitSlidesAlongTheOpenEdge) {
    InterfaceView v;  // 64 x 64: x 1..50, y 1..43
    v.video->scrollTo(1, 10);
    viewScroll().scrollView(10);  // up-left
    EXPECT_EQ(v.x(), 1);
    EXPECT_EQ(v.y(), 9);
    v.video->scrollTo(50, 43);
    viewScroll().reset();
    viewScroll().scrollView(4);  // down-right: both shut, nothing moves
    viewScroll().scrollView(5);
    EXPECT_EQ(v.x(), 50);
    EXPECT_EQ(v.y(), 43);
}

struct OriginCase {
    int mapW, mapH, x, y, wantX, wantY;
};

TEST(ViewScroll, SetViewOriginKeepsTheViewOnTheMap) {
    const OriginCase cases[] = {
        {64, 64, 10, 12, 10, 12},
        {64, 64, 0, -5, 1, 1},
        {64, 64, 51, 44, 50, 43},    // width - 13 - 1, height - 20 - 1
        {64, 64, 500, 500, 50, 43},
        {10, 8, 5, 5, 1, 1},         // a map smaller than the view stays at its first cell
    };
    for (const OriginCase& c : cases) {
        InterfaceView v(c.mapW, c.mapH);
        viewScroll().setViewOrigin(c.x, c.y);
        EXPECT_EQ(v.x(), c.wantX) << c.mapW << "x" << c.mapH << " to " << c.x << "," << c.y;
        EXPECT_EQ(v.y(), c.wantY) << c.mapW << "x" << c.mapH << " to " << c.x << "," << c.y;
    }
}

TEST(ViewScroll, AMapSmallerThanTheViewNeverScrolls) {
    InterfaceView v(10, 8);
    for (int n = 0; n < 12; ++n) {
        viewScroll().scrollView(n);
        viewScroll().scrollView(n);
    }
    EXPECT_EQ(v.x(), 1);
    EXPECT_EQ(v.y(), 1);
    EXPECT_EQ(v.enabledEdges(), 0);
}

struct EdgeCase {
    int x, y, enabled;
};

int bits(std::initializer_list<int> ns) {
    int m = 0;
    for (int n : ns) m |= 1 << n;
    return m;
}

// The shown panel covers its rows of the view's bottom: the view may go that
// many rows further down, fewer as the panel slides away, none once it is gone.
TEST(ViewScroll, TheRowsThePanelCoversLetTheViewGoFurtherDown) {
    ensureHeap();
    testsupport::TempDir dir;
    std::vector<int32_t> values(8, 0);
    values[7] = 120;  // the panel's full slide in pixels
    DataFileWriter data;
    data.addSection("[CONST]", buildConstSection(values));
    ASSERT_TRUE(data.write(dir.file("tables.dat")));
    cConstTable table;
    ASSERT_EQ(table.load(dir.file("tables.dat"), "[CONST]"), 1);
    constants = &table;
    struct Case {
        int panelRows, panelOffset, wantY;
    };
    // 64 rows, 20 in the view: 43 without a panel.
    for (const Case c : {Case{0, 0, 43}, Case{4, 0, 47}, Case{4, 60, 45}, Case{4, 120, 43}}) {
        InterfaceView v;
        v.video->panel.panelRows = c.panelRows;
        v.view->panelOffset = c.panelOffset;
        viewScroll().setViewOrigin(20, 500);
        EXPECT_EQ(v.y(), c.wantY) << c.panelRows << " rows, offset " << c.panelOffset;
        viewScroll().refreshScrollHotspots();
        EXPECT_EQ(v.enabledEdges() & bits({4, 5, 6, 7, 8}), bits({4, 5, 7, 8})) << "the bottom edge is shut";
    }
    constants = nullptr;
}

TEST(ViewScroll, AnEdgeHotspotWorksWhileOneOfItsDirectionsIsOpen) {
    const EdgeCase cases[] = {
        {20, 20, 0xFFF},
        {1, 20, bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11})},   // left shut: 9 off, corners via up/down
        {50, 20, bits({0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11})},  // right shut: 3 off
        {20, 1, bits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},   // top shut: 0 off
        {20, 43, bits({0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11})},  // bottom shut: 6 off
        {1, 1, bits({1, 2, 3, 4, 5, 6, 7, 8})},               // top-left corner: 9, 10, 11, 0 off
        {50, 43, bits({0, 1, 2, 7, 8, 9, 10, 11})},           // bottom-right corner
        {2, 20, 0xFFF},  {49, 20, 0xFFF},                     // one column inside each limit: open
        {20, 2, 0xFFF},  {20, 42, 0xFFF},                     // one row inside each limit: open
    };
    for (const EdgeCase& c : cases) {
        InterfaceView v;
        v.video->scrollTo(c.x, c.y);
        viewScroll().refreshScrollHotspots();
        EXPECT_EQ(v.enabledEdges(), c.enabled) << "origin " << c.x << "," << c.y;
    }
}

TEST(ViewScroll, RefreshingShowsAgainAHiddenEdgeHotspot) {
    InterfaceView v;
    v.video->scrollTo(20, 20);
    v.hotspots.hotspot(3).hidden = 1;
    v.hotspots.hotspot(3).state = 2;
    viewScroll().refreshScrollHotspots();
    EXPECT_EQ(v.hotspots.hotspot(3).hidden, 0);
    EXPECT_EQ(v.hotspots.hotspot(3).state, 0);
}

TEST(ViewScroll, CentringTheViewAtACornerShutsItsEdges) {
    InterfaceView v;
    v.video->scrollTo(20, 20);
    viewScroll().refreshScrollHotspots();
    centreViewOn(0, 0);
    EXPECT_EQ(v.enabledEdges(), bits({1, 2, 3, 4, 5, 6, 7, 8}));
}

// Runs frames until the glide ends; the origins it passed through.
std::vector<std::pair<int, int>> glideTo(InterfaceView& v, int x, int y) {
    viewScroll().requestGlide(x, y);
    EXPECT_EQ(v.enabledEdges(), 0) << "no edge scrolling while a glide runs";
    std::vector<std::pair<int, int>> path;
    for (int f = 0; f < 200 && viewScroll().gliding(); ++f) {
        viewScroll().scrollView(-1);
        path.emplace_back(v.x(), v.y());
    }
    EXPECT_FALSE(viewScroll().gliding());
    return path;
}

TEST(ViewScroll, AGlideCentresTheTargetAlongAStraightLine) {
    InterfaceView v;
    v.video->scrollTo(1, 1);
    // The centred origin: 24 - 13/2 = 18, 14 - 20/2 = 4 (no panel rows).
    const auto path = glideTo(v, 24, 14);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), std::make_pair(18, 4));
    // Seventeen cells across, three down. A glide is no edge press: its first
    // frame already moves two cells.
    EXPECT_EQ(path.front(), std::make_pair(3, 1));
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_LE(path[i].first - path[i - 1].first, 2);
        EXPECT_GE(path[i].second, path[i - 1].second);
    }
    EXPECT_EQ(path.size(), 9u);  // 8 x 2 + the last cell
    EXPECT_EQ(v.enabledEdges(), 0xFFF) << "the edge hotspots come back at the end";
}

TEST(ViewScroll, AGlideTowardsACornerEndsInsideTheLimits) {
    InterfaceView v;
    v.video->scrollTo(20, 20);
    EXPECT_EQ(glideTo(v, 63, 63).back(), std::make_pair(50, 43));
    EXPECT_EQ(glideTo(v, 0, 0).back(), std::make_pair(1, 1));
}

TEST(ViewScroll, AGlideToWhereTheViewIsEndsAtOnce) {
    InterfaceView v;
    v.video->scrollTo(20, 20);
    viewScroll().requestGlide(20 + 6, 20 + 10);
    viewScroll().scrollView(-1);
    EXPECT_FALSE(viewScroll().gliding());
    EXPECT_EQ(v.x(), 20);
    EXPECT_EQ(v.y(), 20);
    EXPECT_EQ(v.enabledEdges(), 0xFFF);
}

TEST(ViewScroll, AGlideFollowsTheBresenhamLine) {
    InterfaceView v;
    viewScroll().setSpeed(4);  // one cell per frame
    v.video->scrollTo(30, 30);
    const auto path = glideTo(v, 30 + 6 - 4, 30 + 10 - 8);  // dx -4, dy -8
    // The error starts at 2 x 4 - 8 = 0: a diagonal step first, then they alternate.
    const std::vector<std::pair<int, int>> want = {{29, 29}, {29, 28}, {28, 27}, {28, 26},
                                                   {27, 25}, {27, 24}, {26, 23}, {26, 22}};
    EXPECT_EQ(path, want);
}

}  // namespace
