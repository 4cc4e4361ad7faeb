// The dirty-cell grid: which screen cells a rectangle covers, the row and
// fog-class rules of each marking operation, objects moving in and out of
// view, changed parts, the queries and the frame's marking pass.
#include "battle/screen/dirty_cells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/surface.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"

namespace {

constexpr uint16_t T_BOX = 7;       // a 48 x 24 picture
constexpr uint16_t T_THIN = 8;      // a 1-pixel-wide picture
constexpr uint16_t T_SHOWN = 187;   // drawn even when hidden
constexpr uint16_t T_LINE = 165;

// Hidden for the local player: the ids in this list.
std::vector<uint16_t> hiddenIds;

// The grid reads picture sizes and object positions from global tables, so the fixture swaps in
// its own type table and hooks, empties the object pool before and after a test, and puts the
// saved globals back.
class DirtyCellsTest : public testing::Test {
protected:
    void SetUp() override {
        savedTypes_ = typeInfoTable;
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        typeInfoTable = types_.get();
        for (uint16_t t : {T_BOX, T_SHOWN, T_LINE}) {
            types_[t].picWidth = 48;
            types_[t].picHeight = 24;
        }
        types_[T_THIN].picWidth = 1;
        types_[T_THIN].picHeight = 24;
        clearObjectPool();
        // Cells are 48 x 24 pixels, so a 1008 x 768 viewport holds 21 columns and 32 rows. The
        // viewport starts at screen x 8, which is why screen coordinates in the tests are written
        // as 8 + x.
        grid_.setup(kScreenColumns, kScreenRows, 1008, 768, 8);
        hiddenIds.clear();
        savedHooks_ = dirtyCellHooks;
        dirtyCellHooks = {};
        dirtyCellHooks.isHidden = [](uint16_t id) {
            for (uint16_t h : hiddenIds)
                if (h == id) return 1;
            return 0;
        };
    }
    void TearDown() override {
        clearObjectPool();
        typeInfoTable = savedTypes_;
        dirtyCellHooks = savedHooks_;
    }
    // An object drawn last at (x, y) map pixels, visible then.
    uint16_t object(uint16_t id, uint16_t type, int x, int y) {
        // Writes straight into the pool slot without allocating it. Old and current position start
        // equal, so the object counts as moved only once a test changes xPix or yPix afterwards.
        tObject& o = objectPool[id];
        o.setType(type);
        o.xPix = o.xPixOld = int16_t(x);
        o.yPix = o.yPixOld = int16_t(y);
        return id;
    }
    // Cells come out column by column with rows ascending. The comparisons are between vectors, so
    // expected lists must keep the same order: (2, 1), (2, 2), (3, 1).
    std::vector<std::pair<int, int>> marked() const {
        std::vector<std::pair<int, int>> cells;
        for (int c = 0; c < kScreenColumns; ++c)
            for (int r = 0; r < kScreenRows; ++r)
                if (grid_.redraw(c, r)) cells.push_back({c, r});
        return cells;
    }
    using Cells = std::vector<std::pair<int, int>>;

