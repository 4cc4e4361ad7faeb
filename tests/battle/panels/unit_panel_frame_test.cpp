// The unit panel as a data file lays it out: the frame that the layout block
// of the constants describes (its size and tiles by the selection), and the
// status line in the rectangle the refresh marks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle/screen/dirty_cells.h"
#include "battle/panels/side_panel.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "platform/window.h"
#include "sprite_bank_writer.h"
#include "unit_panel_fixture.h"

namespace {

int32_t point(int x, int y) { return int32_t(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16); }

constexpr int kGlyphs = 96;     // font 0: characters 32..127, 4 x 8 blocks of colour 255
constexpr int kTileColour = 10;  // frame tile k is a 4 x 4 block of colour 10 + k
constexpr int kFrameX = 200, kFrameY = 100;

// The panel over a display with a block font and eight frame tiles; the
// layout constants are the test's.
class UnitPanelLayout : public UnitPanelFixture {
protected:
    void SetUp() override {
        UnitPanelFixture::SetUp();
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("unit panel layout", plat::defaultWindowProc));
        ASSERT_EQ(lib_.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        ASSERT_EQ(lib_.setDisplayMode(640, 480, 16), 1);
        lib_.selectScreenTarget();
        lib_.fill(0);
        SpriteBankWriter bank;
        std::vector<uint16_t> identity(256);
        for (int i = 0; i < 256; ++i) identity[size_t(i)] = uint16_t(i);
        const int group = bank.addPalettes(identity);
        for (int c = 0; c < kGlyphs; ++c) bank.addSprite(IndexedImage{4, 8, std::vector<int>(32, 255)}, group);
        for (int k = 0; k < 8; ++k) bank.addSprite(IndexedImage{4, 4, std::vector<int>(16, kTileColour + k)}, group);
        DataFileWriter data;
        data.addSection("[GRAPH_T]", bank.build());
        const std::string path = dir_.file("layout.dat");
        ASSERT_TRUE(data.write(path));
        ASSERT_EQ(lib_.loadSpriteBank(path, "[GRAPH_T]"), 1);
        std::vector<tFontRecord> fonts(1);
        fonts[0].lineHeight = 10, fonts[0].lastChar = 95, fonts[0].spacing = 1;
        for (int c = 0; c < kGlyphs; ++c) fonts[0].charWidth[c] = 4;
        ASSERT_EQ(fonts_.loadRecords(fonts, &lib_), 1);
        saved_ = {graphicsLib, fontLib, dirtyCells};
        graphicsLib = &lib_, fontLib = &fonts_, dirtyCells = &cells_;
    }
    void TearDown() override {
        graphicsLib = saved_.graphics, fontLib = saved_.fonts, dirtyCells = saved_.cells;
        fonts_.release();
        lib_.release();
        plat::destroyWindow();
        plat::quitVideo();
        UnitPanelFixture::TearDown();
    }
    // Loads `values` (index, value) as the constants, then sets the panel up.
    void layOut(const std::vector<std::pair<int, int32_t>>& values) {
        std::vector<int32_t> table(400, 0);
        for (const auto& [i, v] : values) table[size_t(i)] = v;
        DataFileWriter data;
        data.addSection("[CONST]", buildConstSection(table));
        const std::string path = dir_.file("constants.dat");
        ASSERT_TRUE(data.write(path));
        ASSERT_EQ(layout_.load(path, "[CONST]"), 1);
        constants = &layout_;
        panel.setUp();
    }
    // The frame: 4 x 4 tiles from (200, 100); the narrow block 2 x 2 and the
    // wide block 3 x 3, each naming the tiles in the block's order.
    void frameLayout(int32_t firstTile) {
        std::vector<std::pair<int, int32_t>> values = {{71, point(kFrameX, kFrameY)}, {72, point(4, 4)},
                                                       {73, point(2, 2)},            {82, point(3, 3)}};
        for (int k = 0; k < 8; ++k) values.push_back({74 + k, firstTile + k}), values.push_back({83 + k, firstTile + k});
        layOut(values);
    }
    void drawAll() {
        cells_.clearRedraw();
        cells_.markRectDirty(0, 0, 640, 480);
        lib_.fill(0);
        panel.draw();
    }
    uint16_t px(int x, int y) { return lib_.screen().pixel(x, y); }

