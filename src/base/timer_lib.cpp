#include "base/timer_lib.h"

#include <cmath>

cTimerLib* timerLib = nullptr;

namespace {

// Milliseconds of `ticks` at `rate`, truncated, as a 32-bit wrapping offset
// of the millisecond clock. Large tick values exceed 32 bits here; the clock
// wraps the same way, so the modular value is the right one.
uint32_t ticksToMs(int32_t ticks, int32_t rate) {
    const double ms = std::trunc(static_cast<double>(ticks) * 1000.0 / rate);
    return static_cast<uint32_t>(static_cast<int64_t>(ms));
}

}  // namespace

cTimerLib::cTimerLib(plat::TickSource clock) : clock_(clock ? clock : plat::tickCount) {}

int cTimerLib::init(int32_t ticksPerSecond) {
    reset();
    if (ticksPerSecond <= 0) return 0;
    rate_ = ticksPerSecond;
    return 1;
}

void cTimerLib::start() {
    if (running_) return;
    base_ = static_cast<int32_t>(clock_() - ticksToMs(held_, rate_));
    running_ = 1;
}

void cTimerLib::stop() {
    if (!running_) return;
    held_ = getTicks();
    running_ = 0;
}

void cTimerLib::setTicks(int32_t ticks) {
    if (running_)
        base_ = static_cast<int32_t>(clock_() - ticksToMs(ticks, rate_));
    else
        held_ = ticks;
}

int32_t cTimerLib::getTicks() const {
    if (!running_) return held_;
    // Unsigned difference: continuous across the clock's wrap past 2^32 - 1.
    const uint32_t elapsed = clock_() - static_cast<uint32_t>(base_);
    const double ticks = static_cast<double>(rate_) * static_cast<double>(elapsed) * 0.001;
    // Up to 2^32 ms at rates up to 1000 exceeds 32 bits; the tick count wraps.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(ticks)));
}

void cTimerLib::reset() {
    rate_ = 1000;
    base_ = 0;
    held_ = 0;
    running_ = 0;
}
