// Golden pixels of the run-length sprite operations: stream rules, mirroring,
// translucency, shadows, distortion and clipping at every edge.
#include <gtest/gtest.h>

#include <functional>

#include "graphics_fixture.h"

namespace {

// The colour every test expects where a sprite leaves the surface untouched.
constexpr uint16_t kBackground = 0x5A6B;

// Each test opens the display, loads its sprites through this fixture and then compares single
// pixels. Sprites are passed as adder functions because the writer and the palette group they need
// exist only inside loadSprites.
class RleSpriteTest : public GraphicsFixture {
protected:
    // Loads one bank holding the given sprites, all drawn through `palette`.
    void loadSprites(const std::vector<std::function<int(SpriteBankWriter&, int)>>& adders,
                     const std::vector<uint16_t>& palette = identityPalette()) {
        SpriteBankWriter w;
        const int group = w.addPalettes(palette);
        // The order of the adders decides the sprite numbers: the first one becomes sprite 0.
        for (const auto& add : adders) add(w, group);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(lib.loadSpriteBank(writeData({{"[B]", w.build()}}), "[B]"), 1);
        // Painting after the load means that each test starts from a plain background, so the
        // display has to be open before loadSprites is called.
        lib.fill(kBackground);
    }
    static std::function<int(SpriteBankWriter&, int)> raw(std::vector<RawRun> runs, int w, int h) {
        // The lambda captures by value, so it keeps its own copy of the runs after this function
        // has returned.
        return [=](SpriteBankWriter& b, int g) { return b.addRawSprite(rawStream(runs), w, h, g); };
    }
    static std::function<int(SpriteBankWriter&, int)> image(const IndexedImage& img) {
        // Capturing by value copies the image itself although the parameter is a reference, so a
        // temporary such as patterned() may be passed.
        return [=](SpriteBankWriter& b, int g) { return b.addSprite(img, g); };
    }
};

// A 20x12 sprite with holes and every index different, for clipping.
IndexedImage patterned() {
    IndexedImage img{20, 12, std::vector<int>(240)};
    for (int y = 0; y < 12; ++y) {
        // Holes, marked -1, fall on every seventh diagonal. The largest y * 20 + x is 239, so the
        // remainder by 250 changes nothing, and the indices run up to 240 without using 0.
        for (int x = 0; x < 20; ++x) img.pixels[size_t(y * 20 + x)] = (x + y) % 7 == 0 ? -1 : (y * 20 + x) % 250 + 1;
    }
    return img;
}

std::vector<uint16_t> spreadPalette() {
    std::vector<uint16_t> p(256);
    // The factor 0x0841 is odd, so the 256 products stay different when cut to 16 bits, and a
    // pixel taken from the wrong place shows up as a wrong colour. None of the values equals
    // kBackground or 0xF81F.
    for (int i = 0; i < 256; ++i) p[size_t(i)] = uint16_t(i * 0x0841 + 0x100);
    return p;
}

TEST_F(RleSpriteTest, StreamRulesPlaceRunsRelativeToThePreviousRunsEnd) {
    openDisplay();
    // Each run gives the rows to move down, the columns to skip from the previous run's end, and
    // its pixels. In the last sprite five pixels end before column 5, and skipping 3 puts the next
    // run at column 8.
    loadSprites({raw({}, 4, 4), raw({{0, 0, {}}, {1, 2, {7}}}, 4, 4),
                 raw({{0, 0, {1, 2, 3, 4, 5}}, {1, 3, {6}}}, 10, 2)});
    lib.drawSprite(0, 10, 10, lib.sprite(0).palette);
    lib.drawSprite(1, 20, 10, lib.sprite(1).palette);
    lib.drawSprite(2, 30, 10, lib.sprite(2).palette);
    EXPECT_EQ(px(10, 10), kBackground) << "a stream that begins with -1 draws nothing";
    EXPECT_EQ(px(22, 11), 7) << "a run of 0 only moves";
    EXPECT_EQ(px(20, 10), kBackground);
    EXPECT_EQ(px(34, 10), 5);
    EXPECT_EQ(px(38, 11), 6) << "after column 4, six bytes and one row start at column 8 of row 1";
    EXPECT_EQ(px(37, 11), kBackground);
}

TEST_F(RleSpriteTest, MirroringLaysRunsFromTheRightEdge) {
    openDisplay();
    loadSprites({raw({{0, 0, {1, 2, 3}}, {1, 1, {4}}}, 10, 2)});
    lib.drawSpriteMirrored(0, 100, 50, lib.sprite(0).palette);
    // Source column c lands at x + width - 1 - c. Column 0 goes to 100 + 9 = 109, and the second
    // run, at column 3 + 1 = 4, goes to 105.
    EXPECT_EQ(px(109, 50), 1);
    EXPECT_EQ(px(108, 50), 2);
    EXPECT_EQ(px(107, 50), 3);
    EXPECT_EQ(px(105, 51), 4);
    EXPECT_EQ(px(100, 50), kBackground);
}

TEST_F(RleSpriteTest, TranslucencyKeepsLevelEighthsOfTheDestination) {
    openDisplay();
    // Index 0 is an ordinary pixel inside a run; holes come from the gaps between runs.
    loadSprites({raw({{0, 0, {0}}}, 1, 1)});
    const std::vector<uint16_t> zero(256, 0);
    const struct {
        int level;
        const uint16_t* palette;
        // A null palette adds no colour, so it gives the same result as a palette of zeros. Level
        // 0 then leaves black, and level 8 leaves the destination as it was.
        uint16_t expected;
    } cases[] = {{4, zero.data(), 0x7BEF}, {7, zero.data(), 0xE71C}, {4, nullptr, 0x7BEF},
                 {1, lib.sprite(0).palette, 0x18E3}, {0, nullptr, 0x0000}, {8, nullptr, 0xFFFF}};
    for (const auto& c : cases) {
        lib.fill(0xFFFF);
        lib.drawSpriteTranslucent(0, 5, 5, c.palette, c.level);
        EXPECT_EQ(px(5, 5), c.expected) << "level " << c.level;
        lib.fill(0xFFFF);
        lib.drawSpriteMirroredTranslucentClipped(0, 5, 5, c.palette, c.level);
        EXPECT_EQ(px(5, 5), c.expected) << "mirrored clipped, level " << c.level;
    }
}

// Every level, in all four translucent forms: the destination keeps level
// eighths and the palette colour is added unchanged.
TEST_F(RleSpriteTest, EveryTranslucencyLevelKeepsItsShareOfTheDestination) {
    openDisplay();
    loadSprites({raw({{0, 0, {0}}}, 1, 1)});
    // White has channels 31, 63, 31. An eighth rounds down to 3, 7, 3 and a quarter to 7, 15, 7,
    // so level 3 is 10, 22, 10, or 0x52CA. Level 7 matches the whole less an eighth: 28, 56, 28.
    // Entry 0 only makes the level usable as the index.
    const uint16_t kept[8] = {0, 0x18E3, 0x39E7, 0x52CA, 0x7BEF, 0x94D2, 0xC618, 0xE71C};  // of 0xFFFF
    // One step in each channel. Even the brightest kept value, 28, 56, 28, has room for it, so no
    // channel carries into its neighbour and a plain integer sum gives the expected pixel.
    const std::vector<uint16_t> added(256, 0x0821);
    using Draw = void (cGraphicsLib::*)(int, int, int, const uint16_t*, int);
    // All four forms share one signature, so a table of member pointers can put them through the
    // same checks.
    const Draw forms[] = {&cGraphicsLib::drawSpriteTranslucent, &cGraphicsLib::drawSpriteTranslucentClipped,
                          &cGraphicsLib::drawSpriteMirroredTranslucent,
                          &cGraphicsLib::drawSpriteMirroredTranslucentClipped};
    for (int form = 0; form < 4; ++form) {
        for (int level = 1; level <= 7; ++level) {
            lib.fill(0xFFFF);
            (lib.*forms[form])(0, 5, 5, nullptr, level);
            EXPECT_EQ(px(5, 5), kept[level]) << "form " << form << ", level " << level;
            lib.fill(0xFFFF);
            (lib.*forms[form])(0, 5, 5, added.data(), level);
            EXPECT_EQ(px(5, 5), uint16_t(kept[level] + 0x0821)) << "form " << form << ", level " << level << ", coloured";
        }
    }
}

TEST_F(RleSpriteTest, ShadowsLayTheShadowColourAtLevelPlusOneEighths) {
    openDisplay();
    // The top three bits of an index are its shadow level: 0xE0 gives 7, 0x1F gives 0 with all its
    // low bits ignored, and 0x60 gives 3.
    loadSprites({raw({{0, 0, {0xE0, 0x1F, 0x60}}}, 3, 1)});
    lib.setShadowColour(0x0000);
    lib.fill(0xFFFF);
    lib.drawShadow(0, 0, 0);
    EXPECT_EQ(px(0, 0), 0x0000) << "level 7 writes the shadow colour unchanged";
    // Black adds nothing, so what remains is the destination's share: white less an eighth, which
    // is 0xE71C.
    EXPECT_EQ(px(1, 0), 0xFFFF - 0x18E3) << "level 0 lays it at 1/8";
    EXPECT_EQ(px(2, 0), 0x7BEF) << "level 3 at one half";
    lib.setShadowColour(0xF800);
    EXPECT_EQ(lib.shadowTerms()[7], 0xF800);
    // Level 3 weighs the colour by 4/8: red 31 is halved to 15, and 15 in the top five bits is
    // 0x7800.
    EXPECT_EQ(lib.shadowTerms()[3], 0x7800);
}

TEST_F(RleSpriteTest, DistortionCopiesDisplacedScreenPixels) {
    openDisplay();
    loadSprites({raw({{0, 0, {0, 25, 3}}}, 3, 1)});
    for (int y = 0; y < 480; ++y) {
        // Each value names its row and its column modulo 64, so a copied pixel tells where it came
        // from. The largest, 479 * 64 + 63 = 30719, fits in 16 bits.
        for (int x = 0; x < 640; ++x) screenRow(y)[x] = uint16_t(y * 64 + x % 64);
    }
    lib.drawSpriteDistorted(0, 10, 20);
    EXPECT_EQ(px(10, 20), 20 * 64 + 10) << "index 0 copies the pixel under itself";
    EXPECT_EQ(px(11, 20), 17 * 64 + 11) << "index 25 the pixel three rows above";
    EXPECT_EQ(px(12, 20), 20 * 64 + 13) << "index 3 the pixel to the right";
    lib.drawSpriteDistorted(0, 0, 0);
    // Three rows above row 0 is off the surface, so the read stops at row 0 and finds this pixel's
    // own value, 0 * 64 + 1.
    EXPECT_EQ(px(1, 0), 1) << "displacements stop at the screen's edge";
}

// Every operation drawn across each edge equals its unclipped draw cropped.
TEST_F(RleSpriteTest, ClippingAtEachEdgeOfTheScreenOrTheClipEqualsTheUnclippedDrawCropped) {
    openDisplay();
    loadSprites({image(patterned())}, spreadPalette());
    const uint16_t* pal = lib.sprite(0).palette;
    lib.setShadowColour(0x001F);
    const std::vector<std::pair<const char*, std::function<void(int, int, bool)>>> ops = {
        {"plain", [&](int x, int y, bool c) { c ? lib.drawSpriteClipped(0, x, y, pal) : (void)lib.drawSprite(0, x, y, pal); }},
        {"mirrored", [&](int x, int y, bool c) {
             // The unclipped call returns an int and the clipped one nothing, so the cast gives
             // both branches of the conditional the same type.
             c ? lib.drawSpriteMirroredClipped(0, x, y, pal) : (void)lib.drawSpriteMirrored(0, x, y, pal);
         }},
        {"translucent", [&](int x, int y, bool c) {
             c ? lib.drawSpriteTranslucentClipped(0, x, y, pal, 3) : lib.drawSpriteTranslucent(0, x, y, pal, 3);
         }},
        {"shadow", [&](int x, int y, bool c) { c ? lib.drawShadowClipped(0, x, y) : lib.drawShadow(0, x, y); }},
    };
    // Across each edge of the screen, then of a clip rectangle (the view
    // inside the screen) that the clipped draws keep to while it is set.
    struct tBounds {
        bool clip;
        tRect r;
        int positions[6][2];
    };
    // Each list crosses the left, right, top and bottom edges, then the top left and bottom right
    // corners. At x = -7, for example, 13 of the 20 columns stay visible, and x = 93 cuts the same
    // 7 columns at the clip's left edge, 100.
    const tBounds bounds[] = {
        {false, {0, 0, 640, 480}, {{-7, 100}, {630, 100}, {100, -5}, {100, 474}, {-3, -4}, {625, 471}}},
        {true, {100, 120, 300, 320}, {{93, 150}, {290, 150}, {150, 115}, {150, 314}, {97, 116}, {285, 313}}},
    };
    for (const auto& [name, draw] : ops) {
        lib.fill(kBackground);
        // The reference is drawn well inside the screen with no clip set. It lies on the same
        // background as the later draws, which matters because translucent and shadow pixels
        // depend on what is under them.
        draw(200, 200, false);
        uint16_t reference[12][20];
        for (int v = 0; v < 12; ++v) {
            for (int u = 0; u < 20; ++u) reference[v][u] = px(200 + u, 200 + v);
        }
        for (const tBounds& b : bounds) {
            if (b.clip) lib.setSpriteClip(b.r);
            for (const auto& pos : b.positions) {
                lib.fill(kBackground);
                draw(pos[0], pos[1], true);
                int wrong = 0;
                // The comparison reaches two pixels beyond the 20x12 sprite on each side, so
                // writes just outside its rectangle are caught as well.
                for (int y = std::max(pos[1] - 2, 0); y < std::min(pos[1] + 14, 480); ++y) {
                    for (int x = std::max(pos[0] - 2, 0); x < std::min(pos[0] + 22, 640); ++x) {
                        const int u = x - pos[0], v = y - pos[1];
                        // The right and bottom bounds are exclusive, as in the screen rectangle 0,
                        // 0, 640, 480.
                        const bool in = x >= b.r.left && x < b.r.right && y >= b.r.top && y < b.r.bottom;
                        const bool on = in && u >= 0 && u < 20 && v >= 0 && v < 12;
                        wrong += px(x, y) != (on ? reference[v][u] : kBackground);
                    }
                }
                EXPECT_EQ(wrong, 0) << name << " at " << pos[0] << "," << pos[1] << (b.clip ? " in the clip" : "");
            }
            // The clip stays set until it is cleared, and the next operation begins with draws
            // that are bounded by the screen alone.
            lib.clearSpriteClip();
        }
    }
}

TEST_F(RleSpriteTest, OnlyAClippedDrawAcrossAnEdgeLeavesKeyColouredPixelsOut) {
    openDisplay();
    std::vector<uint16_t> palette(256, 0xF81F);
    loadSprites({raw({{0, 0, {1, 1}}}, 2, 1)}, palette);
    lib.drawSpriteClipped(0, 10, 10, lib.sprite(0).palette);
    EXPECT_EQ(px(10, 10), 0xF81F) << "wholly inside takes the unclipped road";
    // At x = -1 the second pixel falls on column 0. Crossing the edge selects the clipped path,
    // which skips 0xF81F.
    lib.drawSpriteClipped(0, -1, 10, lib.sprite(0).palette);
    EXPECT_EQ(px(0, 10), kBackground);
}

TEST_F(RleSpriteTest, SpritesOffTheTargetOrUnknownDrawNothing) {
    openDisplay();
    loadSprites({image(patterned())});
    const uint16_t* pal = lib.sprite(0).palette;
    // Columns 630 to 649 do not fit in 640, and the whole sprite is refused, not just the part
    // outside.
    EXPECT_EQ(lib.drawSprite(0, 630, 0, pal), 0) << "an unclipped draw past the edge is refused";
    EXPECT_EQ(lib.drawSprite(5, 0, 0, pal), 0);
    EXPECT_EQ(lib.drawSprite(0, 0, 0, nullptr), 0);
    lib.drawSpriteClipped(0, 640, 0, pal);
    // The last of the 20 columns lands on column -1, so the sprite lies just outside, as it does
    // at x = 640 on the other side.
    lib.drawSpriteClipped(0, -20, 0, pal);
    lib.drawShadow(0, -1, 0);
    // Rows 470 to 481 pass the last row, 479, so this unclipped form draws nothing either.
    lib.drawSpriteTranslucent(0, 0, 470, pal, 2);
    int changed = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) changed += px(x, y) != kBackground;
    }
    EXPECT_EQ(changed, 0);
}

}  // namespace
