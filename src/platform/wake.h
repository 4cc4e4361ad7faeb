// A descriptor that a worker polls beside its sockets, so that either a
// datagram or another thread's signal ends its wait.
#pragma once
#include <cstdint>

namespace plat {

class WakeDescriptor {
public:
    WakeDescriptor();
    ~WakeDescriptor();
    WakeDescriptor(const WakeDescriptor&) = delete;
    WakeDescriptor& operator=(const WakeDescriptor&) = delete;

    // -1 when the system gave none.
    int descriptor() const { return descriptor_; }
    // Safe from any thread; signals before a wait are not lost.
    void signal();
    // Clears the signals so far (the wait's auto-reset).
    void drain();

private:
    int descriptor_ = -1;
};

// Waits up to `ms` until one of `descriptors` can be read. Returns how many
// can (0 on time-out); sets ready[i] for each when `ready` is given.
int waitReadable(const int* descriptors, int count, uint32_t ms, bool* ready);

}  // namespace plat
