// Malformed and foreign protocol messages: each is refused and changes
// nothing on the machine that receives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "net/protocol.h"
#include "log_capture.h"
#include "protocol_rig.h"

namespace {

using tBytes = std::vector<uint8_t>;

// Casting to uint32_t keeps the bit pattern of a negative value, so control code -19 goes out as
// the four bytes ED FF FF FF.
void putI32(tBytes& out, int32_t value) {
    uint8_t le[4];
    storeLe(le, uint32_t(value));
    out.insert(out.end(), le, le + 4);
}

// The stated length and the bytes that really follow are separate fields so that a case can make
// them disagree: {1, 40, 4} names slot 1, claims 40 bytes and supplies 4.
struct tEntry {
    uint8_t slot;
    int32_t length;       // the length written
    int32_t bytesPresent;  // the bytes that follow
};

// Lays out one turn's record: the turn, a zero 32-bit word, a one-byte entry count, then for each
// entry its slot, a 16-bit length and the filler. That is 9 bytes plus 3 and the payload per
// entry, so a single {1, 4, 4} makes 16 bytes.
tBytes record(int32_t turn, std::initializer_list<tEntry> entries) {
    tBytes out;
    putI32(out, turn);
    putI32(out, 0);
    out.push_back(uint8_t(entries.size()));
    for (const tEntry& e : entries) {
        out.push_back(e.slot);
        uint8_t length[2];
        // The length is narrowed to 16 bits, so a case can claim at most 65535.
        storeLe(length, uint16_t(e.length));
        out.insert(out.end(), length, length + 2);
        out.insert(out.end(), size_t(e.bytesPresent), 0x5A);
    }
    return out;
}

// The count is written as given and not taken from the records, which lets a case announce two
// records and carry one.
tBytes packet(int32_t count, std::initializer_list<tBytes> records) {
    tBytes out;
    putI32(out, count);
    for (const tBytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

tBytes control(int32_t code, tBytes rest) {
    tBytes out;
    putI32(out, code);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// What a receiving machine shows of its state.
struct tSnapshot {
    // Part of the comparison, so a refused message must leave these counters alone too. offences()
    // is not captured here, because a refusal is expected to raise it.
    tProtocolStats stats;
    int32_t lastTurn, currentTurn, hostId, state, pending;
    bool host;
    bool active[3];
    tPlayerLatency rows[kProtocolMaxPlayers];
    int32_t rowCount;

    explicit tSnapshot(const cProtocol& p)
        : stats(p.stats()), lastTurn(p.lastTurn()), currentTurn(p.currentTurn()), hostId(p.hostId()),
          state(p.state()), pending(p.pendingOwnOrders()), host(p.isHost()) {
        // Three slots are enough because the hardening cases run in sessions of three machines.
        for (int32_t i = 0; i < 3; ++i) active[i] = p.playerActive(i);
        // playerLatencies may fill fewer rows than the array holds. Zeroing them all first gives
        // the unfilled ones a fixed content, without which the memcmp in operator== would read
        // indeterminate bytes.
        std::memset(rows, 0, sizeof rows);
        rowCount = p.playerLatencies(rows);
    }
    bool operator==(const tSnapshot& o) const {
        return std::memcmp(&stats, &o.stats, sizeof stats) == 0 && lastTurn == o.lastTurn &&
               currentTurn == o.currentTurn && hostId == o.hostId && state == o.state && pending == o.pending &&
               host == o.host && std::memcmp(active, o.active, sizeof active) == 0 && rowCount == o.rowCount &&
               std::memcmp(rows, o.rows, sizeof rows) == 0;
    }
};

// Machine indexes count from 0 and player ids from 1, so machine 1 is player 2. The builders
// capture nothing, which is what lets the lambdas convert to a plain function pointer.
struct tCase {
    const char* what;
    int32_t target;  // machine index: 0 the host, 1 a client
    int32_t from;    // player id (1 the host, 2 and 3 clients, 0 the transport)
    // The message, given the receiver's next turn.
    tBytes (*build)(int32_t nextTurn);
};

// A message should break just the rule it is named for, or another check could refuse it first and
// hide the one meant. The record over 2,048 bytes uses blocks of 510, below the 513 refused by
// itself: 9 + 4 * (3 + 510) = 2061.
const tCase kCases[] = {
    {"a turn packet from a client", 1, 3, [](int32_t t) { return packet(1, {record(t, {{1, 4, 4}})}); }},
    {"a turn packet from outside the session", 1, 77, [](int32_t t) { return packet(1, {record(t, {})}); }},
    {"a turn packet with no record", 1, 1, [](int32_t) { return packet(0, {}); }},
    {"a record count beyond the records", 1, 1, [](int32_t t) { return packet(2, {record(t, {{1, 4, 4}})}); }},
    {"an entry longer than the packet", 1, 1, [](int32_t t) { return packet(1, {record(t, {{1, 40, 4}})}); }},
    {"an entry for a slot beyond the players", 1, 1, [](int32_t t) { return packet(1, {record(t, {{3, 4, 4}})}); }},
    {"a block longer than the command buffer", 1, 1,
     [](int32_t t) { return packet(1, {record(t, {{1, 513, 513}})}); }},
    {"bytes after the last record", 1, 1,
     [](int32_t t) {
         // A well-formed packet of 4 + 16 bytes from the host, so the extra byte at the end is its
         // only fault.
         tBytes p = packet(1, {record(t, {{1, 4, 4}})});
         p.push_back(0);
         return p;
     }},
    {"records of turns that do not follow", 1, 1,
     [](int32_t t) { return packet(2, {record(t, {}), record(t + 2, {})}); }},
    {"a record over 2,048 bytes", 1, 1,
     [](int32_t t) { return packet(1, {record(t, {{1, 510, 510}, {1, 510, 510}, {2, 510, 510}, {0, 510, 510}})}); }},
    {"a latency table from a client", 1, 3, [](int32_t) { return control(-19, tBytes(12, 7)); }},
    {"a latency table of the wrong length", 1, 1, [](int32_t) { return control(-19, tBytes(8, 7)); }},
    {"a drop notice from a client", 1, 3, [](int32_t) { return control(-13, {0}); }},
    {"a drop notice naming no slot", 1, 1, [](int32_t) { return control(-13, {9}); }},
    {"a drop notice of the wrong length", 1, 1, [](int32_t) { return control(-13, {2, 0}); }},
    {"a message shorter than its code", 1, 1, [](int32_t) { return tBytes{1, 0}; }},
    {"an unknown control code", 1, 1, [](int32_t) { return control(-5, {}); }},
    {"a chat without text", 1, 3, [](int32_t) { return control(-12, {}); }},
    {"a last-turn report of the wrong length", 1, 3, [](int32_t) { return control(-15, {}); }},
    {"a new-host message of the wrong length", 1, 3, [](int32_t) { return control(-16, {1}); }},
    {"a leaving message of the wrong length", 1, 1, [](int32_t) { return control(-14, {0}); }},
    {"a transport notice of the wrong size", 1, 0, [](int32_t) { return control(5, {}); }},
    {"an empty order block", 0, 2, [](int32_t) { return control(0, {0, 0, 0}); }},
    {"an order block longer than the command buffer", 0, 2,
     [](int32_t) {
         // The same seven bytes that form the empty order block above, here followed by 513 bytes
         // of payload.
         tBytes b = control(0, {0, 0, 0});
         b.insert(b.end(), 513, 1);
         return b;
     }},
    {"an order block from outside the session", 0, 77, [](int32_t) { return control(0, {0, 0, 0, 1, 2}); }},
    {"a resend request for a future turn", 0, 2,
     [](int32_t t) {
         // The request has its full four-byte turn, leaving the turn number itself as the reason
         // to refuse it.
         tBytes b;
         putI32(b, t + 50);
         return control(-10, b);
     }},
    {"a keep-alive of the wrong length", 0, 2, [](int32_t) { return control(-11, {0}); }},
};

TEST(Hardening, EveryMalformedOrForeignMessageIsRefusedWithNoStateChange) {
    for (const tCase& c : kCases) {
        // A fresh session per case keeps one message's effects from reaching the next.
        rig::cSession s(3);
        s.run(100);
        cProtocol& target = *s.at(c.target).protocol;
        tProtocolEvent event;
        while (target.nextEvent(event)) {
        }
        // Takes in whatever the run left queued before the snapshot, so that a later difference
        // can be put down to the injected message.
        target.pump();
        const tSnapshot before(target);
        // Built for the turn the receiver expects next, so a turn packet is not turned away merely
        // for being stale.
        const tBytes message = c.build(target.lastTurn() + 1);
        s.network().inject(c.from, c.target + 1, message.data(), int32_t(message.size()));
        target.pump();
        EXPECT_TRUE(tSnapshot(target) == before) << c.what;
        EXPECT_EQ(target.nextEvent(event), 0) << c.what;
        char text[64];
        int32_t length = sizeof text;
        int32_t sender = 0;
        EXPECT_EQ(target.nextChat(text, length, sender), 0) << c.what;
        // Nothing reached a turn: every machine runs on with empty turns.
        ASSERT_TRUE(s.runUntilTurn(target.lastTurn() + 3)) << c.what;
        // The test issues no orders, so a block in any machine's turns could only have come from
        // the injected message.
        for (int32_t i = 0; i < 3; ++i)
            for (const auto& [turn, blocks] : s.at(i).turns) EXPECT_TRUE(blocks.empty()) << c.what << " turn " << turn;
    }
}

// A client that keeps sending turns as if it were the host: every one is
// dropped, and the log names it once.
TEST(Hardening, APlayerSendingTheHostsMessagesIsLoggedOnce) {
    // Declared before the session, so it is destroyed after it and the log stays redirected while
    // the session shuts down.
    tLogCapture capture;
    rig::cSession s(3);
    s.run(100);
    cProtocol& target = *s.at(1).protocol;
    for (int i = 0; i < 20; ++i) {
        // Well formed and for the next turn, which leaves the sender, player 3, as the only ground
        // for dropping it.
        const tBytes message = packet(1, {record(target.lastTurn() + 1, {{1, 4, 4}})});
        s.network().inject(3, 2, message.data(), int32_t(message.size()));
        target.pump();
    }
    // The counter rises with every dropped message, while the log below gets one line for all
    // twenty.
    EXPECT_EQ(target.offences(), 20u);
    const std::vector<std::string> logged = capture.lines("Lockstep protocol: dropped");
    // Must stop the test on failure, since the next check reads logged[0].
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("turns from a player who is not the host from player 3"), std::string::npos) << logged[0];
}

}  // namespace
