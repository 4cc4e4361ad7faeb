// The market page and the espionage panel drawn headless: offer symbols, the
// sale tooltip's placement, the LOCK preview, the steal list's scroll bar and
// a screenshot that shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "base/random.h"
#include "battle/screen/dirty_cells.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/lab_panel_draw.h"
#include "battle/panels/market_page_draw.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/panel_tooltips.h"
#include "battle/panels/spy_panel_draw.h"
#include "battle/screen/area_preview.h"
#include "engine/bmp_file.h"
#include "engine/graphics_lib.h"
#include "engine/widget_fixture.h"
#include "market_section_writer.h"
#include "world/battle_players_fixture.h"
#include "world/works/market.h"
#include "world/intel/intelligence.h"

namespace {

// Marks a pixel as untouched: the fixture fills the surface with it and counts whatever differs.
// It is not zero, so a painter that writes plain black still counts as having drawn.
constexpr uint16_t kBackground = 0x0841;

// Gives each test a cleared surface, a text palette and a market with six offers on sale. The
// market is built from a section definition here, so the tests need no game data.
class MarketSpyDraw : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The global generator is swapped before the first ASSERT below. GoogleTest runs TearDown
        // even when SetUp stops on a failed ASSERT, so the saved pointer must already be held by
        // then or TearDown would put back null.
        savedRnd_ = rnd;
        rnd = &random_;
        MarketSectionDef m;
        m.header.marketLevel = 0;
        m.header.maxOffers = 6;
        // All weights are zeroed first, so goods 0, 4 and 9 are the only ones left with a weight.
        // The symbol test needs at least two different goods among the offers.
        for (int32_t& w : m.header.goodWeights) w = 0;
        m.header.goodWeights[0] = 2;
        m.header.goodWeights[4] = 1;
        m.header.goodWeights[9] = 1;
        m.curve = {150, 100, 50};
        m.rerollPeriod = {10};
        m.addPeriod = {1};
        m.offersAdded = {6};
        m.normalisePeriod = {1};
        // The definition is written out as bytes and parsed back, so the market takes its section
        // in the parsed form rather than from hand-filled fields.
        const std::vector<uint8_t> bytes = buildMarketSection(m);
        tMarketSection s;
        ASSERT_STREQ(parseMarketSection(bytes.data(), bytes.size(), s), "");
        ASSERT_EQ(market_.take(s), 1);
        market_.resetForBattle(nullptr);
        market_.setTickSubst(0);
        // One tick has to fill the page: the section adds offers with a period of 1, six at a
        // time, up to a maximum of 6. The tests below count on offers 0 to 5 being there.
        market_.tick();
        ASSERT_EQ(market_.offersOnSale(), 6);
        // Fills the ramp that style.text points to. Tests look for its last entry, white[255],
        // when they need to tell glyph pixels from the box or button behind them.
        fonts.makeColourPalette(240, 240, 240, white, 0);
        style.text = white;
        clear();
    }
    void TearDown() override {
        rnd = savedRnd_;
        WidgetFixture::TearDown();
    }
    void clear() { lib.fill(kBackground); }
    // Right and bottom are exclusive, so a box painted all over gives exactly width x height.
    // Nothing is clipped here, so callers must pass a rectangle that starts on the surface.
    int changedIn(const tRect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += px(x, y) != kBackground;
        return n;
    }

    BattlePlayers players_{2};
    cRandom random_;
    cRandom* savedRnd_ = nullptr;
    cMarket market_;
    tMarketDrawStyle style;
    uint16_t white[256] = {};
};

TEST_F(MarketSpyDraw, OfferSymbolsDrawOnlyForFilledOfferButtons) {
    // Buttons 129 to 134 stand for offers 0 to 5. The other numbers check both sides of that
    // range, and the return value must agree with the pixels.
    const struct { int button; int drawn; } cases[] = {
        {128, 0}, {129, 1}, {134, 1}, {135, 0}, {136, 0}, {137, 0}, {0, 0},
    };
    for (const auto& c : cases) {
        clear();
        EXPECT_EQ(drawOfferSymbol(lib, market_, style, c.button, 100, 100), c.drawn) << c.button;
        EXPECT_EQ(changedIn({100, 100, 100 + kOfferSymbolSize, 100 + kOfferSymbolSize}) > 0, c.drawn == 1)
            << c.button;
    }
    // Different goods look different (the sorted offers start and end with different goods).
    ASSERT_NE(market_.offer(0), market_.offer(5));
    clear();
    drawOfferSymbol(lib, market_, style, 129, 0, 0);
    drawOfferSymbol(lib, market_, style, 134, 100, 0);
    // Both pixels lie at offset (2, 38) inside their symbols, which start at x 0 and x 100, so a
    // difference comes from the goods and not from the position.
    EXPECT_NE(px(2, 38), px(102, 38));
}