    cDirtyCells grid_;
    std::unique_ptr<tTypeInfo[]> types_;
    tTypeInfo* savedTypes_ = nullptr;
    tDirtyCellHooks savedHooks_;
};

// The far edge is x + w - 1 and y + h - 1, divided by the cell size. A 2 x 2 box at (47, 23) ends
// at (48, 24), so it reaches columns 0 to 1 and rows 0 to 1; the 5000-pixel box is clipped to
// pixel (1007, 767), which is cell (20, 31).
TEST_F(DirtyCellsTest, RectanglesCoverTheCellsOfTheirClippedEdges) {
    struct Case {
        int x, y, w, h;
        int c0, c1, r0, r1;  // c0 = -1: nothing
    } cases[] = {
        {0, 0, 48, 24, 0, 0, 0, 0},
        {47, 23, 2, 2, 0, 1, 0, 1},
        {-10, -10, 20, 20, 0, 0, 0, 0},
        {-10, 5, 10, 5, -1, 0, 0, 0},     // right edge at -1
        {-10, 5, 11, 5, -1, 0, 0, 0},     // right edge at 0 covers nothing
        {1007, 767, 5, 5, 20, 20, 31, 31},  // the viewport's last pixel
        {1008, 0, 10, 10, -1, 0, 0, 0},   // starts at viewWidth
        {0, 768, 10, 10, -1, 0, 0, 0},    // starts at viewHeight
        {500, 300, 0, 10, -1, 0, 0, 0},   // no width
        {-100, -100, 5000, 5000, 0, 20, 0, 31},
    };
    for (const Case& c : cases) {
        grid_.clearRedraw();
        grid_.markRectDirty(c.x, c.y, c.w, c.h);
        Cells want;
        if (c.c0 >= 0)
            for (int col = c.c0; col <= c.c1; ++col)
                for (int r = c.r0; r <= c.r1; ++r) want.push_back({col, r});
        EXPECT_EQ(marked(), want) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(grid_.rectDirty(c.x, c.y, c.w, c.h), !want.empty());
    }
}

TEST_F(DirtyCellsTest, PanelRowsAndBlackCellsAreMarkedOnlyByTheOperationsThatSaySo) {
    grid_.setRowRange(2, 0, 9);       // rows 10.. of column 2 are a panel
    grid_.setFog(3, 4, FOGCLASS_BLACK);
    const int panelX = 2 * 48, panelY = 12 * 24;
    object(1, T_BOX, panelX, panelY);
    grid_.markObjectCells(1);
    EXPECT_TRUE(marked().empty()) << "objects never mark panel rows";
    // A viewport rectangle ignores the column's row range, unlike the object marking above and the
    // screen rectangle at the end of the test.
    grid_.markRectDirty(panelX, panelY, 48, 24);
    EXPECT_EQ(marked(), (Cells{{2, 12}}));

    grid_.clearRedraw();
    object(2, T_BOX, 3 * 48, 4 * 24);
    grid_.markObjectCells(2);
    EXPECT_TRUE(marked().empty()) << "an unexplored cell is skipped";
    // Screen coordinates include the viewport's offset of 8: without it the box would start at
    // viewport pixel 136 and mark column 2 as well.
    grid_.redrawScreenRect(8 + 3 * 48, 4 * 24, 48, 24);
    EXPECT_EQ(marked(), (Cells{{3, 4}})) << "screen rectangles do not skip black cells";
    EXPECT_EQ(grid_.fog(3, 4), FOGCLASS_NORMAL);

    grid_.clearRedraw();
    grid_.redrawScreenRect(8 + panelX, panelY, 48, 24);
    EXPECT_TRUE(marked().empty()) << "but they keep to the map rows";
}

// The selection box is drawn over unexplored black too: erasing its outline
// marks every cell the outline crosses on the map rows, black ones included.
TEST_F(DirtyCellsTest, ABoxOutlineMarksTheCellsOfItsEdgesBlackOnesToo) {
    grid_.setFog(5, 3, FOGCLASS_BLACK);
    grid_.setRowRange(6, 0, 2);  // rows 3.. of column 6 are a panel
    // Anchor at viewport (100, 30), cursor (300, 80): columns 2..6, rows 1..3.
    grid_.markBoxOutline(100, 30, 300, 80);
    // Only the perimeter counts: (3, 2), (4, 2) and (5, 2) lie inside the box and stay unmarked.
    // (5, 3) is black but included, and the corner (6, 3) is missing because column 6 has map rows
    // 0 to 2 only.
    const Cells want = {{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 3}, {4, 1}, {4, 3}, {5, 1}, {5, 3}, {6, 1}, {6, 2}};
    EXPECT_EQ(marked(), want);
}

TEST_F(DirtyCellsTest, AnObjectMovingOutOfViewMarksItsOldCellsOnce) {
    object(1, T_BOX, 96, 48);  // cell (2, 2)
    grid_.redrawObject(1);
    EXPECT_EQ(marked(), (Cells{{2, 2}}));
    grid_.clearRedraw();
    // Only the current position changes; xPixOld is still 96, and that is where the picture has to
    // be erased. The new box lies beyond the 1008-pixel viewport and adds no cells.
    objectPool[1].xPix = 3000;  // out of view
    objectPool[1].flags |= OBJF_REDRAW;
    grid_.redrawObject(1);
    EXPECT_EQ(marked(), (Cells{{2, 2}}));
    EXPECT_EQ(int(objectPool[1].xPixOld), 3000);
    EXPECT_EQ(objectPool[1].flags & OBJF_REDRAW, 0u);
    grid_.clearRedraw();
    grid_.redrawObject(1);
    EXPECT_TRUE(marked().empty());
}

TEST_F(DirtyCellsTest, AHiddenEnemyMarksOnlyTheBoxWhereItWasLastSeen) {
    object(1, T_BOX, 96, 48);
    hiddenIds = {1};
    objectPool[1].xPix = 144;  // moves one cell right, hidden
    // Bits 8 and 9 of the flags cache the hidden state from the last drawing. An enemy that was
    // already out of sight then has no picture on the screen to erase.
    objectPool[1].flags |= 1u << 8;  // hidden at its last drawing too
    grid_.redrawObject(1);
    EXPECT_TRUE(marked().empty());
    objectPool[1].xPix = 192;
    objectPool[1].flags &= ~(3u << 8);  // visible at its last drawing
    grid_.redrawObject(1);
    // The old position followed the object during the call that marked nothing: 144 / 48 gives
    // column 3, where it would be 2 had xPixOld stayed at 96. The new box at 192, column 4, stays
    // unmarked.
    EXPECT_EQ(marked(), (Cells{{3, 2}}));
    // Type 187 is always drawn.
    grid_.clearRedraw();
    object(2, T_SHOWN, 0, 0);
    hiddenIds = {1, 2};
    grid_.redrawObject(2);
    EXPECT_EQ(marked(), (Cells{{0, 0}}));
    EXPECT_TRUE(grid_.isObjectDirty(2));
    EXPECT_FALSE(grid_.isObjectDirty(1)) << "a hidden object is never dirty";
}

TEST_F(DirtyCellsTest, MarkingAnObjectResetsAStaleCacheAndSkipsAThinNewBox) {
    object(1, T_THIN, 96, 48);
    objectPool[1].flags |= 3u << 8;  // stale
    objectPool[1].xPixOld = 0;
    objectPool[1].yPixOld = 0;
    types_[T_THIN].picWidth = 48;  // the old box was drawn at full width
    grid_.markObjectCells(1);
    EXPECT_EQ((objectPool[1].flags >> 8) & 3, 0u);
    EXPECT_EQ(marked(), (Cells{{0, 0}, {2, 2}}));
    grid_.clearRedraw();
    types_[T_THIN].picWidth = 1;
    // yPixOld is still 0 from the start of the test, and the expected mark in row 0 relies on
    // that: markObjectCells leaves the old position alone, whereas redrawObject overwrites it.
    objectPool[1].xPixOld = 10;  // a one-pixel old box still covers its cell
    grid_.markObjectCells(1);
    EXPECT_EQ(marked(), (Cells{{0, 0}})) << "a new box one pixel wide is not marked";
}

TEST_F(DirtyCellsTest, ChangedPartsMarkTheirCellsAndShownPartsClearTheirFog) {
    tTypeInfo& t = types_[T_BOX];
    t.parts[0] = {0, 0, 0, 48, 24, 0, 0};
    t.parts[1] = {0, 96, 0, 48, 24, 0, 0};
    t.baseX = 192;  // the base sprite: slot 5
    t.hasBase = 48;  // read as the base box's width
    t.setU8At(79, 24);
    object(1, T_BOX, 0, 0);
    objectPool[1].altitude = 24;  // parts drop a row, the base does not
    // With the altitude of 24 added, part 0 lands on cell (0, 1) and part 1, at x 96, on (2, 1).
    // Both are shown, so both clear the fog under them, but only part 0 carries the changed bit
    // and gets its cell marked.
    objectPool[1].parts[0].pose = POSE_VISIBLE | POSE_CHANGED;
    objectPool[1].parts[1].pose = POSE_VISIBLE;
    objectPool[1].drawFlags = DRAWF_HAS_BASE | DRAWF_MAIN_CHANGED;
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 3; ++r) grid_.setFog(c, r, FOGCLASS_DARK);
    grid_.redrawChangedParts(1);
    EXPECT_EQ(marked(), (Cells{{0, 1}, {4, 0}}));
    EXPECT_EQ(grid_.fog(2, 1), FOGCLASS_NORMAL) << "a shown part clears the fog under it";
    EXPECT_EQ(grid_.fog(2, 0), FOGCLASS_DARK);
    EXPECT_EQ(int(objectPool[1].parts[0].pose), POSE_VISIBLE);
    EXPECT_EQ(int(objectPool[1].drawFlags), DRAWF_HAS_BASE);
    EXPECT_TRUE(grid_.isPartDirty(1, 0));
    EXPECT_FALSE(grid_.isPartDirty(1, 1));
    EXPECT_TRUE(grid_.isPartDirty(1, kBasePartSlot));
    hiddenIds = {1};
    objectPool[1].parts[1].pose |= POSE_CHANGED;
    grid_.redrawChangedParts(1);
    EXPECT_NE(objectPool[1].parts[1].pose & POSE_CHANGED, 0) << "a hidden object keeps its marks";
}

