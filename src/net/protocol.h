// The full lockstep protocol comes with the networking work; this holds the
// bindings and buffer sizes that start-up gives it. No session exists yet.
#pragma once
#include <cstdint>

class cCommunicationLib;
class cTimerLib;

struct tProtocolSizes {
    int32_t bytes[4];
    int32_t slots[4];
    int32_t reserved;
    int32_t turnDelay;
};

class cProtocol {
public:
    cProtocol() = default;
    ~cProtocol() { release(); }
    cProtocol(const cProtocol&) = delete;
    cProtocol& operator=(const cProtocol&) = delete;

    // 1 ok; 0 without the communication library or the timer.
    int init(cCommunicationLib* comm, cTimerLib* timer, const tProtocolSizes& sizes);
    const tProtocolSizes& sizes() const { return sizes_; }
    void release();

private:
    cCommunicationLib* comm_ = nullptr;
    cTimerLib* timer_ = nullptr;
    tProtocolSizes sizes_ = {};
};

extern cProtocol* protocol;