TEST_F(MarketSpyDraw, SaleTooltipSitsBesideTheCursorInsideTheClip) {
    const tRect clip{0, 0, 640, 400};
    const struct { int cx, cy; tRect want; } cases[] = {
        {100, 200, {108, 148, 208, 184}},  // above by (3 + 1) x 10 + 12, 3 x 10 + 6 high
        {100, 20, {108, 40, 208, 76}},                     // no room above: below the cursor
        {600, 200, {540, 148, 640, 184}},                  // kept left of the clip's right edge
        {100, 395, {108, 343, 208, 379}},
    };
    for (const auto& c : cases) {
        // The arguments are 3 lines, 100 pixels wide, 10 pixels a line. For the cursor at (100,
        // 200) the left edge is 100 + 8 = 108 and the top 200 - 52 = 148. At y 20 the top would be
        // -32, so the box goes to 20 + 20 = 40. At x 600 it would end at 708, so it is moved left
        // to 640 - 100 = 540.
        const tRect r = placeMarketTooltip(3, 100, 10, c.cx, c.cy, clip);
        EXPECT_EQ(r.left, c.want.left) << c.cx << "," << c.cy;
        EXPECT_EQ(r.top, c.want.top) << c.cx << "," << c.cy;
        EXPECT_EQ(r.right, c.want.right) << c.cx << "," << c.cy;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.cx << "," << c.cy;
    }
    // A box taller than the clip still starts inside it.
    const tRect tall = placeMarketTooltip(5, 100, 10, 50, 50, {0, 0, 640, 40});
    // Five lines need 5 x 10 + 6 = 56 pixels but the clip has 40. The box may run over the bottom,
    // while its top has to stay at the clip's edge.
    EXPECT_EQ(tall.top, 0);
}

TEST_F(MarketSpyDraw, TooltipDrawsItsLinesAndNothingWhenHidden) {
    tMarketTooltip tip;
    std::snprintf(tip.lines[0], kMarketTooltipLineSize, "Rifleman");
    std::snprintf(tip.lines[1], kMarketTooltipLineSize, "Sale $120");
    tip.lineCount = 2;
    const tRect clip{0, 0, 640, 480};
    // The lines and their count are set before this call, so an empty result can only come from
    // the tip not being shown.
    EXPECT_EQ(drawMarketTooltip(lib, &fonts, tip, style, 300, 300, clip).width(), 0);
    EXPECT_EQ(changedIn(clip), 0);
    tip.shown = 1;
    const tRect box = drawMarketTooltip(lib, &fonts, tip, style, 300, 300, clip);
    // The widest line sets the width, here the second one, plus 6 pixels in all for the margins.
    EXPECT_EQ(box.width(), fonts.textWidth(0, "Sale $120") + 6);
    EXPECT_EQ(box.height(), 2 * 12 + 6);
    // Every pixel of the box must change, so the tooltip has an opaque ground and the map does not
    // show through between the letters.
    EXPECT_EQ(changedIn(box), box.width() * box.height());
    EXPECT_EQ(px(box.left + 4, box.top + 3 + 12 + 2), white[255]);  // second line's glyph
    tip.lineCount = 99;  // a damaged count draws at most the lines it holds
    EXPECT_GT(drawMarketTooltip(lib, &fonts, tip, style, 300, 300, clip).height(), 0);
}

