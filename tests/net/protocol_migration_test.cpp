// Keeping a session together: the watch over silent players and a silent host,
// the election of a new host, playing on alone, and the checksum a turn carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/byte_codec.h"
#include "net/protocol.h"
#include "protocol_rig.h"

namespace {

using rig::cSession;

std::vector<tProtocolEvent> drainEvents(cProtocol& p) {
    std::vector<tProtocolEvent> out;
    tProtocolEvent event;
    while (p.nextEvent(event)) out.push_back(event);
    return out;
}

int32_t countEvents(const std::vector<tProtocolEvent>& events, int32_t code, int32_t playerId) {
    return int32_t(std::count_if(events.begin(), events.end(),
                                 [&](const tProtocolEvent& e) { return e.code == code && e.playerId == playerId; }));
}

// The machines by index ran the same blocks in every turn they all ran from `from` on.
void expectSameTurnsFrom(cSession& s, const std::vector<int32_t>& machines, int32_t from) {
    int32_t upTo = INT32_MAX;
    for (int32_t m : machines) upTo = std::min(upTo, s.at(m).turns.rbegin()->first);
    ASSERT_GE(upTo, from + 5) << "the survivors ran too few turns";
    for (int32_t turn = from; turn <= upTo; ++turn)
        for (int32_t m : machines) ASSERT_EQ(s.at(m).turns[turn], s.at(machines[0]).turns[turn]) << "turn " << turn;
}

std::vector<uint8_t> newHostClaim(std::vector<uint8_t> activeFlags) {
    std::vector<uint8_t> out(4);
    ByteWriter(out.data(), 4).i32(0, PROTOMSG_NEW_HOST);
    out.insert(out.end(), activeFlags.begin(), activeFlags.end());
    return out;
}

std::vector<uint8_t> lastTurnReport(int32_t turn) {
    std::vector<uint8_t> out(8);
    ByteWriter writer(out.data(), 8);
    writer.i32(0, PROTOMSG_LAST_TURN);
    writer.i32(4, turn);
    return out;
}

// A player silent past twice the keep-alive interval (but not past the drop
// time-out) is reported lagging by the host once, 600 ticks after it was last
// heard, and recovered as soon as it is heard again; a host silent as long is
// waited for by the client and recovered with the next turn. Nobody is
// dropped and the turns go on alike.
TEST(Watch, SilenceShorterThanTheDropTimeOutIsReportedAndRecoveredNotDropped) {
    struct Case {
        const char* what;
        int32_t silentId;
        int32_t watcher;  // machine index
        int32_t lagCode, backCode;
        int32_t backWithinMs;
    };
    for (const Case c : {Case{"a silent client", 2, 0, PROTOEV_PLAYER_LAGGING, PROTOEV_PLAYER_RECOVERED, 303},
                         Case{"a silent host", 1, 1, PROTOEV_WAITING_HOST, PROTOEV_HOST_RECOVERED, 100}}) {
        SCOPED_TRACE(c.what);
        cSession s(2);
        enum { kBefore, kSilent, kAfter } phase = kBefore;
        uint32_t lastThrough = 0;  // the last message heard before the silence
        s.network().setDropFilter([&](int32_t from, int32_t, const uint8_t*, int32_t) {
            if (from != c.silentId) return false;
            if (phase == kBefore) lastThrough = rig::nowMs;
            return phase == kSilent;
        });
        ASSERT_TRUE(s.runUntilTurn(5));
        s.run(700);  // keep-alives flow
        cProtocol& watcher = *s.at(c.watcher).protocol;
        drainEvents(watcher);
        phase = kSilent;
        const uint32_t silenceStart = rig::nowMs;
        uint32_t lagAt = 0;
        uint32_t backAt = 0;
        std::vector<tProtocolEvent> events;
        bool rowLagging = false;
        while (rig::nowMs < silenceStart + 1200 || (!backAt && rig::nowMs < silenceStart + 2000)) {
            if (rig::nowMs == silenceStart + 1200) phase = kAfter;
            s.tick();
            for (const tProtocolEvent& e : drainEvents(watcher)) {
                events.push_back(e);
                if (e.code == c.lagCode && !lagAt) lagAt = rig::nowMs;
                if (e.code == c.backCode && !backAt) backAt = rig::nowMs;
            }
            if (rig::nowMs == silenceStart + 1100) {
                tPlayerLatency rows[kProtocolMaxPlayers];
                const int32_t count = watcher.playerLatencies(rows);
                for (int32_t i = 0; i < count; ++i)
                    if (rows[i].playerId == c.silentId) rowLagging = rows[i].lagging != 0;
            }
        }
        EXPECT_NEAR(double(lagAt) - double(lastThrough), 601.0, 2.0);
        EXPECT_TRUE(rowLagging) << "the latency rows show the silent player lagging";
        ASSERT_NE(backAt, 0u);
        EXPECT_LE(backAt - (silenceStart + 1200), uint32_t(c.backWithinMs));
        EXPECT_EQ(countEvents(events, c.lagCode, c.silentId), 1);
        EXPECT_EQ(countEvents(events, c.backCode, c.silentId), 1);
        EXPECT_EQ(events.size(), 2u) << "no player left and no host was lost";
        tPlayerLatency rows[kProtocolMaxPlayers];
        const int32_t count = watcher.playerLatencies(rows);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(rows[0].lagging + rows[1].lagging, 0);
        const int32_t from = watcher.currentTurn();
        ASSERT_TRUE(s.runUntilTurn(from + 5));
        expectSameTurnsFrom(s, {0, 1}, from - 10);
    }
}

// Four machines lose their host (id 1). Every survivor must follow the same
// new host: the one holding the newest turn, the lowest slot among equals,
// and never a player that reported its last turn and then left.
TEST(Election, EverySurvivorFollowsTheSameActiveHost) {
    struct Case {
        const char* what;
        bool secondLeavesAfterReporting;
        bool fourthHoldsATurnMore;
        int32_t newHost;
    };
    for (const Case c : {Case{"equal last turns", false, false, 2}, Case{"the lowest reporter leaves", true, false, 3},
                         Case{"one machine holds a turn more", false, true, 4}}) {
        SCOPED_TRACE(c.what);
        cSession s(4);
        ASSERT_TRUE(s.runUntilTurn(10));
        if (c.fourthHoldsATurnMore) {
            s.network().setDropFilter([](int32_t from, int32_t to, const uint8_t* data, int32_t length) {
                return from == 1 && to != 4 && length >= 4 && ByteReader(data, size_t(length)).i32(0) >= 0;
            });
            for (int32_t ms = 0; ms < 100 && s.at(3).protocol->lastTurn() <= s.at(1).protocol->lastTurn(); ++ms)
                s.tick();
            ASSERT_GT(s.at(3).protocol->lastTurn(), s.at(1).protocol->lastTurn());
            s.network().setDropFilter(nullptr);
        }
        s.network().destroyPlayer(1);
        std::vector<int32_t> survivors = {1, 2, 3};
        if (c.secondLeavesAfterReporting) {
            // Ids 2 and 3 lose the host and exchange reports while id 4 hears
            // nothing yet; then id 2 leaves.
            for (int32_t ms = 0; ms < 5; ++ms) s.tickSome(0b0110);
            ASSERT_EQ(s.at(2).protocol->state(), PROTOSTATE_ELECTING);
            s.network().destroyPlayer(2);
            survivors = {2, 3};
        }
        s.run(2500);
        for (int32_t m : survivors) {
            SCOPED_TRACE(::testing::Message() << "machine id " << m + 1);
            cProtocol& p = *s.at(m).protocol;
            EXPECT_EQ(p.state(), PROTOSTATE_RUNNING);
            EXPECT_EQ(p.hostId(), c.newHost);
            EXPECT_EQ(p.isHost(), m + 1 == c.newHost);
            for (int32_t other : survivors) EXPECT_TRUE(p.playerActive(other)) << "slot " << other;
            EXPECT_FALSE(p.playerActive(0));
        }
        const int32_t from = s.at(survivors[0]).protocol->currentTurn();
        s.run(300);
        expectSameTurnsFrom(s, survivors, from);
    }
}

// An election waits for a report from every player still in the session: one
// player's report sent again counts once and does not end it early.
TEST(Election, AReportSentAgainCountsOnce) {
    cSession s(4);
    ASSERT_TRUE(s.runUntilTurn(5));
    s.network().destroyPlayer(1);
    cProtocol& p = *s.at(3).protocol;
    for (int32_t ms = 0; ms < 3; ++ms) s.tickSome(0b1000);
    ASSERT_EQ(p.state(), PROTOSTATE_ELECTING);
    const std::vector<uint8_t> report = lastTurnReport(p.lastTurn());
    for (int32_t again = 0; again < 3; ++again) {
        s.network().inject(2, 4, report.data(), int32_t(report.size()));
        for (int32_t ms = 0; ms < 3; ++ms) s.tickSome(0b1000);
        EXPECT_EQ(p.state(), PROTOSTATE_ELECTING) << "id 3 has not reported; sent " << again + 1 << " times";
    }
    s.network().inject(3, 4, report.data(), int32_t(report.size()));
    for (int32_t ms = 0; ms < 3; ++ms) s.tickSome(0b1000);
    EXPECT_EQ(p.state(), PROTOSTATE_AWAIT_HOST);
    EXPECT_EQ(p.awaitedHostId(), 2);
}

// A machine that has elected waits for the one it elected: a new-host claim
// from any other player leaves it waiting, the elected one's ends the wait.
TEST(Election, AfterElectingOnlyTheElectedPlayerCanClaimTheHostRole) {
    cSession s(4);
    ASSERT_TRUE(s.runUntilTurn(5));
    s.network().destroyPlayer(1);
    // Only id 4 runs; ids 2 and 3 report the same last turn as it holds.
    cProtocol& p = *s.at(3).protocol;
    for (int32_t ms = 0; ms < 3; ++ms) s.tickSome(0b1000);
    ASSERT_EQ(p.state(), PROTOSTATE_ELECTING);
    for (int32_t id : {2, 3}) {
        const std::vector<uint8_t> report = lastTurnReport(p.lastTurn());
        s.network().inject(id, 4, report.data(), int32_t(report.size()));
    }
    for (int32_t ms = 0; ms < 3; ++ms) s.tickSome(0b1000);
    ASSERT_EQ(p.state(), PROTOSTATE_AWAIT_HOST);
    ASSERT_EQ(p.awaitedHostId(), 2);
    drainEvents(p);

    const std::vector<uint8_t> claim = newHostClaim({0, 1, 1, 1});
    s.network().inject(3, 4, claim.data(), int32_t(claim.size()));
    s.tickSome(0b1000);
    EXPECT_EQ(p.state(), PROTOSTATE_AWAIT_HOST);
    EXPECT_EQ(p.hostId(), 1);
    EXPECT_TRUE(drainEvents(p).empty());

    s.network().inject(2, 4, claim.data(), int32_t(claim.size()));
    s.tickSome(0b1000);
    EXPECT_EQ(p.state(), PROTOSTATE_RUNNING);
    EXPECT_EQ(p.hostId(), 2);
    const std::vector<tProtocolEvent> events = drainEvents(p);
    EXPECT_EQ(countEvents(events, PROTOEV_NEW_HOST, 2), 1);
}

// On a client, playing on alone tells the others, takes the host role, drops
// every peer and forgets its checksums (a split left behind is not compared
// again); on the host it changes nothing.
TEST(Watch, ContinueAloneLeavesTheSessionOnAClientAndDoesNothingOnTheHost) {
    const int32_t delay = rig::kSizes.checksumDelay;
    for (const int32_t caller : {0, 1}) {
        SCOPED_TRACE(caller == 0 ? "the host" : "a client");
        cSession s(3);
        s.checksum = [](int32_t, int32_t turn) { return turn * 7 + 1; };
        ASSERT_TRUE(s.runUntilTurn(8));
        cProtocol& p = *s.at(caller).protocol;
        for (int32_t m = 0; m < 3; ++m) drainEvents(*s.at(m).protocol);
        // The local measure of the last turn run, and a carried one that differs.
        const int32_t measured = p.currentTurn() - 1;
        ASSERT_EQ(p.checkTurnChecksum(measured + 1 + delay, measured * 7 + 2), 0);
        ASSERT_TRUE(p.checksumsCompared());
        p.continueAlone();
        // Only a machine that now plays by itself stops measuring its turns.
        EXPECT_EQ(p.checksumsCompared(), caller == 0);
        s.run(300);
        const std::vector<tProtocolEvent> events = drainEvents(p);
        if (caller == 0) {
            EXPECT_TRUE(events.empty());
            EXPECT_TRUE(p.isHost());
            for (int32_t slot = 0; slot < 3; ++slot) EXPECT_TRUE(p.playerActive(slot));
            EXPECT_EQ(p.checkTurnChecksum(measured + 1 + delay, measured * 7 + 2), 0);
            expectSameTurnsFrom(s, {0, 1, 2}, measured);
            continue;
        }
        EXPECT_TRUE(p.isHost());
        EXPECT_EQ(p.hostId(), 2);
        EXPECT_EQ(p.state(), PROTOSTATE_RUNNING);
        EXPECT_EQ(countEvents(events, PROTOEV_PLAYER_LEFT, 1), 1);
        EXPECT_EQ(countEvents(events, PROTOEV_PLAYER_LEFT, 3), 1);
        EXPECT_FALSE(p.playerActive(0));
        EXPECT_FALSE(p.playerActive(2));
        EXPECT_EQ(p.checkTurnChecksum(measured + 1 + delay, measured * 7 + 2), 1);
        EXPECT_GT(p.currentTurn(), measured + 10) << "it plays on by itself";
        EXPECT_EQ(countEvents(drainEvents(*s.at(0).protocol), PROTOEV_PLAYER_LEFT, 2), 1);
        EXPECT_FALSE(s.at(2).protocol->playerActive(1));
        expectSameTurnsFrom(s, {0, 2}, measured);
    }
}

// Turn T carries the host's measure of turn T - 1 - delay; it is compared with
// the local one only when both exist and the local history still holds it.
TEST(Checksums, ACarriedChecksumIsComparedOnlyWithALocalMeasureItsHistoryHolds) {
    cSession s(1);
    ASSERT_TRUE(s.runUntilTurn(40));
    cProtocol& p = *s.at(0).protocol;
    const int32_t last = p.lastTurn();
    const int32_t delay = rig::kSizes.checksumDelay;
    p.setTurnChecksum(last - 3, 55);
    p.setTurnChecksum(last - 31, 9);  // the oldest entry
    p.setTurnChecksum(last - 32, 5);  // beyond the history: not kept
    struct Case {
        const char* what;
        int32_t measuredTurn;  // the turn whose measure is carried
        int32_t carried;
        int expected;
    };
    for (const Case c : {Case{"equal", last - 3, 55, 1}, Case{"different", last - 3, 56, 0},
                         Case{"none carried", last - 3, 0, 1}, Case{"no local measure", last - 2, 56, 1},
                         Case{"the oldest entry differs", last - 31, 10, 0},
                         Case{"older than the history", last - 32, 10, 1},
                         Case{"newer than the last turn", last + 1, 10, 1}}) {
        EXPECT_EQ(p.checkTurnChecksum(c.measuredTurn + 1 + delay, c.carried), c.expected) << c.what;
    }
}

}  // namespace
