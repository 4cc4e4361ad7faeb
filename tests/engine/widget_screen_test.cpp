// A headless run draws a small widget screen from the demo installation:
// fonts, buttons, edit fields with typed text, a tooltip and the cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "demo_copy.h"
#include "demo_interface.h"
#include "engine/anim_sequencer.h"
#include "engine/tooltip_lib.h"
#include "platform/files.h"
#include "widget_fixture.h"

namespace {

// Builds a small widget screen from the demo data file and checks the drawn pixels, then checks
// that the battle fonts and cursor sets refer to sprites the bank really has. SetUp loads sprites
// first, then the fonts, hotspots, cursor animation and tooltips that sit on top of them. frameAt
// moves the clock and the widget state on by one frame, and drawScreen paints whatever state the
// last frame left. A test therefore feeds input, runs frames and draws last.
class WidgetScreen : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir.file("demo"), error)) << error;
        data = dir.file("demo/Veskarn.dat");
        // The menu's art follows the battle sprites, as the menu loads them.
        ASSERT_EQ(lib.loadSpriteBank(data, "[GRAPH_SPR]"), 1);
        ASSERT_EQ(lib.addSpriteBank("[GRAPH_MENU]"), 1);
        ASSERT_EQ(fonts.load(data, "[FONT_MENU]", &lib), 1);
        ASSERT_EQ(hot.load(data, "[HOT_WIDGETS]"), 1);
        ASSERT_EQ(cursor.load(data, "[MOUSE_ANIM_MENU]", &input, &timer), 1);
        tips.init(&lib, &fonts, &hot, &timer);
        tips.setDelays(60, 120);
        fonts.makeColourPalette(235, 235, 245, white, 0);
        fonts.makeColourPalette(255, 200, 60, gold, 0);
        fonts.makeColourPalette(40, 40, 60, dark, 0);
        fonts.makeColourPalette(170, 30, 30, red, 0);
    }
    // The clock is set before the widget frame so that hotspots, tooltip and cursor see the same
    // tick. The tooltip is updated after it because hot.current() is the result of that frame's
    // hit test; the other way round it would lag one frame behind the pointer.
    void frameAt(int tick) {
        timer.setTicks(tick);
        tHotspotEvent e = widgetFrame();
        (void)e;
        tips.update(hot.current());
        cursor.step();
    }
    void drawScreen() {
        for (int y = 0; y < 480; ++y) {
            tRect row{0, y, 640, y + 1};
            // The background is a ramp in 5-6-5 colour: red runs 0 to 11, green 0 to 23 and blue 8
            // to 19, so no field spills into its neighbour. Row 479 gives 11, 23 and 19. The ramp
            // has 24 different colours, one per 20 rows.
            lib.fill(uint16_t(((y / 40) << 11) | ((y / 20) << 5) | (8 + y / 40)), &row);
        }
        fonts.drawText(1, 40, 16, "Veskarn \x03settings\x03", white, gold);
        // The array is sized by the hotspot count, so entries beyond the six strings are null
        // pointers. The loop below has to stop before the edit fields for that reason.
        const char* labels[DEMO_HOT_COUNT] = {"Start", "Options", "Quit", "Easy", "Hard", "Music"};
        for (int n = 0; n < DEMO_HOT_NAME; ++n) {
            const tHotspot& h = hot.hotspot(n);
            lib.drawCell(h.cell[h.state], h.x, h.y);
            const int w = fonts.textWidth(0, labels[n]);
            fonts.drawText(0, h.x + (h.w - w) / 2, h.y + 4, labels[n], h.state == HOT_DOWN ? gold : white, gold);
        }
        for (int n : {int(DEMO_HOT_NAME), int(DEMO_HOT_PASSWORD)}) {
            const tHotspot& h = hot.hotspot(n);
            tRect r{h.x, h.y, h.x + h.w, h.y + h.h};
            lib.fill(0x18E3, &r);
            lib.drawFrame(h.x, h.y, h.w, h.h, hot.focus() == n ? 0xFFE0 : 0x8410);
            hot.drawEditField(n, h.x + 4, h.y + 4, n == DEMO_HOT_PASSWORD, white);
            fonts.drawText(0, h.x, h.y - 18, n == DEMO_HOT_NAME ? "Name" : "Password", white, white);
        }
        tips.draw(0xFFF6, 0x0000, dark, red);
        const int sprite = input.cursorSprite();
        ASSERT_GE(sprite, 0);
        // The hot point is subtracted so that the image's pointing pixel, not its corner, lands on
        // the cursor position. Near an edge this can put part of the image off the screen, hence
        // the clipped draw.
        lib.drawSpriteClipped(sprite, input.cursorX() - input.hotX(), input.cursorY() - input.hotY(),
                              lib.sprite(sprite).palette);
    }
    std::string data;
    cAnimSequencer cursor;
    cTooltipLib tips;
    uint16_t white[256] = {}, gold[256] = {}, dark[256] = {}, red[256] = {};
};

