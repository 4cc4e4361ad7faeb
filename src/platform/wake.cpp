// The wake descriptor is an eventfd; the wait is one poll over it and the sockets.
#include "platform/wake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

namespace plat {

WakeDescriptor::WakeDescriptor() : descriptor_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeDescriptor::~WakeDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void WakeDescriptor::signal() {
    const uint64_t one = 1;
    // A full counter already wakes the waiter, so a failed write loses nothing.
    if (descriptor_ >= 0 && ::write(descriptor_, &one, sizeof one) < 0) return;
}

void WakeDescriptor::drain() {
    uint64_t count = 0;
    // Nothing to read is the same as drained.
    if (descriptor_ >= 0 && ::read(descriptor_, &count, sizeof count) < 0) return;
}

int waitReadable(const int* descriptors, int count, uint32_t ms, bool* ready) {
    std::vector<pollfd> polled(size_t(count > 0 ? count : 0));
    for (size_t i = 0; i < polled.size(); ++i) polled[i] = pollfd{descriptors[i], POLLIN, 0};
    const int timeout = ms > 0x7FFFFFFFu ? -1 : int(ms);
    const int found = ::poll(polled.data(), nfds_t(polled.size()), timeout);
    if (ready)
        for (size_t i = 0; i < polled.size(); ++i) ready[i] = found > 0 && (polled[i].revents & POLLIN);
    return found > 0 ? found : 0;
}

}  // namespace plat
