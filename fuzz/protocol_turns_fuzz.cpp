// Fuzz target: messages into a running four-machine lockstep session (a
// host and three clients on the loop transport; four, so that a machine
// waiting for the host it elected can hear a claim from a third player). Input: records of {sender
// selector, receiver selector, u16 length, bytes}; a sender selector of 0xF0
// and above is an event in place of a message (4 bytes, no payload): the host
// or a client vanishes, or time passes while every machine runs, so host loss,
// elections and migration are reached with the election and new-host messages
// of the input. A message that a receiver refuses leaves its statistics
// untouched; every turn it holds stays well-formed; every block it hands out
// fits the reader and names a player; a machine that elected a host follows
// only that one or itself, and never elects a player it knows has left.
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

constexpr int32_t kMachines = 4;
const int32_t kIds[kMachines] = {1, 2, 3, 4};
const int32_t kSenders[6] = {1, 2, 3, 0, 77, 4};  // players, the transport, a stranger

struct tMachine {
    cTimerLib timer{fakeClock};
    cProtocol protocol;
};

void checkTurns(cProtocol& p) {
    uint8_t record[kTurnRecordBytes];
    for (int32_t turn = p.currentTurn(); turn <= p.lastTurn(); ++turn) {
        int32_t length = sizeof record;
        if (!p.turnRecord(turn, record, length)) continue;
        FUZZ_CHECK(checkTurnRecord(record, length, kMachines) == 1);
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
            FUZZ_CHECK(sender >= 1 && sender <= kMachines);
            length = sizeof buffer;
        }
    }
}

// The events a record can stand for in place of a message.
enum : uint8_t { kHostVanishes = 0xF0, kClientVanishes = 0xF1, kTimePasses = 0xF2 };

// One pump, checked across the election: a machine that has just elected
// waits for a player it still counts in the session; a machine that waited
// for its elected host ends up following that one, or itself alone.
void pumpChecked(cProtocol& p) {
    const int32_t stateBefore = p.state();
    const int32_t awaited = p.awaitedHostId();
    p.pump();
    if (stateBefore == PROTOSTATE_ELECTING && p.state() == PROTOSTATE_AWAIT_HOST)
        FUZZ_CHECK(p.playerActive(p.awaitedHostId() - 1));
    if (stateBefore == PROTOSTATE_AWAIT_HOST && p.state() == PROTOSTATE_RUNNING)
        FUZZ_CHECK(p.hostId() == awaited || p.hostId() == p.localId());
}

void runEvent(cLoopNetwork& network, std::unique_ptr<tMachine>* machines, uint8_t event, uint8_t arg,
              uint16_t span) {
    if (event == kHostVanishes) network.destroyPlayer(kIds[0]);
    if (event == kClientVanishes) network.destroyPlayer(kIds[1 + arg % (kMachines - 1)]);
    if (event != kTimePasses) return;
    // Up to 4 s, past the drop time-out, so elections and waits run out.
    for (int32_t ms = 0; ms < span % 4000; ms += 20) {
        clockMs += 20;
        for (int32_t i = 0; i < kMachines; ++i) {
            pumpChecked(machines[i]->protocol);
            runTurns(machines[i]->protocol);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzStartHeap();
    const tProtocolSizes& sizes = kBattleProtocolSizes;
    cLoopNetwork network(fakeClock);
    std::unique_ptr<tMachine> machines[kMachines];
    for (int32_t i = 0; i < kMachines; ++i) {
        machines[i] = std::make_unique<tMachine>();
        machines[i]->timer.init(1000);
        FUZZ_CHECK(machines[i]->protocol.init(network.join(kIds[i]), &machines[i]->timer, sizes) == 1);
        tProtocolParams params;
        params.playerIds = kIds;
        params.playerCount = kMachines;
        params.hostId = 1;
        params.localId = kIds[i];
        params.redundantTurns = 1;
        FUZZ_CHECK(machines[i]->protocol.beginStart(params) == -1);
    }
    // The machines run their start handshake together on the fake clock.
    for (int32_t ms = 0, waiting = kMachines; waiting > 0; ++ms, ++clockMs) {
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
        if (in.u8(at) >= kHostVanishes) {
            runEvent(network, machines, in.u8(at), in.u8(at + 1), in.u16(at + 2));
            at += 4;
            continue;
        }
        const int32_t from = kSenders[in.u8(at) % 6];
        const int32_t to = in.u8(at + 1) % kMachines;
        const size_t length = in.u16(at + 2) % 4097;
        const uint8_t* bytes = in.at(at + 4, length);
        if (!bytes) break;
        at += 4 + length;
        cProtocol& target = machines[to]->protocol;
        pumpChecked(target);  // takes what the others sent, so only this message follows
        const tProtocolStats before = target.stats();
        const int32_t hostBefore = target.hostId();
        const bool clientBefore = !target.isHost();
        network.inject(from, kIds[to], bytes, int32_t(length));
        pumpChecked(target);
        // Turn packets count only from the host; strangers count for nothing.
        const bool turnFromOther =
            clientBefore && from != hostBefore && length >= 4 && ByteReader(bytes, length).i32(0) >= 0;
        if (from == 77 || turnFromOther) FUZZ_CHECK(std::memcmp(&before, &target.stats(), sizeof before) == 0);
        checkTurns(target);
        runTurns(target);
        clockMs += 7;
        for (auto& m : machines) pumpChecked(m->protocol);
    }
    return 0;
}
