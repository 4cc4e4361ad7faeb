// The four message lines: the ring of waiting messages, the blink, show and
// fade of each line, and their drawing over the map.
#include "battle/screen/message_lines.h"

#include <cstring>

#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/dirty_cells.h"
#include "engine/font_lib.h"
#include "engine/sound_manager.h"

// Keeps a ring of messages and shows the oldest ones in line slots. show only queues; update
// starts a waiting message in a free slot, plays its sound and moves each line through blink, full
// brightness and fade; draw paints the result. Slot n belongs to the n-th oldest entry of the
// ring, so entries and slots must move together, which scroll does. Positions are not stored but
// follow from which slots are occupied.
cMessageLines* messageLines = nullptr;

namespace {

constexpr int32_t kBlinkStepTicks = 4;    // a blink step lasts this long
constexpr int32_t kShownTicks = 480;      // four seconds at full brightness
constexpr int32_t kFadeStepTicks = 3;     // a fade step lasts longer than this
constexpr int32_t kBlinkSteps = 7;        // also the last fade level
constexpr int kConstLinePlace = 96;       // x, bottom line's y
constexpr int kConstLineSize = 98;        // width, line height
constexpr int kTextChars = kMessageTextBytes - 1;

// Each half is sign-extended, so a constant can hold negative places: 0x0064FFF0 gives -16 low and
// 100 high.
int lowHalf(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
int highHalf(int32_t v) { return int16_t(uint32_t(v) >> 16); }

}  // namespace

// A negative tick means no update has run yet; the first one then counts zero elapsed ticks.
cMessageLines::cMessageLines() { lastTick_ = -1; }

void cMessageLines::loadLayout() {
    if (!constants) return;
    const int32_t place = constants->value32(kConstLinePlace), size = constants->value32(kConstLineSize);
    layout_ = {lowHalf(place), highHalf(place), lowHalf(size), highHalf(size)};
}

void cMessageLines::play(uint16_t sound) const {
    if (sound == kNoMessageSound) return;
    if (playSound_) playSound_(sound);
    else if (soundManager) soundManager->playSound(sound, -1);
}

const char* cMessageLines::slotText(int n) const {
    return n >= 0 && n < kMessageSlots && hasEntry(n) ? entryOf(n).text : nullptr;
}

void cMessageLines::show(const char* text, uint16_t sound, bool displaceable) {
    if (!text) return;
    const int last = (writeIndex_ + kMessageEntries - 1) % kMessageEntries;
    // Only the newest entry is compared, over the 159 characters that an entry can hold, so longer
    // texts that differ later count as the same.
    if (count() > 0 && std::strncmp(entries_[last].text, text, kTextChars) == 0) {
        play(sound);
        return;
    }
    const int next = (writeIndex_ + 1) % kMessageEntries;
    const bool oldestDisplaceable = entries_[firstIndex_].displaceable != 0;
    // One entry stays unused, since equal indices mean an empty ring. When it is full, a message
    // is dropped without a sound unless the oldest may be displaced.
    if (next == firstIndex_) {
        if (!oldestDisplaceable) return;
        scroll();
    } else if (slots_[kMessageSlots - 1].state != MSGLINE_EMPTY && oldestDisplaceable) {
        scroll();
    }
    tMessageEntry& e = entries_[writeIndex_];
    std::strncpy(e.text, text, kTextChars);
    e.text[kTextChars] = 0;
    e.sound = sound;
    e.displaceable = displaceable ? 1 : 0;
    writeIndex_ = next;
}

// The oldest line leaves and the others move down one slot.
void cMessageLines::scroll() {
    // The places must be marked before the slots move, because slotRect works from their states
    // and the leaving line's place would be lost.
    markOccupied();
    firstIndex_ = (firstIndex_ + 1) % kMessageEntries;
    for (int n = 0; n + 1 < kMessageSlots; ++n) slots_[n] = slots_[n + 1];
    slots_[kMessageSlots - 1] = {};
}

void cMessageLines::update(int32_t now) {
    const int32_t dt = lastTick_ < 0 ? 0 : now - lastTick_;
    // A slot is stepped again when its line has left, for it then holds a line that has not had
    // this frame's ticks yet.
    for (int n = 0; n < kMessageSlots; ++n)
        while (step(n, dt)) {
        }
    lastTick_ = now;
}

void cMessageLines::hold() {
    held_ = true;
    for (int n = 0; n < kMessageSlots; ++n) {
        tMessageSlot& s = slots_[n];
        if (s.state != MSGLINE_FADE) continue;
        s = {0, MSGLINE_SHOWN, 0};
        redraw(n);
    }
}

bool cMessageLines::step(int n, int32_t dt) {
    tMessageSlot& s = slots_[n];
    if (s.state == MSGLINE_EMPTY) {
        if (!hasEntry(n)) return false;
        s = {0, MSGLINE_BLINK, kBlinkSteps};
        play(entryOf(n).sound);
        // Marked after the new state is set: the newcomer takes the bottom place and the older
        // lines each move up by one.
        markOccupied();
        return false;
    }
    if (held_ && s.state == MSGLINE_SHOWN) return false;
    s.timer += dt;
    const bool due = s.state == MSGLINE_BLINK ? s.timer >= kBlinkStepTicks
                     : s.state == MSGLINE_SHOWN ? s.timer >= kShownTicks
                                                : s.timer > kFadeStepTicks;
    if (!due) {
        invalidate(n);
        return false;
    }
    redraw(n);
    // Surplus ticks are dropped, so a long gap between frames advances a line by one step only.
    s.timer = 0;
    if (s.state == MSGLINE_BLINK) {
        // The counter runs from 7 down to 0, seven steps of at least 4 ticks. The fade counts back
        // up from 0 and ends after the step at 7.
        if (--s.counter == 0) s.state = MSGLINE_SHOWN;
    } else if (s.state == MSGLINE_SHOWN) {
        s.state = MSGLINE_FADE;
    } else if (s.counter++ == kBlinkSteps) {
        // Gone: the slot takes the next line at once, in this same frame.
        scroll();
        return true;
    }
    return false;
}

bool cMessageLines::slotRect(int n, int& x, int& y, int& w, int& h) const {
    if (n < 0 || n >= kMessageSlots || slots_[n].state == MSGLINE_EMPTY) return false;
    int newest = n;
    for (int k = n + 1; k < kMessageSlots; ++k)
        if (slots_[k].state != MSGLINE_EMPTY) newest = k;
    x = layout_.x;
    // The newest occupied slot stands at the bottom. With bottomY 100, lineHeight 10 and slots 0
    // to 2 occupied, slot 0 lies at 80.
    y = layout_.bottomY - (newest - n) * layout_.lineHeight;
    w = layout_.width;
    h = layout_.lineHeight;
    return true;
}

void cMessageLines::markOccupied() const {
    for (int n = 0; n < kMessageSlots; ++n) redraw(n);
}

void cMessageLines::invalidate(int n) const {
    int x, y, w, h;
    if (dirtyCells && slotRect(n, x, y, w, h)) dirtyCells->invalidateScreenRect(x, y, w, h);
}

void cMessageLines::redraw(int n) const {
    int x, y, w, h;
    if (dirtyCells && slotRect(n, x, y, w, h)) dirtyCells->redrawScreenRect(x, y, w, h);
}

void cMessageLines::draw() const {
    if (!fontLib || !interf) return;
    for (int n = kMessageSlots - 1; n >= 0; --n) {
        int x, y, w, h;
        if (!hasEntry(n) || !slotRect(n, x, y, w, h)) continue;
        const char* text = entryOf(n).text;
        // The shade level follows the blink and the fade; chat stands out.
        const int level = slots_[n].counter < 0 ? 0 : slots_[n].counter % 8;
        const uint16_t* table = text[0] == '<' ? interf->symbolColoursPressed[level] : interf->whiteTextColours[level];
        fontLib->drawText(font_, x, y, text, table, table);
    }
}
