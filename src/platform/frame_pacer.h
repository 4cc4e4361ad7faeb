// Paces a drawing loop at the display's refresh rate: a pass that would draw
// sooner waits for its slot instead of drawing frames nobody sees.
#pragma once
#include <cstdint>

namespace plat {

class FramePacer {
public:
    // Frames per second when the display does not tell its refresh rate.
    static constexpr int kDefaultRate = 60;
    // Rates outside these bounds are not believed: a wrong report must not
    // stop the game nor let it spin.
    static constexpr int kLowestRate = 30;
    static constexpr int kHighestRate = 240;

    // `rate` 0 takes the display's refresh rate.
    explicit FramePacer(int rate = 0);

    // Waits, on the platform's clock, until the next frame's slot has come.
    void waitForFrame();
    // Frames per second this pacer holds to.
    int rate() const { return rate_; }

private:
    int rate_;
    // Due time of the next slot, in microseconds of the platform's clock.
    int64_t dueUs_ = -1;
};

// The rate a pacer of `reported` Hz holds to.
int pacedRate(int reported);

}  // namespace plat
