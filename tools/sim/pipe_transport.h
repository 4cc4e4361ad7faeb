// The transport between simulated machines: a pipe each way between every
// pair, frames of int32 sender, int32 length, uint32 time posted (the shared
// clock's) and the bytes, and a loss model
// of its own for the unreliable sends. Every message posted is counted on the
// shared clock until it is in its receiver's inbox.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "net/protocol_transport.h"
#include "sim/shared_clock.h"

class cPipeTransport final : public cProtocolTransport {
public:
    // Loses `lossPercent` of the unreliable sends, drawn from a seed of the machine's own.
    cPipeTransport(tSharedClockState& clock, int self, int machines, int lossPercent);

    // The non-blocking ends of the pipes from and to machine `other`.
    void connect(int other, int readEnd, int writeEnd);

    int send(int32_t to, const void* data, int32_t length) override { return post(to, data, length, false); }
    int sendGuaranteed(int32_t to, const void* data, int32_t length) override { return post(to, data, length, true); }
    int receive(int32_t& from, void* buffer, int32_t& length) override;
    int32_t maxMessage() const override { return 4096; }

    // Writes what the pipes had no room for so far.
    void flush();
    // Moves every whole message that has arrived into the inbox; how many came.
    int collect();

private:
    uint32_t draw();
    int post(int32_t to, const void* data, int32_t length, bool guaranteed);
    int readFrom(int machine);

    tSharedClockState& clock_;
    int self_, machines_, loss_;
    uint32_t seed_;
    int in_[kSimMaxMachines] = {};
    int out_[kSimMaxMachines] = {};
    std::vector<uint8_t> outbox_[kSimMaxMachines];
    std::vector<uint8_t> partial_[kSimMaxMachines];
    static constexpr size_t kFrameHeader = 12;
    struct tInMessage {
        int32_t sender = 0;
        uint32_t postedMs = 0;
        std::vector<uint8_t> bytes;
    };
    std::deque<tInMessage> inbox_;
};
