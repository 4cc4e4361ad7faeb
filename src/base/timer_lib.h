// The game's clock: ticks at a chosen rate over the 32-bit millisecond count.
#pragma once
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

    bool running() const { return running_ != 0; }
    int32_t rate() const { return rate_; }

private:
    plat::TickSource clock_;
    int32_t base_ = 0;
    int32_t held_ = 0;
    int32_t rate_ = 1000;
    int32_t running_ = 0;
};

extern cTimerLib* timerLib;
