// Writers of hotspot sections and cursor animation sections.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HotspotSpec {
    uint8_t disabled = 0, hidden = 0, type = 0, state = 0, group = 0;
    int32_t delay = 0, font = 0;
    std::string text;
    int32_t textCapacity = 0;  // room for setText; 0 keeps just the text
    bool hasEditBuffer = false;
    std::string editText;      // the buffer's first contents
    int32_t editCapacity = 0;  // bytes kept for the buffer, terminator included
    int32_t cell[4] = {-1, -1, -1, -1};
    int32_t x = 0, y = 0, w = 0, h = 0;
};
struct ShortcutSpec {
    int key = 0;  // keyboard scan code
    uint16_t hotspot = 0;
    uint16_t modifiers = 0;  // 1 Alt, 2 Shift, 4 Ctrl
};

// int32 count, int32 pool size, 57-byte records, the pool, the 65,536-byte
// shortcut table. Each text gets max(its length + 1, textCapacity) bytes and
// each edit buffer editCapacity bytes in the pool, so a reader finds a
// buffer's size as the distance to the next text.
std::vector<uint8_t> buildHotspotSection(const std::vector<HotspotSpec>& hotspots,
                                         const std::vector<ShortcutSpec>& shortcuts);

struct CursorAnimSpec {
    int32_t hotX = 0, hotY = 0;
    int32_t pingPong = 0, delay = 0;
    std::vector<int32_t> sprites;  // frames; the frame count is their number
};
// int32 count, then 148-byte records.
std::vector<uint8_t> buildCursorAnimSection(const std::vector<CursorAnimSpec>& anims);