TEST_F(MarketSpyDraw, AreaPreviewMarksLiveAndRememberedBuildingsApart) {
    const tAreaPreview live{0, 0, 2, 3, false}, remembered{0, 0, 4, 3, true}, edge{0, 0, 0, 0, false};
    const tRect a = drawAreaObject(lib, live, 0, 0);
    // With no scroll the corner is the cell times its size: column 2 x 48 = 96, row 3 x 24 = 72.
    EXPECT_EQ(a.left, 2 * 48);
    EXPECT_EQ(a.top, 3 * 24);
    const tRect b = drawAreaObject(lib, remembered, 0, 0);
    EXPECT_NE(px(a.left, a.top), px(b.left, b.top));
    EXPECT_GT(changedIn(a), a.width() * a.height() / 2 - 1);
    // Scrolled so the building hangs off the top-left corner: clipped, not skipped.
    clear();
    const tRect c = drawAreaObject(lib, edge, 30, 10);
    // The returned rectangle keeps its negative left edge instead of being cut to the surface.
    // That is why the count below starts at (0, 0) and not at the corner of c.
    EXPECT_LT(c.left, 0);
    EXPECT_GT(changedIn({0, 0, c.right, c.bottom}), 0);
}

TEST_F(MarketSpyDraw, ThePreviewsTilesAreComposedAgainWhenBuildingsEnterOrLeaveTheArea) {
    cDirtyCells cells;
    cells.setup(kScreenColumns, 20, kScreenColumns * kScreenCellWidth, 20 * kScreenCellHeight, 0);
    cells.setScroll(2 * kScreenCellWidth, 0);  // the view starts at map column 2
    // Walks columns first and then rows, so the pairs come out sorted by column. The expected
    // lists must be written in that order because vectors compare element by element.
    auto marked = [&] {
        std::vector<std::pair<int, int>> out;
        for (int c = 0; c < kScreenColumns; ++c)
            for (int r = 0; r < 20; ++r)
                if (cells.redraw(c, r)) out.emplace_back(c, r);
        return out;
    };
    const tAreaPreview left{0, 0, 4, 3, false}, entered{0, 0, 9, 7, true};
    // The first list is the preview drawn before, the second the one to draw now. Marks are in
    // screen cells: map column 4 less the 2 scrolled columns gives 2, and column 9 gives 7.
    markAreaPreview(cells, {}, {left});
    EXPECT_EQ(marked(), (std::vector<std::pair<int, int>>{{2, 3}}));
    // Marks pile up until they are cleared. Without this the next check would find {2, 3} even if
    // the leaving building were not marked.
    cells.clearRedraw();
    // The cursor moved: the building that left loses its highlight, the one that entered gains it.
    markAreaPreview(cells, {left}, {entered});
    EXPECT_EQ(marked(), (std::vector<std::pair<int, int>>{{2, 3}, {7, 7}}));
    cells.clearRedraw();
    markAreaPreview(cells, {entered}, {});
    EXPECT_EQ(marked(), (std::vector<std::pair<int, int>>{{7, 7}}));
}

TEST_F(MarketSpyDraw, TheTargetingTooltipRedrawsThePlaceItLeaves) {
    cDirtyCells cells;
    cells.setup(13, 20, 13 * kScreenCellWidth, 20 * kScreenCellHeight, 0);
    const tRect clip{0, 0, 640, 480};
    // Carries the last drawn box from call to call. The function compares it with the new box to
    // decide which cells to mark, then updates it, so the same variable must be passed each time.
    tRect shown{};
    const tRect first = drawTargetingTooltip(lib, &fonts, {"Odds: 70%"}, style, 200, 200, clip, shown, &cells);
    EXPECT_EQ(first.width(), fonts.textWidth(0, "Odds: 70%") + 6);
    EXPECT_EQ(changedIn(first), first.width() * first.height());
    EXPECT_EQ(shown.left, first.left);
    for (int c = 0; c < 13; ++c)
        for (int r = 0; r < 20; ++r) EXPECT_FALSE(cells.redraw(c, r)) << "nothing left behind yet";
    // Still under the cursor: nothing to redraw.
    drawTargetingTooltip(lib, &fonts, {"Odds: 70%"}, style, 200, 200, clip, shown, &cells);
    EXPECT_FALSE(cells.redraw(first.left / kScreenCellWidth, first.top / kScreenCellHeight));
    // Moved away, then gone: each time the old place is composed again.
    const tRect second = drawTargetingTooltip(lib, &fonts, {"Own unit"}, style, 500, 400, clip, shown, &cells);
    EXPECT_TRUE(cells.redraw(first.left / kScreenCellWidth, first.top / kScreenCellHeight));
    cells.clearRedraw();
    // No lines means no tooltip: nothing is drawn, but the old box is still marked and shown
    // becomes empty, so a later call has no old place left to mark.
    EXPECT_EQ(drawTargetingTooltip(lib, &fonts, {}, style, 500, 400, clip, shown, &cells).width(), 0);
    EXPECT_TRUE(cells.redraw(second.left / kScreenCellWidth, second.top / kScreenCellHeight));
    EXPECT_EQ(shown.width(), 0);
}

