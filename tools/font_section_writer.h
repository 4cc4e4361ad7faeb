// Font sections and their glyphs: the section writer, and a rasteriser that
// turns a TrueType font (FreeType, in the data kit only) into glyph sprites.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sprite_bank_writer.h"

struct FontSpec {
    int32_t firstGlyph = 0;
    uint8_t lineHeight = 0;
    uint8_t lastChar = 223;  // last character code minus 32
    uint8_t spacing = 1;
    uint8_t charWidth[224] = {};
};
// int32 count, then 244-byte records.
std::vector<uint8_t> buildFontSection(const std::vector<FontSpec>& fonts);

// Glyphs of characters 32..(lastChar + 32). Pixel bytes are coverage: the top
// three bits an alpha level (solid-colour drawing) and the byte itself an
// index into a ramp palette (palette drawing). Character 127 is the edit
// cursor, a bar of the line's height.
struct RasterFont {
    std::vector<IndexedImage> glyphs;
    FontSpec spec;  // widths, line height and spacing; firstGlyph left 0
};
// False with `error` when the font file cannot be read.
bool rasteriseFont(const std::string& ttfPath, int pixelHeight, RasterFont& out, std::string& error);
// Adds the glyphs to the bank through one palette group; returns the bank's
// sprite number of character 32.
int addFontGlyphs(SpriteBankWriter& bank, const RasterFont& font, int paletteGroup);
// A white ramp: entry k is k/255 of full white (index 0 black).
std::vector<uint16_t> fontRampPalette(int r, int g, int b);
// The free font the demo uses.
extern const char* const kDemoFontPath;
extern const char* const kDemoBoldFontPath;
