// Display modes, pixel formats, gamma, fills, cell blits, dirty lists and
// the restore road after lost surfaces.
#include "engine/graphics_lib.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics_fixture.h"
#include "platform/display.h"

namespace {

class GraphicsLibTest : public GraphicsFixture {
protected:
    bool allPixels(uint16_t colour) {
        const uint16_t* p = lib.pixels();
        // Without a screen the answer is false. The range treats the rows as lying back to back,
        // width() pixels each.
        return p && std::all_of(p, p + lib.width() * lib.height(), [&](uint16_t c) { return c == colour; });
    }
    // A bank of one page: 4 columns x 2 rows of 48x24 cells, cell k filled
    // with colour k + 1 except its top-left pixel, which holds the colour key.
    std::string writeCellBank() {
        SpriteBankWriter bank;
        BankPage page{48, 24, 4, 2, 0, std::vector<uint16_t>(size_t(4 * 48 * 2 * 24))};
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 192; ++x) {
                // Cells are numbered along the rows: pixel (50, 30) lies in row 1, column 1, which
                // is cell 1 x 4 + 1 = 5.
                const int cell = (y / 24) * 4 + x / 48;
                const bool corner = x % 48 == 0 && y % 24 == 0;
                // A colour depends on the cell and the column inside it: cell 1, column 1 holds
                // 0x111. Neighbouring cells share colours, since cell 0, column 17 is 0x111 too,
                // so a check needs the position as well. The highest colour is 0x19F, so only
                // corners hold the key.
                page.pixels[size_t(y * 192 + x)] = corner ? 0xF81F : uint16_t(0x100 + cell * 0x10 + x % 48);
            }
        }
        bank.addPage(page);
        return writeData({{"[CELLS]", bank.build()}});
    }
};

TEST_F(GraphicsLibTest, ScreenBufferLivesFromDisplayModeToRelease) {
    ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
    EXPECT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 0) << "already initialised";
    lib.selectScreenTarget();
    EXPECT_EQ(lib.lockTarget(), 0) << "no screen before a display mode";
    // A fill without a screen must simply return.
    lib.fill(0xFFFF);

    EXPECT_EQ(lib.findDisplayMode(640, 480, 16, 0), 1);
    ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
    EXPECT_TRUE(allPixels(0));
    EXPECT_EQ(lib.lockTarget(), 1);
    lib.unlockTarget();
    lib.fill(0xF81F);
    EXPECT_TRUE(allPixels(0xF81F));
    lib.present();

    // A second mode brings a new buffer: it is black again although the old one was filled with
    // 0xF81F.
    ASSERT_EQ(lib.setDisplayMode(800, 600, 16), 1);
    EXPECT_EQ(lib.width(), 800);
    EXPECT_TRUE(allPixels(0));

    lib.release();
    EXPECT_EQ(lib.pixels(), nullptr);
    EXPECT_EQ(lib.lockTarget(), 0);
    // Presenting after the release must return without a screen to show.
    lib.present();
}

TEST_F(GraphicsLibTest, RefusesModesItCannotShow) {
    EXPECT_EQ(lib.init(7), 0);
    // The refused init above must leave the library uninitialised, so even a good mode fails here.
    EXPECT_EQ(lib.setDisplayMode(640, 480, 16), 0) << "not initialised";
    lib.init(cGraphicsLib::MODE_PRIMARY_ONLY);
    EXPECT_EQ(lib.setDisplayMode(640, 480, 8), 0);
    EXPECT_EQ(lib.setDisplayMode(0, 480, 16), 0);
    EXPECT_EQ(lib.pixels(), nullptr);

    // In windowed mode the same size and depth that the primary mode accepts are refused.
    cGraphicsLib windowed;
    windowed.init(cGraphicsLib::MODE_WINDOWED);
    EXPECT_EQ(windowed.setDisplayMode(640, 480, 16), 0);
}

TEST_F(GraphicsLibTest, Rgb565PassesColoursUnchangedAnd555ConvertsThem) {
    const tPixelFormat f565 = tPixelFormat::rgb565();
    EXPECT_FALSE(f565.convert565);
    EXPECT_EQ(f565.fromRgb565(0x1234), 0x1234);
    // The masks clear the top one, two or three bits of each colour field. A pixel shifted right
    // by as many places then keeps no bits that slid in from the neighbouring field.
    EXPECT_EQ(f565.maskHalf, 0x7BEF);
    EXPECT_EQ(f565.maskQuarter, 0x39E7);
    EXPECT_EQ(f565.maskEighth, 0x18E3);

    const tPixelFormat f555 = tPixelFormat::rgb555();
    EXPECT_TRUE(f555.convert565);
    EXPECT_EQ(f555.greenBits, 5);
    // The fields are five bits each here, so bits 14, 9 and 4 are cleared; bit 15 belongs to no
    // colour and stays set.
    EXPECT_EQ(f555.maskHalf, 0xBDEF);
    // Green is taken from the top five of its six bits.
    EXPECT_EQ(f555.fromRgb565(0xF800), 0x7C00);
    EXPECT_EQ(f555.fromRgb565(0x07E0), 0x03E0);
    // The green field holds 2 of 63; dropping its lowest bit leaves 1, which is 0x0020 in the new
    // place.
    EXPECT_EQ(f555.fromRgb565(0x0040), 0x0020);
    EXPECT_EQ(f555.fromRgb565(0x001F), 0x001F);

    openDisplay(640, 480, f555);
    lib.fill(0xF81F);
    EXPECT_EQ(px(10, 10), 0x7C1F) << "fills are converted";
    // The key is converted as well, so it still matches the pixels that were converted from
    // 0xF81F.
    EXPECT_EQ(lib.colourKey(), 0x7C1F);
}

