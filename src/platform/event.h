// Events that threads wait on, with the auto- or manual-reset kind that each
// user names.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

class Event {
public:
    enum class Reset { Auto, Manual };
    explicit Event(Reset kind) : manual_(kind == Reset::Manual) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // Without waiting: true when set (an auto-reset event is then consumed).
    bool tryWait();
    // True when the event was set within `ms` milliseconds; an auto-reset
    // event is consumed by the waiter that sees it.
    bool wait(uint32_t ms);
    bool isSet() const;
    // Sets `listener` too whenever this event is set, so that one thread can
    // wait for any of several events (null: none).
    void forwardTo(Event* listener);

private:
    Event* listener_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
    bool manual_;
};

}  // namespace plat
