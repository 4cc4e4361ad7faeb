// The game's clock: ticks at a chosen rate over the 32-bit millisecond count.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/clock.h"

class cTimerLib {
public:
    // `clock` gives the system's millisecond count; tests pass their own.
    explicit cTimerLib(plat::TickSource clock = plat::tickCount);
    ~cTimerLib() { reset(); }

    int init(int32_t ticksPerSecond);
    void start();
    void stop();
    void setTicks(int32_t ticks);
    int32_t getTicks() const;
    void reset();

    bool running() const { return running_.load() != 0; }
    int32_t rate() const { return rate_.load(); }

private:
    // Only the main thread changes the clock; the sound loader and the game
    // room's threads read it, so every field is an atomic. Writers store the
    // base or held value before the running flag that makes a reader use it.
    plat::TickSource clock_;
    std::atomic<int32_t> base_{0};
    std::atomic<int32_t> held_{0};
    std::atomic<int32_t> rate_{1000};
    std::atomic<int32_t> running_{0};
};

extern cTimerLib* timerLib;
