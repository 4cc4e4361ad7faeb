// Bitmap fonts: section loading, measuring and drawing of 8-bit Latin-1 texts.
#include "engine/font_lib.h"

#include <cmath>
#include <cstring>

#include "base/byte_codec.h"
#include "base/data_section.h"
#include "engine/graphics_lib.h"

// Turns a font section into records and draws Latin-1 text with them. Loading reads the bytes,
// checks them in parseFontSection and installs them through loadRecords, together with the
// graphics library whose sprites are the glyphs. Measuring and drawing both pass characters
// through fold, so they agree on what replaces a character the font lacks. The two drawing calls
// share walkText for colour codes and pen movement, and justified lines are drawn word by word
// with drawText.
cFontLib* fontLib = nullptr;

// `out` is replaced only on success; a refusal leaves it alone and sets `why`. A count of 0 is
// accepted and gives an empty list.
bool parseFontSection(const uint8_t* data, size_t size, std::vector<tFontRecord>& out, std::string& why) {
    ByteReader in(data, size);
    const int32_t count = in.i32(0);
    if (!in.ok()) return why = "no font count", false;
    if (count < 0 || count > kFontMaxCount) return why = "font count " + std::to_string(count) + " out of range", false;
    // Checked before the list is allocated and read: 2 fonts need 4 + 2 * 244 = 492 bytes.
    if (!in.fits(4, size_t(count) * kFontRecordSize)) return why = "font records run past the section", false;
    std::vector<tFontRecord> fonts(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = 4 + size_t(i) * kFontRecordSize;
        tFontRecord& f = fonts[size_t(i)];
        f.firstGlyph = in.i32(at);
        f.lineHeight = in.u8(at + 5);
        f.lastChar = in.u8(at + 6);
        f.spacing = in.u8(at + 7);
        in.bytes(at + 20, f.charWidth, sizeof f.charWidth);
        if (f.firstGlyph < 0) return why = "font " + std::to_string(i) + " has a negative first glyph", false;
        // 223 + 32 is 255, the last character that charWidth has an entry for.
        if (f.lastChar > 223) return why = "font " + std::to_string(i) + " ends past character 255", false;
    }
    out = std::move(fonts);
    return true;
}

// Codes not listed become a space, plain letters included, so call it only for characters the font
// lacks.
uint8_t foldAccent(uint8_t c) {
    if (c >= 192 && c <= 195) return 'A';
    if (c >= 224 && c <= 227) return 'a';
    if (c >= 211 && c <= 213) return 'O';
    if (c >= 243 && c <= 245) return 'o';
    switch (c) {
        case 199: return 'C';
        case 201: case 202: return 'E';
        case 205: return 'I';
        case 209: return 'N';
        case 218: case 220: return 'U';
        case 231: return 'c';
        case 233: case 234: return 'e';
        case 237: return 'i';
        case 241: return 'n';
        case 250: case 252: return 'u';
        default: return ' ';
    }
}

int cFontLib::load(const std::string& file, const char* tag, cGraphicsLib* graphics) {
    // The old fonts go first, so a failed load leaves no fonts rather than the previous ones.
    unload();
    cDataSection section(file, tag);
    if (!section.isOpen()) return section.refuseUnopened();
    const int64_t size = section.remaining();
    // A negative size counts as empty instead of wrapping to a huge size_t.
    std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
    if (!section.readBytes(bytes.data(), bytes.size())) return section.refuse("cannot read the fonts");
    std::vector<tFontRecord> records;
    std::string why;
    if (!parseFontSection(bytes.data(), bytes.size(), records, why)) return section.refuse("%s", why.c_str());
    return loadRecords(std::move(records), graphics);
}

// Repeats none of parseFontSection's checks: records built elsewhere must keep firstGlyph at 0 or
// above and lastChar at 223 or below. Without a graphics library measuring still works, but
// drawing returns 0.
int cFontLib::loadRecords(std::vector<tFontRecord> records, cGraphicsLib* graphics) {
    unload();
    for (tFontRecord& f : records) f.palette1 = f.palette2 = f.paletteSelector = 0;
    fonts_ = std::move(records);
    graphics_ = graphics;
    bitsPerPixel_ = 16;  // our surfaces are all 16-bit
    return 1;
}

// Forgets the graphics library without deleting it; the text listener stays set.
void cFontLib::unload() {
    fonts_.clear();
    graphics_ = nullptr;
    bitsPerPixel_ = 0;
}

const tFontRecord& cFontLib::record(int font) const {
    static const tFontRecord empty;
    if (hasFont(font)) return fonts_[size_t(font)];
    return fonts_.empty() ? empty : fonts_[0];
}

// With lastChar 94 the font ends at 126, so 233 folds to 'e' and 200 to a space.
uint8_t cFontLib::fold(int font, uint8_t c) const {
    return c > record(font).lastChar + 32 ? foldAccent(c) : c;
}

// An unknown font is measured with font 0 here, while textWidth gives 0 for it.
int cFontLib::charWidth(int font, uint8_t c) const {
    c = fold(font, c);
    return c < 32 ? 0 : record(font).charWidth[c - 32];
}

int cFontLib::textWidth(int font, const char* text) const {
    return text ? textWidth(font, text, std::strlen(text)) : 0;
}

// Stops at `length` or the terminator, whichever comes first. The last character's spacing counts
// too: widths 5 and 6 with spacing 1 give 13.
int cFontLib::textWidth(int font, const char* text, size_t length) const {
    if (!hasFont(font) || !text) return 0;
    const tFontRecord& f = fonts_[size_t(font)];
    int width = 0;
    for (size_t i = 0; i < length && text[i]; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c > 31) width += charWidth(font, c) + f.spacing;
    }
    return width;
}

