// The credits: reading "[CREDITS_INFO]" and scrolling it.
#include "frontend/credits.h"

#include <cstring>

#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/log_file.h"
#include "engine/font_lib.h"
#include "frontend/menu.h"
#include "frontend/widget_support.h"

// Loads a counted binary section of colours, line records and text, then scrolls the lines upward
// and paints them. load() reads the bytes and hands them to parseCredits(), whose checks on text
// offsets and colour indexes are what lineText() and draw() rely on. restart() stacks the lines
// from the bottom edge, step() moves them by ticks and marks the areas to repaint, and draw()
// paints those that step() left visible. Nothing is drawn until step() has raised a line into
// view.
cCredits* credits = nullptr;

namespace {
// A stored line is a 4-byte text offset, font, colour, one zero byte and two 4-byte zeros: 4 + 3 +
// 8 = 15. The parser reads only the first six.
constexpr size_t kLineRecord = 15;
constexpr int32_t kMostLines = 4096, kMostText = 1 << 20;
}  // namespace

bool parseCredits(const uint8_t* data, size_t size, tCreditsData& out, std::string& why) {
    ByteReader in(data, size);
    const int32_t colours = in.i32(0), lines = in.i32(4), textBytes = in.i32(8);
    if (!in.ok()) return why = "the section is shorter than its counts", false;
    if (colours < 0 || colours > 256 || lines < 0 || lines > kMostLines || textBytes < 0 || textBytes > kMostText)
        return why = "a count is out of range", false;
    // For 2 colours, 3 lines and 20 text bytes this is 12 + 6 + 45 + 20 = 83. The limits above
    // keep the sum far from overflow.
    const size_t need = 12 + size_t(colours) * 3 + size_t(lines) * kLineRecord + size_t(textBytes);
    if (size < need) return why = "the section holds fewer bytes than its counts", false;
    tCreditsData d;
    d.colours.assign(data + 12, data + 12 + size_t(colours) * 3);
    const size_t linesAt = 12 + size_t(colours) * 3, textAt = linesAt + size_t(lines) * kLineRecord;
    d.text.assign(data + textAt, data + textAt + textBytes);
    for (int32_t i = 0; i < lines; ++i) {
        const size_t at = linesAt + size_t(i) * kLineRecord;
        tCreditLine line;
        line.textOffset = in.i32(at);
        line.font = in.u8(at + 4);
        line.colour = in.u8(at + 5);
        const std::string name = "line " + std::to_string(i);
        // The offset is tested first, so the length given to memchr is positive. The NUL must lie
        // inside the block, because lineText() hands out a plain C string.
        if (line.textOffset < 0 || line.textOffset >= textBytes ||
            !std::memchr(d.text.data() + line.textOffset, 0, size_t(textBytes - line.textOffset)))
            return why = name + " has its text outside the text block", false;
        // With no colours even index 0 fails, so a section that has lines needs at least one
        // colour.
        if (line.colour >= colours) return why = name + " names colour " + std::to_string(line.colour), false;
        d.lines.push_back(line);
    }
    out = std::move(d);
    return true;
}

// Writes the layout that parseCredits() reads. Position and visibility are scroll state and go out
// as zeros; a colour triple that is incomplete is dropped from both the count and the bytes.
std::vector<uint8_t> buildCredits(const tCreditsData& c) {
    ByteBuffer out;
    out.i32(int32_t(c.colours.size() / 3));
    out.i32(int32_t(c.lines.size()));
    out.i32(int32_t(c.text.size()));
    out.bytes(c.colours.data(), c.colours.size() / 3 * 3);
    for (const tCreditLine& l : c.lines) {
        out.i32(l.textOffset);
        out.u8(l.font), out.u8(l.colour), out.u8(0);
        out.i32(0), out.i32(0);
    }
    out.bytes(c.text.data(), c.text.size());
    return out.data();
}

