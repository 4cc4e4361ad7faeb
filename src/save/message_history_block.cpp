// The message history's saved-game block.
#include "battle/panels/message_history.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "save/save_fields.h"

namespace {

// A stored line holds at most 159 characters, as the message page shows them.
constexpr int32_t kStoredHistoryLineBytes = 160;

}  // namespace

// The line count, then each line from the oldest with its length.
bool cMessageHistory::saveBlock(cSaveBody& out) const {
    const int32_t first = ring_.oldestSequence(), c = ring_.nextSequence() - first;
    out.bytes.i32(c);
    std::vector<char> entry(static_cast<size_t>(kHistoryBytes));
    for (int32_t n = 0; n < c; ++n) {
        int32_t size = kHistoryBytes;
        if (!ring_.get(first + n, entry.data(), size) || size <= 0) size = 1;
        const int32_t kept = size - 1 < kStoredHistoryLineBytes - 1 ? size - 1 : kStoredHistoryLineBytes - 1;
        char line[kStoredHistoryLineBytes];
        std::memcpy(line, entry.data(), size_t(kept));
        line[kept] = 0;
        writeCountedText(out, line);
    }
    return true;
}

bool cMessageHistory::checkBlock(tSaveCursor& in) const {
    const int32_t c = in.i32();
    if (!in.ok()) return in.refuse("the message history's count is cut short");
    if (c < 0 || c > kHistorySlots) return in.refuseOutside("count", c, 0, kHistorySlots);
    char line[kStoredHistoryLineBytes];
    for (int32_t n = 0; n < c; ++n)
        if (!checkCountedText(in, line, kStoredHistoryLineBytes, "history line " + std::to_string(n))) return false;
    return in.ok();
}

// The lines go back in order; when they outgrow the ring the oldest go, and
// the view shows the end.
bool cMessageHistory::loadBlock(tSaveCursor& in) {
    const int32_t c = in.i32();
    if (!in.ok() || c < 0 || c > kHistorySlots) return false;
    ring_.clear();
    char line[kStoredHistoryLineBytes];
    for (int32_t n = 0; n < c; ++n) {
        if (!readCountedText(in, line, kStoredHistoryLineBytes)) return false;
        const int32_t length = int32_t(std::strlen(line)) + 1;
        while (!ring_.push(line, length)) {
            if (ring_.nextSequence() == ring_.oldestSequence()) break;
            ring_.dropOldest();
        }
    }
    scroll_ = ring_.nextSequence() - visibleLines_;
    return true;
}