TEST_F(DirtyCellsTest, MapCellsCountFromTheScrollOriginWithCornersInAnyOrder) {
    // The scroll puts map cell (10, 5) at view cell (0, 0), so map cells (11, 6) to (12, 7) are
    // view cells (1, 1) to (2, 2). The last argument of redrawMapCells decides on black cells:
    // true leaves out (1, 1), false marks it.
    grid_.setScroll(10 * 48, 5 * 24);
    grid_.setFog(1, 1, FOGCLASS_BLACK);
    grid_.redrawMapCells(12, 7, 11, 6, true);
    EXPECT_EQ(marked(), (Cells{{1, 2}, {2, 1}, {2, 2}}));
    grid_.clearRedraw();
    grid_.redrawMapCells(11, 6, 12, 7, false);
    EXPECT_EQ(marked(), (Cells{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    grid_.clearRedraw();
    grid_.setFog(1, 1, FOGCLASS_DARK);
    // Map cells (0, 0) to (10, 5) overlap the view in the single cell (0, 0). Invalidating marks
    // nothing for redraw, and (1, 1) lies outside the range.
    grid_.invalidateMapCells(0, 0, 10, 5, false);
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(grid_.fog(0, 0), FOGCLASS_NORMAL);
    EXPECT_EQ(grid_.fog(1, 1), FOGCLASS_DARK) << "only the cells named";
}

TEST_F(DirtyCellsTest, ALineEffectsBoxReachesItsSecondEnd) {
    object(1, T_LINE, 0, 0);
    // The second end at (200, 30) falls in column 200 / 48 = 4 and row 30 / 24 = 1. The picture
    // alone would cover just (0, 0).
    objectPool[1].set<int16_t>(OFS_FX_LINE, 200);
    objectPool[1].set<int16_t>(OFS_FX_LINE + 2, 30);
    grid_.redrawObject(1);
    EXPECT_EQ(marked(), (Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}}));
}

TEST_F(DirtyCellsTest, GraphicsRectanglesAreClippedInPlaceAndHotspotsAskTheirCells) {
    tRect r{8 + 50, -30, 8 + 60, 900};
    grid_.markGraphicsRect(r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 768);
    EXPECT_EQ(marked().size(), size_t(kScreenRows));
    EXPECT_TRUE(grid_.hotspotDirty(false, 8 + 50, 0, 4, 4));
    EXPECT_FALSE(grid_.hotspotDirty(true, 8 + 50, 0, 4, 4));
    EXPECT_FALSE(grid_.hotspotDirty(false, 8 + 200, 0, 4, 4));
}

TEST_F(DirtyCellsTest, TheFrameMarksEffectsThenTheViewsObjectsThenTheCollectedRectangles) {
    // Both globals are replaced by hand here and put back at the end. The test uses EXPECT checks
    // only, so a failing one does not return early and leave them pointing at destroyed objects.
    auto lists = std::make_unique<cObjectLists>();
    cObjectLists* savedLists = objectLists;
    objectLists = lists.get();
    auto cells = std::make_unique<cCellGrid>();
    cells->clear();
    cCellGrid* savedGrid = cellGrid;
    cellGrid = cells.get();

    const uint16_t fx = lists->allocFx();
    object(fx, T_BOX, 0, 0);
    objectPool[fx].flags |= OBJF_REDRAW;
    const uint16_t unit = lists->allocUnit();
    object(unit, T_BOX, 5 * 48, 5 * 24);
    objectPool[unit].xPix = 6 * 48;  // moved, not yet redrawn
    objectPool[unit].flags |= OBJF_REDRAW | OBJF_SELECTED | OBJF_STATUS_DIRTY;
    cells->setObjTer(6, 5, unit);
    cells->set(6, 5, CELL_GROUND_ANCHOR);
    grid_.setViewCells(0, 0, 21, 32);
    static std::vector<uint16_t> bars;
    bars.clear();
    dirtyCellHooks.markHealthBarCells = [](uint16_t id) { bars.push_back(id); };

    tRect rect{8 + 48 * 20, 0, 8 + 48 * 20 + 1, 2};
    grid_.markFrame({false, &rect, 1});
    EXPECT_EQ(marked(), (Cells{{0, 0}, {5, 5}, {6, 5}, {20, 0}}));
    EXPECT_EQ(bars, (std::vector<uint16_t>{unit}));
    EXPECT_EQ(objectPool[fx].flags & OBJF_REDRAW, 0u);
    EXPECT_EQ(int(objectPool[unit].xPixOld), 6 * 48);

    grid_.clearRedraw();
    grid_.markFrame({true, nullptr, 0});
    EXPECT_EQ(marked().size(), size_t(kScreenColumns * kScreenRows)) << "a screenshot frame marks the whole view";
    cellGrid = savedGrid;
    objectLists = savedLists;
}

}  // namespace
