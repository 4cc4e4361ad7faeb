// Frame pacing on the platform's clock, so that a test's clock paces it too.
#include "platform/frame_pacer.h"

#include "platform/clock.h"
#include "platform/window.h"

namespace plat {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

}  // namespace

int pacedRate(int reported) {
    if (reported < FramePacer::kLowestRate || reported > FramePacer::kHighestRate) return FramePacer::kDefaultRate;
    return reported;
}

FramePacer::FramePacer(int rate) : rate_(pacedRate(rate > 0 ? rate : refreshRate())) {}

void FramePacer::waitForFrame() {
    const int64_t period = kMicrosPerSecond / rate_;
    // The clock wraps at 32 bits; the pacer only compares nearby times.
    const int64_t nowUs = int64_t(tickCount()) * 1000;
    if (dueUs_ < 0 || nowUs - dueUs_ > period || dueUs_ - nowUs > period) {
        // The first frame, a pass that fell more than a frame behind (it
        // starts afresh rather than drawing the missed frames at once), or a
        // clock that wrapped or jumped.
        dueUs_ = nowUs + period;
        return;
    }
    if (dueUs_ > nowUs) sleepMs(uint32_t((dueUs_ - nowUs + 999) / 1000));
    dueUs_ += period;
}

}  // namespace plat
