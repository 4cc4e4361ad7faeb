// The message lines' saved-game block.
#include "battle/screen/message_lines.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "save/save_fields.h"

// The ring's lines from the oldest: length with the NUL, the text, the sound
// and the displaceable flag.
bool cMessageLines::saveBlock(cSaveBody& out) const {
    out.bytes.i32(count());
    for (int n = 0; n < count(); ++n) {
        const tMessageEntry& e = entryOf(n);
        char text[kMessageTextBytes];
        std::memcpy(text, e.text, sizeof text);
        text[kMessageTextBytes - 1] = 0;
        writeCountedText(out, text);
        out.bytes.u16(e.sound);
        out.bytes.u8(e.displaceable);
    }
    return true;
}

// The ring holds at most kMessageEntries - 1 lines: a full ring of 8 would
// read as empty.
bool cMessageLines::checkBlock(tSaveCursor& in) const {
    const int32_t c = in.i32();
    if (!in.ok()) return in.refuse("the message lines' count is cut short");
    if (c < 0 || c >= kMessageEntries) return in.refuseOutside("count", c, 0, kMessageEntries - 1);
    for (int32_t n = 0; n < c; ++n) {
        const std::string line = "message line " + std::to_string(n);
        char text[kMessageTextBytes];
        if (!checkCountedText(in, text, kMessageTextBytes, line)) return false;
        if (!in.fits(3)) return in.refuse(line + " is cut short");
        in.u16();
        if (const uint8_t d = in.u8(); d > 1)
            return in.refuse(line + ": its field displaceable " + std::to_string(d) + " is neither 0 nor 1");
    }
    return in.ok();
}

bool cMessageLines::loadBlock(tSaveCursor& in) {
    const int32_t c = in.i32();
    if (!in.ok() || c < 0 || c >= kMessageEntries) return false;
    markOccupied();  // the lines shown before the load go from the screen
    for (tMessageEntry& e : entries_) e = tMessageEntry();
    for (int32_t n = 0; n < c; ++n) {
        tMessageEntry& e = entries_[n];
        if (!readCountedText(in, e.text, kMessageTextBytes) || !in.fits(3)) return false;
        e.sound = in.u16();
        e.displaceable = in.u8();
    }
    firstIndex_ = 0;
    writeIndex_ = c;
    // Every line waits again, to be shown from the start. A result box
    // that held the lines belonged to the battle before the load, and the
    // loaded battle's clock starts again: its first update steps nothing.
    for (tMessageSlot& s : slots_) s = {0, MSGLINE_EMPTY, 7};
    held_ = false;
    lastTick_ = -1;
    markOccupied();
    return true;
}
