// The simulated machines' shared clock and its idle wait.
#include "sim/shared_clock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include "sim/pipe_transport.h"

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

uint32_t* futexWord(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

// Sleeps until `word` moves from `seen` or a millisecond passes: a few
// changes (a message's second half, a machine that failed) wake nobody, and
// a waiter then looks again on its own.
void sleepOn(std::atomic<uint32_t>& word, uint32_t seen) {
    timespec limit{0, 1000000};
    syscall(SYS_futex, futexWord(word), FUTEX_WAIT, seen, &limit, nullptr, 0);
}

}  // namespace

void cSharedClock::announce(tSharedClockState& state) {
    state.events.fetch_add(1);
    syscall(SYS_futex, futexWord(state.events), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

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

// Messages on their way to this machine move into its inbox; a pass takes
// them once the clock has moved on (what was posted at a time is read from
// the next), so they do not end the wait.
void cSharedClock::takeArrivals(uint32_t generation) {
    state_.idleAt[self_].store(0);
    transport_->collect();
    state_.idleAt[self_].store(generation);
}

void cSharedClock::idle() {
    const uint32_t g = state_.generation.load();
    state_.idleAt[self_].store(g);
    for (;;) {
        const uint32_t seen = state_.events.load();
        // Every machine is done: nobody moves the clock any more.
        if (state_.generation.load() != g || state_.finished.load() >= state_.machines) return;
        if (transport_) {
            // A backlog the pipes had no room for goes on while this machine
            // waits: its receivers wait for it.
            transport_->flush();
            if (state_.inbound[self_].load() > 0) takeArrivals(g);
        }
        if (state_.failed.load() > 0 || everyoneWaits(g)) {
            // One word moves the clock and its time at once: a machine that
            // woke between two stores would run its pass at the old time.
            uint32_t expected = g;
            if (state_.generation.compare_exchange_strong(expected, g + 1)) announce(state_);
            return;
        }
        // Sleep rather than spin: more machines than cores still leave the
        // cores to the machines that have work. The wait ends as soon as the
        // clock moves or a message is posted; polling every 50 us instead
        // spent more of a run's time switching through the kernel than in
        // the turns.
        sleepOn(state_.events, seen);
    }
}
