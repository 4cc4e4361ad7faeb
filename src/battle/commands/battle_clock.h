// The battle clock: game time counted from the game steps that ran while the
// world could advance, kept as numbers (which the scenario rules compare) and
// as the "hh:mm:ss" text the history and the results show. Every machine
// advances it alike, so it is synchronised state.
#pragma once
#include <cstdint>

class cSaveBody;
struct tSaveCursor;

constexpr int32_t kClockTextBytes = 9;        // "hh:mm:ss" and the end
constexpr int32_t kStepsPerGameSecond = 15;   // five turns of three steps
// More hours than any battle is played (over a year without a pause): a
// saved clock past them is no battle's.
constexpr int32_t kMaxClockHours = 10000;

class cBattleClock {
public:
    cBattleClock() { reset(); }
    // 00:00:00, nothing counted.
    void reset();
    // One game step.
    void advance();

    const char* text() const { return text_; }
    int32_t hours() const { return hours_; }
    int32_t minutes() const { return minutes_; }
    int32_t seconds() const { return seconds_; }
    int32_t stepCount() const { return stepCount_; }
    // 1 in the step in which the text changed.
    int32_t changed() const { return changed_; }
    // hours x 3600 + minutes x 60 + seconds, in 64 bits: the hours alone may
    // hold more seconds than 32 bits do.
    int64_t totalSeconds() const { return int64_t(hours_) * 3600 + int64_t(minutes_) * 60 + seconds_; }

    // The saved-game block (defined with the save library, which sits above
    // this one): written whole, checked without changing anything,
    // then loaded (see save/save_block.h).
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);

private:
    void format();

    char text_[kClockTextBytes] = {};
    int32_t hours_ = 0, minutes_ = 0, seconds_ = 0;
    int32_t stepsPerSecond_ = kStepsPerGameSecond;
    int32_t stepCount_ = 0;
    int32_t changed_ = 0;
};

// The running battle's clock; null outside a battle.
extern cBattleClock* battleClock;