TEST_F(MarketSpyDraw, TheIcbmButtonDrawsEachLineOfItsTextCentred) {
    cIntelligence intel;
    tIntelligenceTuning tuning;
    tuning.opCost[SPYOP_ICBM] = 800;
    intel.setTuning(tuning);
    // The byte 2 splits the text into lines, and the cost set in the tuning comes back as the
    // second one.
    const std::string text = intel.refreshIcbmButton(0, 0);
    ASSERT_EQ(text, std::string("#531\x02$800")) << "no missile in flight: no odds";
    const tRect button{100, 100, 180, 140};
    EXPECT_EQ(drawIcbmButton(lib, &fonts, text, style, button).width(), 80);
    // Two lines of glyphs, centred: the rows of each line hold text pixels.
    auto glyphsIn = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = button.left; x < button.right; ++x) n += px(x, y) == white[255];
        return n;
    };
    // Two lines of 12 pixels in a button 40 high leave 16 over, so the first line starts at 100 +
    // 8 = 108 and the second at 120. The rows from 100 to 107 must hold no text.
    const int lineTop = 100 + (40 - 2 * 12) / 2;
    EXPECT_GT(glyphsIn(lineTop, lineTop + 8), 0);
    EXPECT_GT(glyphsIn(lineTop + 12, lineTop + 20), 0);
    EXPECT_EQ(glyphsIn(100, lineTop), 0);
    const int w = fonts.textWidth(0, "$800");
    EXPECT_EQ(px(100 + (80 - w) / 2, lineTop + 12), white[255]) << "the cost line is centred";
    // With a missile in flight a third line carries the odds.
    clear();
    drawIcbmButton(lib, &fonts, text + "\x02" + "Odds: 50%", style, button);
    // Three lines leave only 4 pixels over, so the text starts at 102 and the odds at 126. The
    // earlier cost line began at row 120 and could reach these rows, hence the clear before
    // drawing again.
    const int threeTop = 100 + (40 - 3 * 12) / 2;
    EXPECT_GT(glyphsIn(threeTop + 24, threeTop + 32), 0);
}

TEST_F(MarketSpyDraw, StealListShowsItsThumbOnlyWhenItScrolls) {
    // Five rows are visible, so the furthest scroll is count - 5, and the thumb travels 80 - 16 =
    // 64 pixels. With 9 entries at scroll 2 that is 2 x 64 / 4 = 32. Scroll 7 of 8 entries is held
    // at 3 and gives 64, and -1 is held at 0.
    const struct { int32_t count, scroll; int thumb; } thumbs[] = {
        {5, 0, 0}, {3, 2, 0}, {8, 0, 0}, {8, 3, 64}, {9, 2, 32}, {8, 7, 64}, {8, -1, 0},
    };
    for (const auto& t : thumbs)
        EXPECT_EQ(updateScrollThumbs(t.count, t.scroll, 80, 16), t.thumb) << t.count << "/" << t.scroll;

    tStealPanelLayout layout;
    layout.x = 10, layout.y = 10, layout.text = white;
    const tRect fits = drawStealRows(lib, &fonts, layout, {1, 2, 3, 4, 5}, 5, 0);
    EXPECT_EQ(fits.right, 10 + layout.rowWidth);
    EXPECT_EQ(px(10 + layout.rowWidth + 4, 20), kBackground);
    clear();
    // Only the five visible entries are passed, with the full count and the scroll beside them.
    // The count of 8 is what makes the bar appear and widens the returned rectangle.
    const tRect scrolls = drawStealRows(lib, &fonts, layout, {4, 5, 6, 7, 8}, 8, 3);
    EXPECT_EQ(scrolls.right, 10 + layout.rowWidth + layout.barWidth);
    const int barX = 10 + layout.rowWidth + 4;
    EXPECT_NE(px(barX, 10 + 64 + 8), px(barX, 10 + 8));  // the thumb sits at the bottom
}

