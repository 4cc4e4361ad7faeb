// The simulated machines' shared clock and its idle wait.
#include "sim/shared_clock.h"

#include <unistd.h>

#include "sim/pipe_transport.h"

cSharedClock::cSharedClock(tSharedClockState& state, int self, cPipeTransport* transport)
    : state_(state), self_(self), transport_(transport) {}

// The messages are read before the marks: a machine clears its mark before it
// takes a message. A machine may post and be back at its wait while the
// others are being read, so the count of posts must not have moved meanwhile.
bool cSharedClock::everyoneWaits(uint32_t generation) const {
    const uint32_t posted = state_.posted.load();
    int32_t onTheirWay = 0;
    for (int m = 0; m < state_.machines; ++m) onTheirWay += state_.inbound[m].load();
    if (onTheirWay > 0) return false;
    for (int m = 0; m < state_.machines; ++m)
        if (state_.idleAt[m].load() != generation) return false;
    return state_.posted.load() == posted;
}

// Messages on their way to this machine: true when whole ones reached its
// inbox, for a pass to take at this time.
bool cSharedClock::takeArrivals(uint32_t generation) {
    state_.idleAt[self_].store(0);
    if (transport_->collect() > 0) return true;
    state_.idleAt[self_].store(generation);  // only part of one so far
    return false;
}

void cSharedClock::idle() {
    const uint32_t g = state_.generation.load();
    state_.idleAt[self_].store(g);
    for (;;) {
        // Every machine is done: nobody moves the clock any more.
        if (state_.generation.load() != g || state_.finished.load() >= state_.machines) return;
        if (transport_) {
            // A backlog the pipes had no room for goes on while this machine
            // waits: its receivers wait for it.
            transport_->flush();
            if (state_.inbound[self_].load() > 0 && takeArrivals(g)) return;
        }
        if (state_.failed.load() > 0 || everyoneWaits(g)) {
            uint32_t expected = g;
            if (state_.generation.compare_exchange_strong(expected, g + 1)) state_.ms.fetch_add(kStepMs);
            return;
        }
        // Sleep briefly rather than spin: more machines than cores still
        // leave the cores to the machines that have work.
        usleep(50);
    }
}