TEST_F(GraphicsLibTest, GammaRampFollowsThePowerCurveAndIsAppliedOnlyAtPresentation) {
    EXPECT_EQ(lib.setGamma(1.0), 0) << "no 16-bit display yet";
    openDisplay();
    EXPECT_EQ(lib.setGamma(1.0), 1);
    EXPECT_EQ(lib.gammaRamp()[255], 65535);
    // At gamma 1 the ramp is a straight line with 65535 / 255 = 257 per step.
    EXPECT_EQ(lib.gammaRamp()[1], 257);
    EXPECT_EQ(plat::presentedPixel(0x1234), 0x1234);

    ASSERT_EQ(lib.setGamma(0.5), 1);
    // 64 x 257 is the entry at gamma 1, so a gamma below 1 has to lie above it and brighten.
    EXPECT_GT(lib.gammaRamp()[64], 64 * 257);
    lib.fill(0x4208);  // a dark grey
    EXPECT_EQ(px(0, 0), 0x4208) << "the frame keeps its colours";
    const uint16_t shown = plat::presentedPixel(0x4208);
    // The shift leaves the red field alone, which is 8 in 0x4208. Black and white, checked below,
    // stay fixed whatever the curve.
    EXPECT_GT(shown >> 11, 0x4208 >> 11) << "the screen shows it brighter";
    EXPECT_EQ(plat::presentedPixel(0xFFFF), 0xFFFF);
    EXPECT_EQ(plat::presentedPixel(0), 0);
    lib.present();
}

TEST_F(GraphicsLibTest, DirtyRectanglesStayForTwoFramesUnlessTheNextListWasEmptied) {
    openDisplay();
    // The arguments are x, y, width and height, so the right edge is 1 + 3 = 4 and the bottom 2 +
    // 4 = 6. The rectangle enters both the current and the next list; a swap makes the next list
    // current and starts an empty one.
    lib.addDirtyRect(1, 2, 3, 4);
    ASSERT_EQ(lib.dirtyCurrentCount(), 1);
    EXPECT_EQ(lib.dirtyCurrent()[0].right, 4);
    EXPECT_EQ(lib.dirtyCurrent()[0].bottom, 6);
    lib.swapDirtyLists();
    ASSERT_EQ(lib.dirtyCurrentCount(), 1) << "the previous frame's rectangle is current once more";
    EXPECT_EQ(lib.dirtyNextCount(), 0);
    lib.swapDirtyLists();
    EXPECT_EQ(lib.dirtyCurrentCount(), 0);

    lib.addDirtyRect(0, 0, 1, 1);
    lib.clearDirtyNext();  // what a presenter does
    lib.swapDirtyLists();
    EXPECT_EQ(lib.dirtyCurrentCount(), 0);
}

TEST_F(GraphicsLibTest, TooManyDirtyRectanglesBecomeOneFullScreenRectangle) {
    openDisplay();
    // This fills the list exactly to its limit, which must not yet collapse it. The remainder
    // keeps each rectangle inside the 640 pixel width.
    for (int i = 0; i < cGraphicsLib::kMaxDirtyRects; ++i) lib.addDirtyRect(i % 600, 0, 1, 1);
    EXPECT_EQ(lib.dirtyCurrentCount(), 1024);
    lib.addDirtyRect(5, 5, 1, 1);
    ASSERT_EQ(lib.dirtyCurrentCount(), 1);
    const tRect& r = lib.dirtyCurrent()[0];
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    // Once the list has collapsed, further rectangles are absorbed, as the full screen already
    // covers them.
    lib.addDirtyRect(6, 6, 1, 1);
    EXPECT_EQ(lib.dirtyCurrentCount(), 1);
    lib.swapDirtyLists();
    EXPECT_EQ(lib.dirtyCurrentCount(), 1) << "the next frame redraws the whole screen as well";
    // The full-screen rectangle has now served its two frames, so this swap ends the overflow
    // state.
    lib.swapDirtyLists();
    lib.addDirtyRect(7, 7, 1, 1);
    EXPECT_EQ(lib.dirtyCurrentCount(), 1);
    EXPECT_EQ(lib.dirtyCurrent()[0].left, 7) << "a fresh frame lists rectangles again";
}

