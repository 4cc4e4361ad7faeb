// The full library comes with the input work; this holds the bindings that
// start-up and shutdown use. Keys reach the game through the hotspot
// library's key queue until then.
#pragma once
#include <cstdint>

class cGraphicsLib;
class cTimerLib;

class cInputLib {
public:
    cInputLib() = default;
    ~cInputLib() { release(); }
    cInputLib(const cInputLib&) = delete;
    cInputLib& operator=(const cInputLib&) = delete;

    // 1 ok; 0 without the graphics library or the timer it reads.
    int init(cGraphicsLib* graphics, cTimerLib* timer, int windowed);
    // Timer ticks a key is held before it repeats.
    void setRepeatDelay(int32_t ticks) { repeatDelay_ = ticks; }
    int32_t repeatDelay() const { return repeatDelay_; }
    bool initialised() const { return graphics_ != nullptr; }
    void release();

private:
    cGraphicsLib* graphics_ = nullptr;
    cTimerLib* timer_ = nullptr;
    int windowed_ = 0;
    int32_t repeatDelay_ = 0;
};

extern cInputLib* inputLib;
