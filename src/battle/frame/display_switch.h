// Changing the display mode inside a running battle: every section that
// depends on the mode is read again while a keep-alive thread services the
// lockstep protocol, so the other machines do not drop this one.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A thread that calls `pump` every `periodMs` until stopped; the stop wakes
// it at once and joins it.
class cKeepAlive {
public:
    cKeepAlive() = default;
    ~cKeepAlive() { stop(); }
    cKeepAlive(const cKeepAlive&) = delete;
    cKeepAlive& operator=(const cKeepAlive&) = delete;

    // False when the thread could not be started: the caller goes on without it.
    bool start(void (*pump)(), uint32_t periodMs);
    void stop();
    bool running() const { return thread_.joinable(); }
    int32_t pumps() const { return pumps_.load(); }
    // The longest time between two pumps, and from the start to the first.
    int32_t maxGapMs() const { return maxGapMs_.load(); }

private:
    void run(void (*pump)(), uint32_t periodMs);

    std::atomic<bool> keepRunning_{false};
    std::atomic<int32_t> pumps_{0}, maxGapMs_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

// The longest time the lockstep session goes without a pump across a display
// switch: from the battle loop's last pump before it, through the keep-alive
// thread's pumps, to the loop's first pump after it. Times are milliseconds of
// a steady clock; pumps may come from both threads.
class cPumpGap {
public:
    // A switch starts: the gaps from the last pump on are measured.
    void begin(int64_t nowMs);
    // A pump of the session, from the battle loop or the keep-alive thread.
    void pumped(int64_t nowMs);
    // The switch ended: the next pump (the battle loop's) is the last measured.
    void closeAtNextPump();
    int32_t maxGapMs() const;

private:
    mutable std::mutex mutex_;
    int64_t lastMs_ = 0, maxGapMs_ = 0;
    bool havePump_ = false, measuring_ = false, closing_ = false;
};

// The steady clock in milliseconds.
int64_t steadyMs();
// Services the lockstep protocol and notes the time of the pump.
void pumpSession();
// The longest time without a pump across the last display switch, once the
// battle loop has pumped after it (benchmarks read it).
int32_t lastSwitchPumpGapMs();

// Mode 0, 1 or 2 (640x480, 800x600, 1024x768); the current mode does nothing.
void switchDisplayMode(int32_t mode);
// After a saved game was loaded into the running battle: the sections of the
// side in the unchanged mode, with the side's colours.
void reloadAfterLoad(int32_t side, int32_t mode);
// The keep-alive of the last switch (benchmarks read its pumps).
const cKeepAlive& lastKeepAlive();
