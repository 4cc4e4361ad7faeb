// Hotspot and cursor animation sections for tests and the demo installation.
#include "widget_section_writer.h"

#include <algorithm>

#include "base/byte_codec.h"

namespace {

// Turns hotspot, shortcut and cursor animation specs into section bytes. Texts and edit buffers go
// into one pool first, because the records written ahead of it store their offsets. Each pool
// entry fills exactly its room, with the text cut to leave at least one zero at the end, so the
// room must be at least 1.
void appendText(std::vector<uint8_t>& pool, const std::string& text, size_t room) {
    pool.insert(pool.end(), text.begin(), text.begin() + std::min(text.size(), room - 1));
    // The pool has already grown by the copied text here: "abc" in a room of 8 adds 3 bytes, then
    // 5 zeros.
    pool.resize(pool.size() + room - std::min(text.size(), room - 1), 0);
}

}  // namespace

std::vector<uint8_t> buildHotspotSection(const std::vector<HotspotSpec>& hotspots,
                                         const std::vector<ShortcutSpec>& shortcuts) {
    std::vector<uint8_t> pool(1, 0);  // edit offset 0 means none, so nothing starts there
    std::vector<int32_t> textAt, editAt;
    for (const HotspotSpec& h : hotspots) {
        textAt.push_back(int32_t(pool.size()));
        // "OK" with capacity 0 gets 3 bytes, with capacity 10 it gets 10.
        appendText(pool, h.text, std::max(h.text.size() + 1, size_t(std::max(h.textCapacity, 1))));
        editAt.push_back(h.hasEditBuffer ? int32_t(pool.size()) : 0);
        if (h.hasEditBuffer) appendText(pool, h.editText, size_t(std::max(h.editCapacity, 1)));
    }
    ByteBuffer out;
    out.i32(int32_t(hotspots.size()));
    out.i32(int32_t(pool.size()));
    for (size_t i = 0; i < hotspots.size(); ++i) {
        const HotspotSpec& h = hotspots[i];
        out.u8(h.disabled), out.u8(h.hidden), out.u8(h.type), out.u8(h.state), out.u8(h.group);
        out.i32(h.delay), out.i32(h.font), out.i32(textAt[i]), out.i32(editAt[i]);
        // Must stay equal to the room reserved in the pool above, or the record would misstate the
        // space its text has.
        out.i32(std::max(h.textCapacity, int32_t(h.text.size() + 1)));
        for (int32_t c : h.cell) out.i32(c);
        out.i32(h.x), out.i32(h.y), out.i32(h.w), out.i32(h.h);
    }
    out.bytes(pool);
    std::vector<uint8_t> table(256 * 64 * 4);
    // Shortcuts overwrite these slots from the front of their key's row, so unused slots keep
    // 0xFFFF.
    for (size_t i = 0; i < table.size(); i += 4) storeLe<uint16_t>(&table[i], 0xFFFF), storeLe<uint16_t>(&table[i + 2], 0);
    std::vector<int> used(256, 0);
    for (const ShortcutSpec& s : shortcuts) {
        // The range tests come first because they guard the index into the counters. A 65th
        // shortcut for one key is dropped, as it would spill into the next key's row.
        if (s.key < 0 || s.key > 255 || used[size_t(s.key)] == 64) continue;
        // The second shortcut of key 30 lands at byte (30 * 64 + 1) * 4 = 7684.
        uint8_t* entry = &table[size_t(s.key * 64 + used[size_t(s.key)]++) * 4];
        storeLe<uint16_t>(entry, s.hotspot);
        storeLe<uint16_t>(entry + 2, s.modifiers);
    }
    out.bytes(table);
    return out.data();
}

std::vector<uint8_t> buildCursorAnimSection(const std::vector<CursorAnimSpec>& anims) {
    ByteBuffer out;
    out.i32(int32_t(anims.size()));
    for (const CursorAnimSpec& a : anims) {
        out.i32(a.hotX), out.i32(a.hotY), out.i32(int32_t(a.sprites.size())), out.i32(a.pingPong), out.i32(a.delay);
        // Missing frames are written as 0 to keep the record size fixed: 5 + 32 values of 4 bytes
        // make 148.
        for (size_t f = 0; f < 32; ++f) out.i32(f < a.sprites.size() ? a.sprites[f] : 0);
    }
    return out.data();
}
