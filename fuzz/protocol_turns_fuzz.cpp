// Fuzz target: messages into a running three-machine lockstep session (a
// host and two clients on the loop transport). Input: records of {sender
// selector, receiver selector, u16 length, bytes}. A message that a receiver
// refuses leaves its statistics untouched; every turn it holds stays
// well-formed; every block it hands out fits the reader and names a player.
#include <cstring>
#include <memory>

#include "base/byte_codec.h"
#include "base/timer_lib.h"
#include "fuzz_support.h"
#include "net/loop_transport.h"
#include "net/protocol.h"

namespace {

uint32_t clockMs = 1000;
uint32_t fakeClock() { return clockMs; }

const int32_t kIds[3] = {1, 2, 3};
const int32_t kSenders[5] = {1, 2, 3, 0, 77};  // players, the transport, a stranger

struct tMachine {
    cTimerLib timer{fakeClock};
    cProtocol protocol;
};

void checkTurns(cProtocol& p) {
    uint8_t record[kTurnRecordBytes];
    for (int32_t turn = p.currentTurn(); turn <= p.lastTurn(); ++turn) {
        int32_t length = sizeof record;
        if (!p.turnRecord(turn, record, length)) continue;
        FUZZ_CHECK(checkTurnRecord(record, length, 3) == 1);
        FUZZ_CHECK(ByteReader(record, size_t(length)).i32(0) == turn);
    }
}

void runTurns(cProtocol& p) {
    int32_t out = 0;
    while (p.nextTick(out) == 2) {
        // Every machine measures each turn alike, so a peer's checksum that
        // differs can only come from the input.
        p.setTurnChecksum(out, out * 7 + 1);
        uint8_t buffer[64];
        int32_t length = sizeof buffer;
        int32_t sender = 0;
        while (p.nextOrder(buffer, length, sender)) {
            FUZZ_CHECK(length > 0 && length <= int32_t(sizeof buffer));
            FUZZ_CHECK(sender >= 1 && sender <= 3);
            length = sizeof buffer;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzStartHeap();
    const tProtocolSizes& sizes = kBattleProtocolSizes;
    cLoopNetwork network(fakeClock);
    std::unique_ptr<tMachine> machines[3];
    for (int32_t i = 0; i < 3; ++i) {
        machines[i] = std::make_unique<tMachine>();
        machines[i]->timer.init(1000);
        FUZZ_CHECK(machines[i]->protocol.init(network.join(kIds[i]), &machines[i]->timer, sizes) == 1);
        tProtocolParams params;
        params.playerIds = kIds;
        params.playerCount = 3;
        params.hostId = 1;
        params.localId = kIds[i];
        params.redundantTurns = 1;
        FUZZ_CHECK(machines[i]->protocol.beginStart(params) == -1);
    }
    // The three machines run their start handshake together on the fake clock.
    for (int32_t ms = 0, waiting = 3; waiting > 0; ++ms, ++clockMs) {
        FUZZ_CHECK(ms < 10000);
        waiting = 0;
        for (auto& m : machines) {
            const int result = m->protocol.pumpStart();
            FUZZ_CHECK(result != 0);
            waiting += result < 0 ? 1 : 0;
        }
    }
    ByteReader in(data, size);
    size_t at = 0;
    while (in.fits(at, 4)) {
        const int32_t from = kSenders[in.u8(at) % 5];
        const int32_t to = in.u8(at + 1) % 3;
        const size_t length = in.u16(at + 2) % 4097;
        const uint8_t* bytes = in.at(at + 4, length);
        if (!bytes) break;
        at += 4 + length;
        cProtocol& target = machines[to]->protocol;
        target.pump();  // takes what the others sent, so only this message follows
        const tProtocolStats before = target.stats();
        network.inject(from, kIds[to], bytes, int32_t(length));
        target.pump();
        // Turn packets count only from the host; strangers count for nothing.
        const bool turnFromOther = to != 0 && from != 1 && length >= 4 && ByteReader(bytes, length).i32(0) >= 0;
        if (from == 77 || turnFromOther) FUZZ_CHECK(std::memcmp(&before, &target.stats(), sizeof before) == 0);
        checkTurns(target);
        runTurns(target);
        clockMs += 7;
        for (auto& m : machines) m->protocol.pump();
    }
    return 0;
}
