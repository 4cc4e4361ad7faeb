// Font sections and FreeType-rasterised glyph sprites for the data kit.
#include "font_section_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "base/byte_codec.h"

// Turns a TrueType font into indexed glyph images and packs font records into section bytes.
// rasteriseFont fills a RasterFont with one image per character and the matching widths, and
// addFontGlyphs stores those images in a sprite bank. The sprite number it returns has to reach
// the spec's firstGlyph before buildFontSection runs, because that writes the field as it stands.
const char* const kDemoFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDemoBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::vector<uint8_t> buildFontSection(const std::vector<FontSpec>& fonts) {
    ByteBuffer out;
    out.i32(int32_t(fonts.size()));
    for (const FontSpec& f : fonts) {
        out.i32(f.firstGlyph);
        out.u8(0);
        out.u8(f.lineHeight);
        out.u8(f.lastChar);
        out.u8(f.spacing);
        out.zeros(12);
        out.bytes(f.charWidth, sizeof f.charWidth);
    }
    return out.data();
}

namespace {

// Coverage 0..255 to a pixel byte: alpha level in the top three bits, and
// the byte's value rising with the coverage for palette ramps.
int coverageByte(int coverage) {
    // Faint coverage becomes -1, the value that empty cells are filled with. The cut also keeps
    // level 0 out of use: 40 gives level 1 and byte 63, 128 gives 159, 255 gives 255.
    if (coverage < 40) return -1;
    const int level = std::min(7, coverage * 8 / 256);
    return (level << 5) | 31;
}

IndexedImage cursorGlyph(int height) {
    IndexedImage img{2, height, std::vector<int>(size_t(2 * height), -1)};
    // Only the left column is set, and the top and bottom rows stay empty.
    for (int y = 1; y < height - 1; ++y) img.pixels[size_t(y * 2)] = 255;
    return img;
}

// One glyph in a cell of the line's height, its baseline at `ascent`.
IndexedImage glyphImage(FT_Face face, int ascent, int lineHeight, int& advance) {
    const FT_GlyphSlot g = face->glyph;
    // FreeType advances are in 1/64 pixel, so adding 32 rounds to the nearest pixel: 500 becomes
    // 8.
    advance = int((g->advance.x + 32) >> 6);
    // The cell widens for ink that reaches past the advance, and is never narrower than one pixel.
    const int w = std::max(1, std::max(advance, g->bitmap_left + int(g->bitmap.width)));
    IndexedImage img{w, lineHeight, std::vector<int>(size_t(w * lineHeight), -1)};
    for (int row = 0; row < int(g->bitmap.rows); ++row) {
        // bitmap_top counts upwards from the baseline: with ascent 15 and top 11, row 0 lands on y
        // 4.
        const int y = ascent - g->bitmap_top + row;
        if (y < 0 || y >= lineHeight) continue;
        for (int col = 0; col < int(g->bitmap.width); ++col) {
            const int x = g->bitmap_left + col;
            if (x < 0 || x >= w) continue;
            img.pixels[size_t(y * w + x)] = coverageByte(g->bitmap.buffer[row * g->bitmap.pitch + col]);
        }
    }
    return img;
}

}  // namespace

bool rasteriseFont(const std::string& ttfPath, int pixelHeight, RasterFont& out, std::string& error) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return error = "FreeType cannot start", false;
    if (FT_New_Face(library, ttfPath.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight)) != 0) {
        // Closing the library also frees a face that opened but refused the size.
        FT_Done_FreeType(library);
        error = "Cannot read the font " + ttfPath + " (install fonts-dejavu-core)";
        return false;
    }
    const int ascent = int((face->size->metrics.ascender + 63) >> 6);
    const int lineHeight = int((face->size->metrics.height + 63) >> 6);
    out = RasterFont{};
    out.spec.lineHeight = uint8_t(lineHeight);
    out.spec.lastChar = 223;
    out.spec.spacing = 1;
    for (int c = 32; c < 256; ++c) {
        int advance = 2;
        IndexedImage img;
        if (c == 127) {
            img = cursorGlyph(lineHeight);
        } else if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            img = glyphImage(face, ascent, lineHeight, advance);
        } else {
            // A blank picture keeps later glyphs at index c - 32.
            img = IndexedImage{1, lineHeight, std::vector<int>(size_t(lineHeight), -1)};
        }
        // The width leaves out the one pixel that is stored as spacing: advance 9 gives 8.
        out.spec.charWidth[c - 32] = uint8_t(std::clamp(advance - 1, 0, 255));
        out.glyphs.push_back(std::move(img));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

int addFontGlyphs(SpriteBankWriter& bank, const RasterFont& font, int paletteGroup) {
    int first = -1;
    for (const IndexedImage& glyph : font.glyphs) {
        const int n = bank.addSprite(glyph, paletteGroup);
        if (first < 0) first = n;
    }
    return first;
}

std::vector<uint16_t> fontRampPalette(int r, int g, int b) {
    std::vector<uint16_t> p(256, 0);
    for (int k = 1; k < 256; ++k) {
        const int R = r * k / 255, G = g * k / 255, B = b * k / 255;
        // Packs 5-6-5 bits: white at k = 128 gives 0x8410.
        p[size_t(k)] = uint16_t(((R & 0xF8) << 8) | ((G & 0xFC) << 3) | (B >> 3));
    }
    return p;
}
