#include "engine/font_lib.h"

#include <gtest/gtest.h>

#include <string>

#include "font_section_writer.h"
#include "widget_fixture.h"

namespace {

class FontLibTest : public WidgetFixture {
protected:
    // Palettes that turn the glyphs' index 255 into a colour of their own.
    void SetUp() override {
        WidgetFixture::SetUp();
        first.assign(256, 0), second.assign(256, 0);
        first[255] = kFirst, second[255] = kSecond;
        lib.fill(0);
    }
    static constexpr uint16_t kFirst = 0xF800, kSecond = 0x07E0;
    std::vector<uint16_t> first, second;
};

// Every code of the table, and every code outside it, so that a shifted
// range end or a swapped letter fails.
TEST(FoldAccent, EveryCodeFoldsAsTheTableSays) {
    std::string expected(256, ' ');
    const struct {
        int first, last;
        char letter;
    } rows[] = {{192, 195, 'A'}, {199, 199, 'C'}, {201, 202, 'E'}, {205, 205, 'I'}, {209, 209, 'N'},
                {211, 213, 'O'}, {218, 218, 'U'}, {220, 220, 'U'}, {224, 227, 'a'}, {231, 231, 'c'},
                {233, 234, 'e'}, {237, 237, 'i'}, {241, 241, 'n'}, {243, 245, 'o'}, {250, 250, 'u'},
                {252, 252, 'u'}};
    for (const auto& r : rows)
        for (int c = r.first; c <= r.last; ++c) expected[size_t(c)] = r.letter;
    for (int c = 0; c < 256; ++c) EXPECT_EQ(char(foldAccent(uint8_t(c))), expected[size_t(c)]) << "code " << c;
}

TEST_F(FontLibTest, WidthsCountSpacingSkipControlCodesAndFoldAccents) {
    const struct {
        std::string text;
        int width;
    } cases[] = {
        {"Ab", 6 + 5 + 2},
        {"\x01" "A", 6 + 1},
        {"\x05\x1f" "A\x02", 6 + 1},     // other codes below 32: no width
        {"\xE9", 4 + 1},                  // beyond the font's range: folds to e
        {"\xDF", 3 + 1},                  // unknown accents fold to a space
        {"\x7F", 2 + 1},                  // the font's last character is its own
        {"\x80", 3 + 1},                  // the one after it folds (to a space)
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(fonts.textWidth(0, c.text.c_str()), c.width) << c.text;
    EXPECT_EQ(fonts.textWidth(7, "A"), 0) << "a font that does not exist measures nothing";
}

TEST_F(FontLibTest, ColourCodesSwitchBetweenThePalettes) {
    // A, B, toggle, C, D, toggle, E: each glyph 4..6 wide plus spacing 1.
    fonts.drawText(0, 0, 0, "AB\x03" "CD\x03" "E", first.data(), second.data());
    const int starts[] = {0, 7, 12, 17, 22};
    const uint16_t want[] = {kFirst, kFirst, kSecond, kSecond, kFirst};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(px(starts[i], 3), want[i]) << "glyph " << i;
    lib.fill(0);
    fonts.drawText(0, 0, 20, "A\x01" "BC", first.data(), second.data());
    EXPECT_EQ(px(0, 23), kFirst);
    EXPECT_EQ(px(7, 23), kSecond) << "code 1 colours only the next character";
    EXPECT_EQ(px(12, 23), kFirst);
}

TEST_F(FontLibTest, DrawTextSkipsSpacesAndUnknownCodesAndReturnsTheEnd) {
    EXPECT_EQ(fonts.drawText(0, 10, 0, "A \x07" "A", first.data(), first.data()), 10 + 7 + 4 + 7);
    EXPECT_EQ(px(17, 3), 0) << "spaces advance without drawing";
    EXPECT_EQ(px(21, 3), kFirst);
    EXPECT_EQ(fonts.drawText(0, 0, 0, "\x03", first.data(), first.data()), 0) << "a code at the end stops";
}

TEST_F(FontLibTest, SolidColourDrawingUsesTheGlyphsAsAlpha) {
    fonts.drawTextInColour(0, 0, 0, "A\x01" "A", 0xFFFF, 0x001F);
    EXPECT_EQ(px(0, 0), 0xFFFF) << "index 255 is the top alpha level: the colour itself";
    EXPECT_EQ(px(7, 0), 0x001F);
}

TEST_F(FontLibTest, JustifiedWordsSpreadTheSlackOverTheGaps) {
    // Words of widths 10, 20 and 10 between 0 and 99: gap 30.
    fonts.drawJustified(1, 0, 99, 0, "a b a", first.data(), first.data());
    for (int x : {0, 40, 90}) EXPECT_EQ(px(x, 0), kFirst) << x;
    EXPECT_EQ(px(39, 0), 0);
    lib.fill(0);
    fonts.drawJustified(1, 30, 99, 0, "  b  ", first.data(), first.data());
    EXPECT_EQ(px(30, 0), kFirst) << "a single word starts at x0";
    // Four words of 10 between 0 and 100: gap 61 / 3; the thirds carried
    // from gap to gap add a pixel before the last word (0, 30, 60, 91).
    lib.fill(0);
    fonts.drawJustified(1, 0, 100, 0, "a a a a", first.data(), first.data());
    for (int x : {0, 30, 60, 91}) EXPECT_EQ(px(x, 0), kFirst) << x;
    EXPECT_EQ(px(90, 0), 0) << "the carried fraction moved the last word on";
    // A text far longer than the working buffer is cut, never overrun.
    const std::string longText(5000, 'a');
    fonts.drawJustified(0, 0, 639, 40, (longText + " b").c_str(), first.data(), first.data());
}

TEST_F(FontLibTest, ColourRampsRunFromBlackToTheColour) {
    uint16_t palette[256] = {0x1234};
    fonts.makeColourPalette(255, 255, 255, palette, 0);
    EXPECT_EQ(palette[0], 0x1234) << "entry 0 is left alone";
    EXPECT_EQ(palette[255], 0xFFFF);
    fonts.makeColourPalette(255, 255, 255, palette, 4);
    EXPECT_EQ(palette[255], 0x7BEF);
}

TEST(FontSection, RoundTripsAndRefusesDamage) {
    FontSpec spec;
    spec.firstGlyph = 12, spec.lineHeight = 14, spec.lastChar = 95, spec.spacing = 2, spec.charWidth[33] = 9;
    std::vector<uint8_t> bytes = buildFontSection({spec});
    ASSERT_EQ(bytes.size(), 4u + kFontRecordSize);
    std::vector<tFontRecord> out;
    std::string why;
    ASSERT_TRUE(parseFontSection(bytes.data(), bytes.size(), out, why)) << why;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].firstGlyph, 12);
    EXPECT_EQ(out[0].lineHeight, 14);
    EXPECT_EQ(out[0].spacing, 2);
    EXPECT_EQ(out[0].charWidth[33], 9);