    testsupport::TempDir dir_;
    cGraphicsLib lib_;
    cFontLib fonts_;
    cConstTable layout_;
    cDirtyCells cells_;
    struct {
        cGraphicsLib* graphics;
        cFontLib* fonts;
        cDirtyCells* cells;
    } saved_{};
};

// Tile k of the block's order is colour 10 + k: top, bottom, left, right,
// then the corners top left, bottom left, top right, bottom right.
enum { TOP, BOTTOM, LEFT, RIGHT, TOP_LEFT, BOTTOM_LEFT, TOP_RIGHT, BOTTOM_RIGHT };
uint16_t tile(int k) { return uint16_t(kTileColour + k); }

TEST_F(UnitPanelLayout, TheFrameTakesItsSizeAndTilesFromTheLayoutOfTheSelection) {
    ASSERT_NO_FATAL_FAILURE(frameLayout(kGlyphs));
    EXPECT_EQ(panel.frameColumns, 2) << "set up with nothing selected: the narrow block";
    drawAll();
    const struct {
        int x, y;
        uint16_t colour;
    } narrow[] = {{0, 0, tile(TOP_LEFT)},    {4, 0, tile(TOP_RIGHT)}, {0, 4, tile(BOTTOM_LEFT)},
                  {4, 4, tile(BOTTOM_RIGHT)}, {8, 0, 0},               {0, 8, 0}};
    for (const auto& c : narrow) EXPECT_EQ(px(kFrameX + c.x + 1, kFrameY + c.y + 1), c.colour) << c.x << "," << c.y;

    select({object(kLocal, 2)});
    panel.refresh();
    EXPECT_EQ(panel.frameColumns, 3) << "a unit: the wide block";
    EXPECT_EQ(panel.frameRows, 3);
    drawAll();
    const struct {
        int x, y;
        uint16_t colour;
    } wide[] = {{0, 0, tile(TOP_LEFT)},    {4, 0, tile(TOP)},    {8, 0, tile(TOP_RIGHT)},
                {0, 4, tile(LEFT)},        {4, 4, 0},            {8, 4, tile(RIGHT)},
                {0, 8, tile(BOTTOM_LEFT)}, {4, 8, tile(BOTTOM)}, {8, 8, tile(BOTTOM_RIGHT)}};
    for (const auto& c : wide) EXPECT_EQ(px(kFrameX + c.x + 1, kFrameY + c.y + 1), c.colour) << c.x << "," << c.y;
}

// Numbers from a data file: tiles past the bank draw nothing, a frame wider
// than the screen's cells is cut to them, negative counts draw none.
TEST_F(UnitPanelLayout, AFrameOfBadNumbersDrawsOnlyWhatExists) {
    ASSERT_NO_FATAL_FAILURE(frameLayout(kGlyphs + 4));  // the last four tiles lie past the bank
    select({object(kLocal, 2)});
    panel.refresh();
    drawAll();
    EXPECT_EQ(px(kFrameX + 1, kFrameY + 1), 0) << "the top left corner names a sprite past the bank";
    EXPECT_EQ(px(kFrameX + 5, kFrameY + 1), tile(4)) << "the top edge names the bank's fifth tile";
    select({});
    ASSERT_NO_FATAL_FAILURE(layOut({{72, point(4, 4)}, {73, point(500, -7)}, {74, kGlyphs}}));
    EXPECT_EQ(panel.frameColumns, kPanelFrameMaxTiles);
    EXPECT_EQ(panel.frameRows, 0);
    drawAll();
    EXPECT_EQ(px(1, 1), 0);
}

// The help-key list's scroll thumb is a sprite of the bank in its own colours.
TEST_F(UnitPanelLayout, TheHelpKeyThumbKeepsItsColoursOnTheTrack) {
    cSidePanel side;
    cSidePanel* savedSide = sidePanel;
    sidePanel = &side;
    side.request(SIDEPAGE_HELP_KEYS);
    tHotspot& track = hot(kHotHelpKeysTrack);
    track.x = 300, track.y = 40, track.w = 4, track.h = 40, track.disabled = 0;
    ASSERT_NO_FATAL_FAILURE(layOut({{213, kGlyphs + 2}, {214, point(0, 4)}}));
    select({});
    panel.helpKeyThumb = 10;
    drawAll();
    EXPECT_EQ(px(301, 51), tile(2)) << "the thumb at its offset down the track";
    EXPECT_EQ(px(301, 45), 0);
    sidePanel = savedSide;
}

// Constant 51 is the status line's width; the line is one text line high.
TEST_F(UnitPanelLayout, TheStatusLineIsDrawnWhereTheRefreshMarksIt) {
    ASSERT_NO_FATAL_FAILURE(layOut({{50, point(100, 200)}, {51, 80}, {52, point(150, 200)}}));
    select({object(kLocal, 13)});
    panel.refresh();
    std::snprintf(panel.statusLabel, sizeof panel.statusLabel, "Power");
    panel.statusPercent = 50;
    drawAll();
    EXPECT_EQ(px(148, 201), 0xFFFF) << "the label ends at the text position";
    EXPECT_EQ(px(155, 201), 0xFFFF) << "the percentage follows it";
    EXPECT_EQ(px(148, 212), 0) << "one line high";
}

}  // namespace
