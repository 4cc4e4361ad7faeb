// Fuzzes the font section reader. A refused section leaves the output as it
// was; an accepted one round-trips through the writer and measures any text
// within the width table's bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/font_lib.h"
#include "font_section_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<tFontRecord> out(1);
    out[0].firstGlyph = 77;
    std::string why;
    if (!parseFontSection(data, size, out, why)) {
        if (out.size() != 1 || out[0].firstGlyph != 77) std::abort();
        return 0;
    }
    std::vector<FontSpec> specs;
    for (const tFontRecord& f : out) {
        if (f.firstGlyph < 0 || f.lastChar > 223) std::abort();
        FontSpec s;
        s.firstGlyph = f.firstGlyph, s.lineHeight = f.lineHeight, s.lastChar = f.lastChar, s.spacing = f.spacing;
        std::memcpy(s.charWidth, f.charWidth, sizeof s.charWidth);
        specs.push_back(s);
    }
    const std::vector<uint8_t> again = buildFontSection(specs);
    std::vector<tFontRecord> back;
    if (!parseFontSection(again.data(), again.size(), back, why) || back.size() != out.size()) std::abort();
    for (size_t i = 0; i < out.size(); ++i)
        if (std::memcmp(back[i].charWidth, out[i].charWidth, sizeof out[i].charWidth) != 0) std::abort();
    cFontLib fonts;
    fonts.loadRecords(out, nullptr);
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int f = 0; f < fonts.fontCount(); ++f) {
        const int w = fonts.textWidth(f, text.c_str());
        if (w < 0 || w > int(text.size()) * 510) std::abort();
    }
    return 0;
}