// Walks the text as the drawing does: colour codes pick the colour (0 first,
// 1 second) of each drawn character; other codes below 32 are skipped
// without width. draw(c, x, colour) is called for every character but spaces.
template <class Draw>
int cFontLib::walkText(int font, int x, const char* text, Draw draw) const {
    // Not range-checked here; callers test hasFont first.
    const tFontRecord& f = fonts_[size_t(font)];
    int current = 0;
    for (const char* p = text; *p; ++p) {
        uint8_t c = fold(font, uint8_t(*p));
        int colour = current;
        // The toggle lasts until the next one, while code 1 below colours a single character. The
        // sequence a, 1, b, c, 3, d, e is drawn in colours 0, 1, 0, 1, 1.
        if (c == TEXT_TOGGLE_COLOUR) {
            current ^= 1;
            // A colour code at the very end must stop the walk, or the loop's ++p would step over
            // the terminator.
            if (!*++p) break;
            c = fold(font, uint8_t(*p));
            colour = current;
        }
        if (c == TEXT_NEXT_IN_COLOUR2) {
            if (!*++p) break;
            c = fold(font, uint8_t(*p));
            colour = 1;
        }
        // Also catches a code that directly follows a colour code; it is swallowed without taking
        // effect.
        if (c < 32) continue;
        if (c != ' ') draw(c, x, colour);
        x += f.spacing + f.charWidth[c - 32];
    }
    return x;
}

int cFontLib::drawText(int font, int x, int y, const char* text, const uint16_t* palette1,
                       const uint16_t* palette2) {
    if (!graphics_ || !hasFont(font) || !text) return 0;
    if (listener_) listener_(font, x, y, text);
    const tFontRecord& f = fonts_[size_t(font)];
    const int spriteCount = graphics_->spriteCount();
    if (!palette1 || !palette2) {
        // A missing palette is taken from the font's first glyph. The count is compared first
        // because sprite() indexes its list unchecked.
        const uint16_t* own = f.firstGlyph < spriteCount ? graphics_->sprite(f.firstGlyph).palette : nullptr;
        if (!palette1) palette1 = own;
        if (!palette2) palette2 = own;
    }
    const uint16_t* palettes[2] = {palette1, palette2};
    return walkText(font, x, text, [&](uint8_t c, int at, int colour) {
        graphics_->drawSpriteTranslucentClipped(f.firstGlyph + c - 32, at, y, palettes[colour], 0);
    });
}

int cFontLib::drawTextInColour(int font, int x, int y, const char* text, uint16_t colour1, uint16_t colour2) {
    if (!graphics_ || !hasFont(font) || !text || bitsPerPixel_ != 16) return 0;
    if (listener_) listener_(font, x, y, text);
    const tFontRecord& f = fonts_[size_t(font)];
    const uint16_t colours[2] = {colour1, colour2};
    // No 16-bit colour equals -1, so the first drawn character sets the shadow colour; later ones
    // set it only on a change. The last colour stays set in the graphics library.
    int shadow = -1;
    return walkText(font, x, text, [&](uint8_t c, int at, int colour) {
        if (shadow != colours[colour]) {
            shadow = colours[colour];
            graphics_->setShadowColour(colours[colour]);
        }
        graphics_->drawShadowClipped(f.firstGlyph + c - 32, at, y);
    });
}

// Longer texts are cut to the working buffer; one word is drawn at x0.
void cFontLib::drawJustified(int font, int x0, int x1, int y, const char* text, const uint16_t* palette1,
                             const uint16_t* palette2) {
    if (!graphics_ || !hasFont(font) || !text) return;
    char buffer[kJustifyBuffer];
    const size_t length = strnlen(text, kJustifyBuffer - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    std::vector<char*> words;
    int sum = 0;
    for (char* p = buffer; *p;) {
        if (*p == ' ') { ++p; continue; }
        words.push_back(p);
        while (*p && *p != ' ') ++p;
        // Ends the word inside the buffer so that it can be measured and drawn as a string of its
        // own.
        if (*p) *p++ = 0;
        sum += textWidth(font, words.back());
    }
    const int count = int(words.size());
    // x1 is the last pixel of the line. From 10 to 109, three words of 71 pixels in total leave
    // 29, a gap of 14.5. Words too wide for the line give a negative gap and overlap.
    const float gap = count > 1 ? float(x1 - sum - x0 + 1) / float(count - 1) : 0.0f;
    int x = x0;
    float carry = 0;
    for (char* word : words) {
        // Each word starts again in the first colour, so a toggle doesn't reach the next word.
        drawText(font, x, y, word, palette1, palette2);
        const float h = carry + gap;
        x += int(h) + textWidth(font, word);
        // Carrying the fraction keeps the right edge exact: gaps of 14.5 become 14 and then 15
        // pixels.
        carry = h - std::trunc(h);
    }
}

void cFontLib::makeColourPalette(int r, int g, int b, uint16_t* palette, int darkness) const {
    if (!palette) return;
    // Entry 0 is left as the caller had it.
    for (int k = 1; k < 256; ++k) {
        const int R = r * k / 255 * (8 - darkness) / 8;
        const int G = g * k / 255 * (8 - darkness) / 8;
        const int B = b * k / 255 * (8 - darkness) / 8;
        const uint16_t v = uint16_t(((R & 0xF8) << 8) | ((G & 0xFC) << 3) | (B >> 3));
        palette[k] = graphics_ ? graphics_->format().fromRgb565(v) : v;
    }
}
