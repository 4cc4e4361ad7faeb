// Auto- and manual-reset events over a mutex and a condition variable.
#include "platform/event.h"

#include <chrono>

namespace plat {

void Event::set() {
    Event* listener = nullptr;
    {
        std::lock_guard lock(mutex_);
        set_ = true;
        listener = listener_;
    }
    if (listener) listener->set();
    // A manual event releases every waiter, an auto event only one.
    if (manual_) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
}

void Event::reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool Event::tryWait() {
    std::lock_guard lock(mutex_);
    if (!set_) return false;
    if (!manual_) set_ = false;
    return true;
}

bool Event::wait(uint32_t ms) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; })) return false;
    if (!manual_) set_ = false;
    return true;
}

void Event::forwardTo(Event* listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener;
}

bool Event::isSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

}  // namespace plat