TEST_F(MarketSpyDraw, ScreenshotShowsTheMarketPageAndTheLockPreview) {
    const std::string emptyPath = dir.file("empty.bmp"), shotPath = dir.file("market_lock.bmp");
    const tRect screen{0, 0, 640, 480};
    // The empty frame must be saved before anything is drawn, since every later check compares the
    // screenshot with it.
    ASSERT_EQ(lib.saveBmp(emptyPath, screen), 1);
    const tRect page = drawMarketPage(lib, &fonts, market_, style, 380, 20);
    tMarketTooltip tip;
    std::snprintf(tip.lines[0], kMarketTooltipLineSize, "Sale $80");
    tip.lineCount = 1, tip.shown = 1;
    drawMarketTooltip(lib, &fonts, tip, style, 420, 300, screen);
    const std::vector<tAreaPreview> preview = {{0, 0, 1, 6, false}, {0, 0, 3, 7, true}, {0, 0, 5, 8, false}};
    const std::vector<tRect> lock = drawAreaPreview(lib, preview, 0, 0);
    ASSERT_EQ(lib.saveBmp(shotPath, screen), 1);

    auto read = [](const std::string& path) {
        std::vector<uint8_t> bytes;
        // A file that can't be opened gives an empty vector, which the size check below turns into
        // a failure.
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            uint8_t buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
            std::fclose(f);
        }
        return bytes;
    };
    const std::vector<uint8_t> empty = read(emptyPath), shot = read(shotPath);
    // The sizes are asserted, not just expected, because the code after them indexes both buffers
    // without further checks.
    ASSERT_EQ(int64_t(shot.size()), bmpFileSize(640, 480));
    ASSERT_EQ(shot.size(), empty.size());
    EXPECT_EQ(shot[0], 'B');
    EXPECT_EQ(shot[1], 'M');
    // Pixels that differ from the empty frame, within a screen rectangle (bottom-up rows).
    auto differing = [&](const tRect& r) {
        int n = 0;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, 480); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, 640); ++x) {
                // Screen row y is stored as row 479 - y, three bytes a pixel. The bottom row, 479,
                // therefore follows the header directly and row 0 comes last.
                const size_t at = size_t(kBmpHeaderSize + bmpRowBytes(640) * (479 - y) + x * 3);
                n += shot[at] != empty[at] || shot[at + 1] != empty[at + 1] || shot[at + 2] != empty[at + 2];
            }
        return n;
    };
    EXPECT_GT(differing(page), page.width() * page.height() / 2);
    for (const tRect& r : lock) EXPECT_GT(differing(r), r.width() * r.height() / 3);
    EXPECT_EQ(differing({0, 300, 300, 480}), 0);  // nothing drawn where neither stands
}

}  // namespace

TEST(PanelTooltipClip, TheModesRectangleIsCutToTheScreen) {
    const struct {
        int32_t x, y, w, h;
        tTooltipClip clip;
    } cases[] = {
        {8, 0, 624, 480, {8, 0, 624, 480}},     // 640x480's viewport fits
        {-10, -5, 100, 50, {0, 0, 90, 45}},
        {600, 470, 100, 50, {600, 470, 40, 10}},
        {700, 0, 10, 10, {640, 0, 0, 10}},      // off the screen: no width
        {20, 20, -5, 10, {20, 20, 0, 10}},
    };
    // The market and the espionage side each keep their own clip, and both must cut it alike. For
    // x -10 and width 100 the right edge stays at 90, so the result is x 0 and width 90. A
    // negative width becomes 0 while x is kept.
    for (const auto& c : cases) {
        cMarket m;
        m.setTooltipClip(c.x, c.y, c.w, c.h, 640, 480);
        cIntelligence spies;
        spies.setTooltipClip(c.x, c.y, c.w, c.h, 640, 480);
        for (const tTooltipClip& got : {m.tooltipClip(), spies.tooltipClip()}) {
            EXPECT_EQ(got.x, c.clip.x) << c.x;
            EXPECT_EQ(got.y, c.clip.y) << c.x;
            EXPECT_EQ(got.width, c.clip.width) << c.x;
            EXPECT_EQ(got.height, c.clip.height) << c.x;
        }
    }
}

