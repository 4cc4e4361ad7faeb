// cFontLib: bitmap fonts whose glyphs are run-length sprites of the loaded
// banks: measuring, drawing through palettes or in a solid colour, justified
// lines and colour ramps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cGraphicsLib;

// One font record of a font section (244 bytes in the file).
struct tFontRecord {
    int32_t firstGlyph = 0;  // sprite of character 32, counted across the loaded banks
    uint8_t lineHeight = 0;
    uint8_t lastChar = 0;    // the last character code minus 32
    uint8_t spacing = 0;     // pixels after every character
    int32_t palette1 = 0, palette2 = 0, paletteSelector = 0;  // cleared on load
    uint8_t charWidth[224] = {};  // characters 32..255
};
constexpr size_t kFontRecordSize = 244;
constexpr int kFontMaxCount = 256;

// Text codes.
constexpr uint8_t TEXT_NEXT_IN_COLOUR2 = 1;
constexpr uint8_t TEXT_LINE_BREAK = 2;
constexpr uint8_t TEXT_TOGGLE_COLOUR = 3;
// The character drawn as an edit field's cursor.
constexpr uint8_t FONT_CURSOR_CHAR = 127;

// Parses a font section; false (with `why`) for a short or damaged one.
bool parseFontSection(const uint8_t* data, size_t size, std::vector<tFontRecord>& out, std::string& why);

class cFontLib {
public:
    static constexpr int kJustifyBuffer = 480;

    cFontLib() = default;
    ~cFontLib() { release(); }
    cFontLib(const cFontLib&) = delete;
    cFontLib& operator=(const cFontLib&) = delete;

    // 1 ok; 0 when the section is missing or refused (logged).
    int load(const std::string& file, const char* tag, cGraphicsLib* graphics);
    // Loads records already in memory (tests, tools).
    int loadRecords(std::vector<tFontRecord> records, cGraphicsLib* graphics);
    void unload();
    void release() { unload(); }

    int fontCount() const { return int(fonts_.size()); }
    bool hasFont(int font) const { return font >= 0 && font < fontCount(); }
    // The record of a font; font 0's stands in for numbers out of range.
    const tFontRecord& record(int font) const;
    int lineHeight(int font) const { return hasFont(font) ? fonts_[size_t(font)].lineHeight : 0; }
    int spacing(int font) const { return hasFont(font) ? fonts_[size_t(font)].spacing : 0; }
    // The width of one character (after folding), without spacing.
    int charWidth(int font, uint8_t c) const;

    // The font's own character for c: accented letters the font lacks fold to their plain letters.
    uint8_t fold(int font, uint8_t c) const;
    int textWidth(int font, const char* text) const;
    int textWidth(int font, const char* text, size_t length) const;
    // Returns the x after the last character.
    int drawText(int font, int x, int y, const char* text, const uint16_t* palette1, const uint16_t* palette2);
    int drawTextInColour(int font, int x, int y, const char* text, uint16_t colour1, uint16_t colour2);
    void drawJustified(int font, int x0, int x1, int y, const char* text, const uint16_t* palette1,
                       const uint16_t* palette2);
    // Entries 1..255: a ramp from black to (r, g, b) darkened by darkness/8.
    void makeColourPalette(int r, int g, int b, uint16_t* palette, int darkness) const;

    // Told of every text drawn, with its font and top-left corner, so that a
    // screen's layout can be checked for texts that run into each other.
    using TextListener = void (*)(int font, int x, int y, const char* text);
    void setTextListener(TextListener listener) { listener_ = listener; }

private:
    template <class Draw>
    int walkText(int font, int x, const char* text, Draw draw) const;

    std::vector<tFontRecord> fonts_;
    cGraphicsLib* graphics_ = nullptr;
    int bitsPerPixel_ = 0;
    TextListener listener_ = nullptr;
};

uint8_t foldAccent(uint8_t c);

extern cFontLib* fontLib;
