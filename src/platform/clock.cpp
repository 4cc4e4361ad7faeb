// The millisecond clock and waiting, replaceable by tests.
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace plat {

namespace {

// Atomic because the sound and network threads read the clock too.
std::atomic<TickSource> installedSource{nullptr};
std::atomic<SleepHandler> installedSleeper{nullptr};

uint32_t systemTicks() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Wraps like the system's 32-bit tick count; callers compare differences.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

}  // namespace

uint32_t tickCount() {
    const TickSource source = installedSource.load(std::memory_order_acquire);
    return source ? source() : systemTicks();
}

int64_t monotonic100ns() {
    using namespace std::chrono;
    return duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(steady_clock::now().time_since_epoch()).count();
}

void setTickSource(TickSource source) {
    installedSource.store(source, std::memory_order_release);
}

void sleepMs(uint32_t ms) {
    if (const SleepHandler handler = installedSleeper.load(std::memory_order_acquire)) {
        handler(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setSleepHandler(SleepHandler handler) {
    installedSleeper.store(handler, std::memory_order_release);
}

}  // namespace plat
