// The in-process lockstep session used by the protocol tests.
#include "protocol_rig.h"

#include <gtest/gtest.h>

#include "global_heap.h"

namespace rig {

// Shared by every session in the process and not set back between them, so a time span needs a
// start value read beforehand.
uint32_t nowMs = 1000;

cSession::cSession(int32_t count, int32_t redundant, int32_t stepLength) : network_(fakeClock) {
    ensureHeap();
    std::vector<int32_t> ids;
    // A lone machine plays as id 0, though it still joins the network as 1.
    for (int32_t i = 1; i <= count; ++i) ids.push_back(count == 1 ? 0 : i);
    machines_.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        tMachine& m = machines_[size_t(i)];
        m.timer = std::make_unique<cTimerLib>(fakeClock);
        m.timer->init(1000);
        m.protocol = std::make_unique<cProtocol>();
        m.transport = network_.join(i + 1);
        EXPECT_EQ(m.protocol->init(m.transport, m.timer.get(), kSizes), 1);
        tProtocolParams params;
        params.playerIds = ids.data();
        params.playerCount = count;
        params.hostId = ids[0];
        params.localId = ids[size_t(i)];
        params.stepLength = stepLength;
        params.redundantTurns = redundant >= 0 ? redundant : redundantTurnsFor(count);
        // A lone player has started at once (1); with others, -1 means the handshake still has to
        // be pumped.
        EXPECT_EQ(m.protocol->beginStart(params), count == 1 ? 1 : -1);
    }
    startAll();
}

// Runs every machine's start handshake on the fake clock until all have started.
void cSession::startAll() {
    for (int32_t ms = 0; ms < 10000; ++ms) {
        bool waiting = false;
        for (tMachine& m : machines_) {
            const int result = m.protocol->pumpStart();
            EXPECT_NE(result, 0);
            waiting = waiting || result < 0;
        }
        if (!waiting) return;
        // Time moves only after every machine has pumped, so all of them see the same millisecond.
        nowMs += 1;
    }
    ADD_FAILURE() << "the start handshake did not finish";
}

void cSession::service(tMachine& m) {
    m.protocol->pump();
    int32_t out = 0;
    // Asked once per call, so a machine that is behind catches up over several milliseconds.
    const int result = m.protocol->nextTick(out);
    if (result == 1) m.ticks.push_back(out);
    if (result != 2) return;
    m.ticks.push_back(100 + out);
    if (checksum) m.protocol->setTurnChecksum(out, checksum(int32_t(&m - machines_.data()), out));
    // The entry is made even for a turn without blocks, because runUntilTurn takes the key's
    // presence as proof that the turn ran.
    std::vector<tBlock>& executed = m.turns[out];
    executed.clear();
    uint8_t buffer[4096];
    int32_t length = readBuffer;
    int32_t sender = 0;
    while (m.protocol->nextOrder(buffer, length, sender)) {
        executed.push_back({sender, std::vector<uint8_t>(buffer, buffer + length)});
        // nextOrder leaves the block's size in length, so the capacity is restored; otherwise a
        // 50-byte block would leave only 50 bytes for the next.
        length = readBuffer;
    }
}

void cSession::tick() { tickSome(~0u); }

void cSession::tickSome(uint32_t mask) {
    nowMs += 1;
    for (size_t i = 0; i < machines_.size(); ++i)
        if (mask >> i & 1u) service(machines_[i]);
}

bool cSession::runUntilTurn(int32_t turn, int32_t limitMs) {
    for (int32_t i = 0; i < limitMs; ++i) {
        bool all = true;
        // Tested before each tick, so a turn already run by all costs no time.
        for (tMachine& m : machines_) all = all && m.turns.count(turn) != 0;
        if (all) return true;
        tick();
    }
    return false;
}

std::vector<uint8_t> block(int32_t length, uint8_t first) {
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // Values wrap at 256: first 250 and length 8 give 250 to 255, then 0 and 1.
    for (int32_t i = 0; i < length; ++i) bytes[size_t(i)] = uint8_t(first + i);
    return bytes;
}

}  // namespace rig
