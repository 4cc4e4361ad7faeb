// Rotating voice lines: a unit type or a hero speaks its selection, order and
// attack lines in list order, each list with a cursor of its own. The
// cursors are the local player's (only lines that are heard move them), so
// nothing here reaches the simulation.
#pragma once
#include <cstdint>

constexpr int32_t kVoiceLineSlots = 8;  // lines a list can hold
constexpr uint16_t kNoVoice = 0xFFFF;

// Which list of a voice block.
constexpr int VOICE_SELECT = 0;
constexpr int VOICE_ORDER = 1;
constexpr int VOICE_ATTACK = 2;
constexpr int kVoiceLists = 3;

// One list as its owner stores it: up to eight line values, how many are
// used, and the cursor of the next one.
struct tVoiceList {
    const uint8_t* lines = nullptr;
    int32_t count = 0;
    uint8_t* cursor = nullptr;
};

// A count the lists can hold (1..8); a count of 0 has no line and never
// divides, a larger one comes from bad data and is treated as none.
constexpr bool usableVoiceCount(int32_t count) { return count >= 1 && count <= kVoiceLineSlots; }

// Moves a list's cursor one line on, back to the first after the last. A
// cursor left past the count (a list that shrank) restarts at the first.
inline void advanceVoiceCursor(const tVoiceList& list) {
    if (!usableVoiceCount(list.count) || !list.cursor) return;
    const int32_t next = *list.cursor + 1;
    *list.cursor = uint8_t(next >= list.count ? 0 : next);
}

// The line value `speak` plays next, or -1 when it has none. Its cursor moves
// on; when `other`'s next line is the same value, `other` skips it, so an
// order and the attack after it do not repeat one clip.
inline int32_t takeVoiceLine(const tVoiceList& speak, const tVoiceList& other) {
    if (!usableVoiceCount(speak.count) || !speak.lines || !speak.cursor) return -1;
    if (*speak.cursor >= speak.count) *speak.cursor = 0;
    const uint8_t line = speak.lines[*speak.cursor];
    if (usableVoiceCount(other.count) && other.lines && other.cursor) {
        if (*other.cursor >= other.count) *other.cursor = 0;
        if (other.lines[*other.cursor] == line) advanceVoiceCursor(other);
    }
    advanceVoiceCursor(speak);
    return line;
}
