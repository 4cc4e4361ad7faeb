// The message history: the last lines of messages and chat, each after the
// battle time it arrived at, for the message page. Lines are dropped oldest
// first when the ring runs out of bytes or entries. This machine's own.
#pragma once
#include <cstdint>

#include "base/ring_queue.h"

class cBattleClock;
class cSaveBody;
struct tSaveCursor;

constexpr int32_t kHistoryBytes = 4096;
constexpr int32_t kHistorySlots = 128;     // at most 127 lines kept
constexpr int32_t kHistoryVisibleLines = 5;

class cMessageHistory {
public:
    // 1 when the ring could be allocated; `clock` gives the time of each line
    // (null: none is shown).
    int create(const cBattleClock* clock, int32_t visibleLines = kHistoryVisibleLines);
    void release() { ring_.release(); }

    // Appends a line (nothing for an empty text) and shows the end.
    void add(const char* text);
    // Line n of the view into buffer (cut to its length); 0 with an empty
    // buffer when there is no such line.
    int line(int32_t n, char* buffer, int32_t length) const;
    int scrollDown();
    int scrollUp();

    int32_t scroll() const { return scroll_; }
    int32_t lines() const { return ring_.nextSequence() - ring_.oldestSequence(); }

    // The saved-game block (defined with the save library, which sits above
    // this one): written whole, checked without changing anything,
    // then loaded (see save/save_block.h).
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);

private:
    cRingQueue ring_;
    const cBattleClock* clock_ = nullptr;
    int32_t scroll_ = 0;
    int32_t visibleLines_ = kHistoryVisibleLines;
};

// The running battle's history; null outside a battle.
extern cMessageHistory* messageHistory;