    // The last character a font may have is 255.
    FontSpec whole = spec;
    whole.lastChar = 223;
    const std::vector<uint8_t> toTheEnd = buildFontSection({whole});
    EXPECT_TRUE(parseFontSection(toTheEnd.data(), toTheEnd.size(), out, why)) << why;

    std::vector<uint8_t> shortSection(bytes.begin(), bytes.end() - 1);
    std::vector<uint8_t> tooFar = bytes;
    tooFar[4 + 6] = 224;  // characters past 255
    std::vector<uint8_t> negativeCount = bytes;
    negativeCount[3] = 0x80;
    for (const auto* bad : {&shortSection, &tooFar, &negativeCount}) {
        out.clear();
        EXPECT_FALSE(parseFontSection(bad->data(), bad->size(), out, why));
        EXPECT_TRUE(out.empty()) << "a refused section leaves the output untouched";
    }
}

TEST(FontRasteriser, DejaVuGlyphsAreLegibleAtMenuSize) {
    RasterFont font;
    std::string error;
    ASSERT_TRUE(rasteriseFont(kDemoFontPath, 14, font, error)) << error;
    ASSERT_EQ(font.glyphs.size(), 224u);
    EXPECT_GE(font.spec.lineHeight, 14);
    EXPECT_GT(font.spec.charWidth['W' - 32], font.spec.charWidth['i' - 32]);
    int inked = 0;
    for (int p : font.glyphs['A' - 32].pixels) inked += p >= 0;
    EXPECT_GT(inked, 15) << "the A has ink";
    EXPECT_FALSE(rasteriseFont("/nonexistent.ttf", 14, font, error));
    EXPECT_NE(error.find("/nonexistent.ttf"), std::string::npos);
}

}  // namespace
