// The system's millisecond tick count: 32 bits, wrapping, counted from an
// arbitrary start. Tests install a source of their own to control time.
#pragma once
#include <cstdint>

namespace plat {

using TickSource = uint32_t (*)();
using SleepHandler = void (*)(uint32_t ms);

uint32_t tickCount();
// A monotonic time in 100-nanosecond units from an arbitrary start, 64 bits
// (the unit the file transfer counts in).
int64_t monotonic100ns();
// Replaces the tick source; nullptr restores the system clock.
void setTickSource(TickSource source);
void sleepMs(uint32_t ms);
// Replaces sleepMs's wait; nullptr restores it. A test's own clock moves on
// by the time instead of the test waiting for it.
void setSleepHandler(SleepHandler handler);

}  // namespace plat
