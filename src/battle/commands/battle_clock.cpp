// Game time from game steps, and its two-digit-hour text.
#include "battle/commands/battle_clock.h"

cBattleClock* battleClock = nullptr;

namespace {

// The text has room for two hour digits: past them it stays at the last
// time it can show rather than run out of its buffer or wrap to zero.
constexpr int32_t kShownHours = 100;

void twoDigits(char* at, int32_t value) {
    at[0] = char('0' + value / 10);
    at[1] = char('0' + value % 10);
}

}  // namespace

void cBattleClock::reset() {
    hours_ = minutes_ = seconds_ = 0;
    stepsPerSecond_ = kStepsPerGameSecond;
    stepCount_ = 0;
    changed_ = 0;
    format();
}

void cBattleClock::advance() {
    if (++stepCount_ < stepsPerSecond_) {
        changed_ = 0;
        return;
    }
    changed_ = 1;
    stepCount_ = 0;
    if (++seconds_ == 60) {
        seconds_ = 0;
        if (++minutes_ == 60) {
            minutes_ = 0;
            ++hours_;
        }
    }
    format();
}

void cBattleClock::format() {
    const bool shown = hours_ < kShownHours;
    twoDigits(text_, shown ? hours_ : 99);
    text_[2] = ':';
    twoDigits(text_ + 3, shown ? minutes_ : 59);
    text_[5] = ':';
    twoDigits(text_ + 6, shown ? seconds_ : 59);
    text_[8] = 0;
}