// The sale tooltip follows the cursor inside the market's clip while the sell
// mode waits, and goes when the mode ends.
TEST_F(MarketSpyDraw, TheSaleTooltipStaysInItsClipAndGoesWithTheSellMode) {
    tInterf view{};
    view.orderMode = kSellOrderMode;
    tInterf* savedView = interf;
    cMarket* savedMarket = market;
    cGraphicsLib* savedLib = graphicsLib;
    // The tooltip code reads these globals, so they point at the test's own objects until the end.
    // Use only EXPECT in between: a failed ASSERT would return early and leave interf pointing at
    // a dead local.
    interf = &view, market = &market_, graphicsLib = &lib;
    market_.setTooltipClip(100, 50, 200, 150, lib.width(), lib.height());
    // One cursor well inside the clip and one close to each of two opposite corners, where the box
    // has to be shifted to stay within x 100 to 300 and y 50 to 200.
    for (const auto& cursor : {std::pair{150, 120}, std::pair{290, 190}, std::pair{101, 51}}) {
        mouseState.input.x = cursor.first, mouseState.input.y = cursor.second;
        drawPanelTooltips();
        const tRect& box = shownMarketTooltip();
        EXPECT_GT(box.width(), 0) << cursor.first;
        EXPECT_GE(box.left, 100) << cursor.first;
        EXPECT_GE(box.top, 50) << cursor.first;
        EXPECT_LE(box.right, 300) << cursor.first;
        EXPECT_LE(box.bottom, 200) << cursor.first;
    }
    view.orderMode = 0xFFFF;
    // The shown box changes only when the tooltips are drawn, so ending the mode needs another
    // pass before it reads as empty.
    drawPanelTooltips();
    EXPECT_EQ(shownMarketTooltip().width(), 0) << "the mode ended";
    EXPECT_EQ(shownSpyTooltip().width(), 0);
    interf = savedView, market = savedMarket, graphicsLib = savedLib;
    mouseState = tMouseState{};
}

// The lab panel's steps: buttons and the progress line go to their painters,
// texts are placed by their alignment.
TEST_F(MarketSpyDraw, LabPanelStepsReachTheirPaintersAndTextsTheirAlignment) {
    // Static so that the painters can reach it without a capture. It outlives the test, so it is
    // cleared before use in case the test is repeated in one run.
    static std::vector<int> painted;
    painted.clear();
    tLabPanelPainters painters;
    painters.button = [](int hotspot) { painted.push_back(hotspot); };
    // Progress steps are stored negated, so one list shows both which painter was called and in
    // what order: 432 for the button, then -9.
    painters.progress = [](uint16_t lab) { painted.push_back(-int(lab)); };
    std::vector<tLabDrawStep> steps(4);
    steps[0].kind = LABDRAW_BUTTON, steps[0].id = 432;
    steps[1].kind = LABDRAW_PROGRESS, steps[1].id = 9;
    steps[2].text = "Armour", steps[2].x = 200, steps[2].y = 40, steps[2].align = LABALIGN_RIGHT;
    steps[3].text = "Armour", steps[3].x = 200, steps[3].y = 80, steps[3].align = LABALIGN_LEFT;
    const uint16_t* colours[2] = {white, white};
    drawLabPanel(lib, &fonts, 0, colours, steps, painters);
    EXPECT_EQ(painted, (std::vector<int>{432, -9}));
    EXPECT_GT(changedIn({100, 40, 200, 60}), 0) << "right-aligned: ends at x";
    // Starts one pixel past x 200, and the left-aligned check below stops one pixel short of it,
    // so a glyph edge touching x itself fails neither.
    EXPECT_EQ(changedIn({201, 40, 300, 60}), 0);
    EXPECT_GT(changedIn({200, 80, 300, 100}), 0) << "left-aligned: starts at x";
    EXPECT_EQ(changedIn({100, 80, 199, 100}), 0);
}
