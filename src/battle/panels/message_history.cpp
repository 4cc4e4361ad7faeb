// The history ring: lines with their time, the drop of the oldest, the view.
#include "battle/panels/message_history.h"

#include <cstring>
#include <vector>

#include "battle/commands/battle_clock.h"
#include "engine/font_lib.h"

cMessageHistory* messageHistory = nullptr;

namespace {

constexpr int32_t kTimeChars = kClockTextBytes - 1;
// The time's characters, each after its colour code, then a space.
constexpr int32_t kPrefixBytes = 2 * kTimeChars + 1;

}  // namespace

int cMessageHistory::create(const cBattleClock* clock, int32_t visibleLines) {
    clock_ = clock;
    visibleLines_ = visibleLines;
    scroll_ = 0;
    return ring_.create(kHistoryBytes, kHistorySlots);
}

void cMessageHistory::add(const char* text) {
    if (!text || !text[0]) return;
    std::vector<char> entry(kPrefixBytes, ' ');
    const char* time = clock_ ? clock_->text() : "00:00:00";
    for (int32_t i = 0; i < kTimeChars; ++i) {
        entry[size_t(2 * i)] = char(TEXT_NEXT_IN_COLOUR2);
        entry[size_t(2 * i + 1)] = time[i];
    }
    // An entry must fit an empty ring, or dropping lines would never make room.
    const size_t room = size_t(kHistoryBytes - 1) - entry.size() - 1;
    entry.insert(entry.end(), text, text + strnlen(text, room));
    entry.push_back(0);
    while (!ring_.push(entry.data(), int32_t(entry.size()))) {
        if (ring_.nextSequence() == ring_.oldestSequence()) return;  // no ring at all
        ring_.dropOldest();
    }
    scroll_ = ring_.nextSequence() - visibleLines_;
}

int cMessageHistory::line(int32_t n, char* buffer, int32_t length) const {
    if (!buffer || length <= 0) return 0;
    buffer[0] = 0;
    std::vector<char> entry(static_cast<size_t>(kHistoryBytes));
    int32_t size = kHistoryBytes;
    if (!ring_.get(scroll_ + n, entry.data(), size) || size <= 0) return 0;
    const int32_t shown = size - 1 < length - 1 ? size - 1 : length - 1;
    std::memcpy(buffer, entry.data(), size_t(shown));
    buffer[shown] = 0;
    return 1;
}

int cMessageHistory::scrollDown() {
    if (scroll_ + visibleLines_ >= ring_.nextSequence()) return 0;
    ++scroll_;
    return 1;
}

int cMessageHistory::scrollUp() {
    if (visibleLines_ >= lines()) return 0;
    if (scroll_ > ring_.oldestSequence()) --scroll_;
    return 1;
}