TEST_F(WidgetScreen, DrawsTheDemoWidgetsLegiblyAndSavesAScreenshot) {
    hot.setCaretBlink(30);
    const tHotspot& password = hot.hotspot(DEMO_HOT_PASSWORD);
    moveTo(password.x + 10, password.y + 10);
    // The press is handled in frame 0, which gives the field the focus. The text goes in
    // afterwards, because frame 1 pumps its messages before its own hit test and update.
    plat::injectMouseButton(1, true);
    frameAt(0);
    plat::injectMouseButton(1, false);
    plat::injectText("secret");
    frameAt(1);
    const tHotspot& name = hot.hotspot(DEMO_HOT_NAME);
    moveTo(name.x + 10, name.y + 10);
    plat::injectMouseButton(1, true);
    frameAt(2);
    plat::injectMouseButton(1, false);
    // End moves the caret behind the name already in the field, so the typed " One" is appended to
    // it.
    plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_END));
    plat::injectText(" One");
    frameAt(3);
    EXPECT_STREQ(hot.editText(), "Player One");
    EXPECT_STREQ(password.editBuffer, "secret") << "clicking another field commits the first";
    const tHotspot& options = hot.hotspot(DEMO_HOT_OPTIONS);
    moveTo(options.x + 30, options.y + 12);
    // Nine frames with the pointer at rest, from tick 10 to 90, outlast the delay of 60 set in
    // SetUp.
    for (int t = 10; t <= 90; t += 10) frameAt(t);
    EXPECT_TRUE(tips.shown());
    EXPECT_EQ(tips.lineCount(), 2);
    frameAt(35 * 3);  // the caret's visible phase
    drawScreen();

    const std::string shot = dir.file("widgets.bmp");
    ASSERT_EQ(lib.saveBmp(shot, tRect{0, 0, 640, 480}), 1);
    // The extra copy is written only when the variable is set, and its result is not checked, so a
    // bad folder does not fail the test.
    if (const char* out = std::getenv("VESKARN_SCREENSHOT_DIR")) lib.saveBmp(std::string(out) + "/widgets.bmp", tRect{0, 0, 640, 480});
    std::set<uint16_t> colours;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) colours.insert(px(x, y));
    // The background accounts for at most 24 colours, so more than 16 have to come from what is
    // drawn over it.
    EXPECT_GT(colours.size(), 40u) << "text, buttons, fields, tooltip and cursor all show";
    const auto& box = tips.box();
    EXPECT_EQ(px(box.left + 1, box.top + 1), 0xFFF6) << "the tooltip box is drawn";
}

TEST_F(WidgetScreen, EveryBattleSideAndResolutionHasAFontAndCursorsInItsBank) {
    ASSERT_EQ(lib.loadSpriteBank(data, "[GRAPH_SPR]"), 1);
    for (const char* side : {"HUM", "ROB"}) {
        for (int width : {640, 800, 1024}) {
            // The closing bracket is part of the suffix: "HUM_640]" completes both
            // "[FONT_HUM_640]" and "[MOUSE_ANIM_HUM_640]".
            const std::string suffix = std::string(side) + "_" + std::to_string(width) + "]";
            cFontLib battleFonts;
            ASSERT_EQ(battleFonts.load(data, ("[FONT_" + suffix).c_str(), &lib), 1) << suffix;
            const tFontRecord& f = battleFonts.record(0);
            // lastChar is an index, not a count: with 95 the font has 96 glyphs, and the last one
            // is sprite firstGlyph + 95.
            EXPECT_LE(f.firstGlyph + f.lastChar, lib.spriteCount() - 1) << "every glyph is a sprite of the bank";
            EXPECT_GE(f.lineHeight, 12);
            cAnimSequencer anims;
            ASSERT_EQ(anims.load(data, ("[MOUSE_ANIM_" + suffix).c_str(), &input, &timer), 1) << suffix;
            EXPECT_EQ(anims.animCount(), 16) << "eight scroll arrows and eight pointer meanings";
            anims.select(1);
            EXPECT_LT(input.cursorSprite(), lib.spriteCount());
        }
    }
}

}  // namespace