TEST_F(GraphicsLibTest, PagesAreCutIntoCellsRowByRow) {
    openDisplay();
    ASSERT_EQ(lib.loadSpriteBank(writeCellBank(), "[CELLS]"), 1);
    ASSERT_EQ(lib.cellCount(), 8);
    // With four columns to a row, cell 4 is the first of the second row, hence left 0 and top 24.
    const tRect& fifth = lib.cell(4).rect;
    EXPECT_EQ(fifth.left, 0);
    EXPECT_EQ(fifth.top, 24);
    EXPECT_EQ(fifth.right, 48);
    EXPECT_EQ(fifth.bottom, 48);
}

TEST_F(GraphicsLibTest, CellBlitsCopyPlainKeyedAndClipped) {
    openDisplay();
    ASSERT_EQ(lib.loadSpriteBank(writeCellBank(), "[CELLS]"), 1);
    // The background is a colour the bank does not contain, so a pixel the blit left alone can be
    // told from a drawn one.
    lib.fill(0x0001);
    ASSERT_EQ(lib.drawCell(1, 100, 50), 1);
    EXPECT_EQ(px(100, 50), 0xF81F) << "a plain blit copies the key colour";
    EXPECT_EQ(px(101, 50), 0x111);
    // The cell covers columns 100 to 147 and rows 50 to 73, so this is its last pixel and column
    // 148 is the first one outside.
    EXPECT_EQ(px(147, 73), 0x110 + 47);
    EXPECT_EQ(px(148, 50), 0x0001);

    ASSERT_EQ(lib.drawCellKeyed(1, 200, 50), 1);
    EXPECT_EQ(px(200, 50), 0x0001) << "a keyed blit leaves key pixels out";
    EXPECT_EQ(px(201, 50), 0x111);

    ASSERT_EQ(lib.drawCellClipped(0, -10, 0), 1);
    EXPECT_EQ(px(0, 1), 0x100 + 10) << "source columns 10..47 land on screen columns 0..37";
    EXPECT_EQ(px(37, 1), 0x100 + 47);
    EXPECT_EQ(px(38, 1), 0x0001);
    // Only 10 x 10 pixels fit before the corner of the screen, so the last visible one comes from
    // source column 9.
    ASSERT_EQ(lib.drawCellClipped(0, 630, 470), 1);
    EXPECT_EQ(px(639, 479), 0x100 + 9);
    EXPECT_EQ(lib.drawCellClipped(0, 640, 0), 0) << "wholly outside";
    EXPECT_EQ(lib.drawCell(99, 0, 0), 0);
    // 630 + 48 = 678 passes the width of 640, and only the clipped blit cuts a cell to fit.
    EXPECT_EQ(lib.drawCell(0, 630, 0), 0) << "an unclipped blit past the edge is refused";
}

TEST_F(GraphicsLibTest, LostSurfacesAreRestoredAndRefilledAndTheNextFourFramesRedrawAll) {
    openDisplay();
    ASSERT_EQ(lib.loadSpriteBank(writeCellBank(), "[CELLS]"), 1);
    lib.loseSurfaces();
    int pitch = 0;
    // Losing the surfaces requests no redraw by itself; the count changes when the next blit meets
    // the loss and restores them.
    EXPECT_EQ(lib.fullRedrawFrames, 0);
    ASSERT_EQ(lib.drawCell(1, 0, 0), 1) << "the blit restores and tries once more";
    EXPECT_EQ(px(1, 0), 0x111) << "the page was read again from the data file";
    EXPECT_EQ(lib.fullRedrawFrames, 4);
    EXPECT_NE(lib.lockTarget(pitch, nullptr), nullptr);
    // The pitch is in bytes: 640 pixels of 2 bytes each.
    EXPECT_EQ(pitch, 1280);
}

TEST_F(GraphicsLibTest, ALostDisplayIsSetAgainWithItsSurfacesAndColourKey) {
    openDisplay();
    ASSERT_EQ(lib.loadSpriteBank(writeCellBank(), "[CELLS]"), 1);
    lib.restoreSurfaces();  // nothing of ours lost: the display itself went away
    EXPECT_EQ(lib.width(), 640);
    EXPECT_EQ(lib.colourKey(), 0xF81F);
    EXPECT_EQ(lib.fullRedrawFrames, 4);
    // A keyed blit needs both the page contents and the colour key, so it shows that both outlived
    // the new display setup.
    ASSERT_EQ(lib.drawCellKeyed(1, 0, 0), 1);
    EXPECT_EQ(px(1, 0), 0x111);
}

}  // namespace
