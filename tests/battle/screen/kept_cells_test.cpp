// Keeping the cells a frame does not compose: what is drawn over a touched
// unmarked cell is undone, what is drawn over a marked cell stays, and the
// touched box's edges and the viewport's clip pick the right cells.
#include "battle/screen/kept_cells.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kViewX = 8, kPageWidth = 1024, kPageHeight = 768, kPitch = kPageWidth * 2;

class KeptCellsTest : public testing::Test {
protected:
    void SetUp() override {
        cells.setup(kScreenColumns, kScreenRows, kScreenColumns * kScreenCellWidth,
                    kScreenRows * kScreenCellHeight, kViewX);
    }
    uint16_t& at(int column, int row) {
        return page[size_t(row * kScreenCellHeight + 5) * kPageWidth + size_t(kViewX + column * kScreenCellWidth + 7)];
    }
    // Touches the box, paints every cell of the viewport, puts the kept ones back.
    void drawOver(int x, int y, int w, int h) {
        page.assign(size_t(kPageWidth) * kPageHeight, 0x1111);
        kept.clear();
        kept.touch(cells, x, y, w, h);
        kept.save(bytes(), kPitch, kViewX);
        for (int c = 0; c < kScreenColumns; ++c)
            for (int r = 0; r < kScreenRows; ++r) at(c, r) = 0xBEEF;
        kept.restore(bytes(), kPitch, kViewX);
    }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(page.data()); }

    cDirtyCells cells;
    cKeptCells kept;
    std::vector<uint16_t> page;
};

TEST_F(KeptCellsTest, OnlyTheUnmarkedCellsTheBoxTouchesAreKept) {
    cells.redrawGrid[2 * kScreenRows + 3] = 1;  // cell (2, 3) is composed this frame
    // From the last pixel of column 1 to the first of column 3, rows 3..4.
    drawOver(2 * kScreenCellWidth - 1, 3 * kScreenCellHeight, kScreenCellWidth + 2, kScreenCellHeight + 1);
    EXPECT_EQ(kept.count(), 5);
    for (int c : {1, 2, 3})
        for (int r : {3, 4}) {
            const bool marked = c == 2 && r == 3;
            EXPECT_EQ(at(c, r), marked ? 0xBEEF : 0x1111) << c << "," << r;
        }
    EXPECT_EQ(at(0, 3), 0xBEEF);  // untouched: the item never reached it
    EXPECT_EQ(at(4, 3), 0xBEEF);
    EXPECT_EQ(at(2, 5), 0xBEEF);
}

TEST_F(KeptCellsTest, ABoxPartlyOutsideTheViewportKeepsOnlyCellsInside) {
    drawOver(-30, -10, 40, 20);
    EXPECT_EQ(kept.count(), 1);
    EXPECT_EQ(at(0, 0), 0x1111);
    drawOver(kScreenColumns * kScreenCellWidth - 1, kScreenRows * kScreenCellHeight - 1, 100, 100);
    EXPECT_EQ(kept.count(), 1);
    EXPECT_EQ(at(kScreenColumns - 1, kScreenRows - 1), 0x1111);
    drawOver(kScreenColumns * kScreenCellWidth, 0, 100, 100);
    EXPECT_EQ(kept.count(), 0);
}

TEST_F(KeptCellsTest, ACellTouchedTwiceIsKeptOnceAndClearForgetsIt) {
    kept.touch(cells, 0, 0, 10, 10);
    kept.touch(cells, 20, 5, 10, 10);
    EXPECT_EQ(kept.count(), 1);
    kept.clear();
    EXPECT_EQ(kept.count(), 0);
    kept.touch(cells, 0, 0, 10, 10);
    EXPECT_EQ(kept.count(), 1);
}

}  // namespace
