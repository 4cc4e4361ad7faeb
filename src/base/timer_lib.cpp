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
    rate_.store(ticksPerSecond);
    return 1;
}

void cTimerLib::start() {
    if (running_.load()) return;
    base_.store(static_cast<int32_t>(clock_() - ticksToMs(held_.load(), rate_.load())));
    running_.store(1);
}

void cTimerLib::stop() {
    if (!running_.load()) return;
    held_.store(getTicks());
    running_.store(0);
}

void cTimerLib::setTicks(int32_t ticks) {
    if (running_.load())
        base_.store(static_cast<int32_t>(clock_() - ticksToMs(ticks, rate_.load())));
    else
        held_.store(ticks);
}

int32_t cTimerLib::getTicks() const {
    if (!running_.load()) return held_.load();
    // Unsigned difference: continuous across the clock's wrap past 2^32 - 1.
    const uint32_t elapsed = clock_() - static_cast<uint32_t>(base_.load());
    const double ticks = static_cast<double>(rate_.load()) * static_cast<double>(elapsed) * 0.001;
    // Up to 2^32 ms at rates up to 1000 exceeds 32 bits; the tick count wraps.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(ticks)));
}

void cTimerLib::reset() {
    // Stopped first, so a reader never combines the old base with the new rate.
    running_.store(0);
    held_.store(0);
    base_.store(0);
    rate_.store(1000);
}