// Returns 1 with the scroll restarted, or 0. The old credits are released first, so after a
// failure there are no lines and step() returns 0.
int cCredits::load(const std::string& dataFile, const char* tag) {
    release();
    std::FILE* file = openDataSection(dataFile, tag);
    if (!file) return 0;
    // The counts say how many bytes follow; the section is read no further.
    const int64_t left = bytesToEnd(file);
    int32_t counts[3] = {};
    bool read = readInt32(file, counts[0]) && readInt32(file, counts[1]) && readInt32(file, counts[2]);
    std::vector<uint8_t> bytes;
    // The parser's limits are applied here too, before the buffer is sized from the counts.
    if (read && counts[0] >= 0 && counts[0] <= 256 && counts[1] >= 0 && counts[1] <= kMostLines && counts[2] >= 0 &&
        counts[2] <= kMostText) {
        const int64_t need = 12 + int64_t(counts[0]) * 3 + int64_t(counts[1]) * int64_t(kLineRecord) + counts[2];
        if (need <= left) {
            bytes.resize(size_t(need));
            std::memcpy(bytes.data(), counts, 12);
            read = readBytes(file, bytes.data() + 12, bytes.size() - 12);
        }
    }
    std::fclose(file);
    // When the counts were refused above, they go to the parser alone, so that its message says
    // which rule they broke.
    if (read && bytes.empty()) bytes.assign(reinterpret_cast<uint8_t*>(counts), reinterpret_cast<uint8_t*>(counts) + 12);
    std::string why = "the section cannot be read";
    if (!read || !parseCredits(bytes.data(), bytes.size(), data_, why)) {
        logLine("Error: section %s of %s refused: %s\n", tag, dataFile.c_str(), why.c_str());
        return 0;
    }
    restart();
    return 1;
}

int cCredits::lineWidth(size_t i) const { return fontLib ? fontLib->textWidth(data_.lines[i].font, lineText(i)) : 0; }

void cCredits::restart() {
    // The first line starts one row below the last visible one, and the others follow beneath it.
    int32_t y = kMenuHeight;
    for (tCreditLine& l : data_.lines) {
        l.x = kMenuWidth / 2, l.y = y, l.visible = 0;
        y += (fontLib ? fontLib->lineHeight(l.font) : 0) + c32(70);
    }
    lastStepTick_ = menuNow();
    if (menu) menu->markAll();
}

int cCredits::step() {
    if (data_.lines.empty() || data_.lines.back().y < 0) return 0;
    const int32_t every = c32(72) > 0 ? c32(72) : 1;
    if (menuNow() - lastStepTick_ < every) return 1;
    // Advances by one interval, not to the present, so late calls catch up. With an interval of
    // 20, a last tick of 100 and the clock at 150, this becomes 120 and the next call steps again
    // at once.
    lastStepTick_ += every;
    for (size_t i = 0; i < data_.lines.size(); ++i) {
        tCreditLine& l = data_.lines[i];
        const int32_t was = l.visible;
        l.y -= c32(71);
        l.visible = l.y >= 0 && l.y <= kMenuHeight - 1;
        // A line that has just left the screen is marked once more, or its last image would stay.
        // The second area is where the line stood before this step.
        if (l.visible || was) {
            const int w = lineWidth(i);
            markArea(l.x - w / 2, l.y, w, fontLib ? fontLib->lineHeight(l.font) : 0);
            markArea(l.x - w / 2, l.y + c32(71), w, fontLib ? fontLib->lineHeight(l.font) : 0);
        }
    }
    return data_.lines.back().y >= 0 ? 1 : 0;
}

void cCredits::draw() {
    if (!fontLib) return;
    for (size_t i = 0; i < data_.lines.size(); ++i) {
        const tCreditLine& l = data_.lines[i];
        if (!l.visible) continue;
        const uint8_t* rgb = &data_.colours[size_t(l.colour) * 3];
        // Packs to 5-6-5 bits: 255, 128, 0 gives 0xF800 | 0x0400 = 0xFC00.
        const uint16_t colour = uint16_t((rgb[0] & 0xF8) << 8 | (rgb[1] & 0xFC) << 3 | rgb[2] >> 3);
        const int w = lineWidth(i);
        if (areaDirty(l.x - w / 2, l.y, w, fontLib->lineHeight(l.font)))
            fontLib->drawTextInColour(l.font, l.x - w / 2, l.y, lineText(i), colour, colour);
    }
}
