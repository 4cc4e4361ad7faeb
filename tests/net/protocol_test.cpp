// The lockstep protocol: the step clock, turns between simulated machines with
// loss and repeats, the limits on blocks, chat and packets, and events.
#include "net/protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "protocol_rig.h"

namespace {

using rig::block;
using rig::cSession;

// Every machine executed the same blocks in the same turns.
void expectSameTurns(cSession& s, int32_t upTo) {
    for (int32_t i = 1; i < s.size(); ++i)
        for (int32_t turn = 1; turn <= upTo; ++turn)
            ASSERT_EQ(s.at(i).turns[turn], s.at(0).turns[turn]) << "machine " << i << " turn " << turn;
}

// The blocks of one sender across the executed turns, in order.
std::vector<std::vector<uint8_t>> blocksOf(cSession& s, int32_t machine, int32_t sender, int32_t upTo) {
    std::vector<std::vector<uint8_t>> out;
    for (int32_t turn = 1; turn <= upTo; ++turn)
        for (const rig::tBlock& b : s.at(machine).turns[turn])
            if (b.sender == sender) out.push_back(b.bytes);
    return out;
}

TEST(StepClock, FollowsTheTimingTableFromTheFirstTurn) {
    // Step length 8, three steps a turn: the first turn opens at once; its
    // first step is due 8 later, the second 24 after that, then every 8.
    cSession s(1, 0, 8);
    struct {
        int32_t at;
        int32_t tick;  // step index, or 100 + turn
    } const expected[] = {{0, 101}, {8, 1}, {32, 2}, {40, 102}, {48, 1}, {56, 2}, {64, 103}, {72, 1}, {80, 2},
                          {88, 104}};
    const uint32_t start = rig::nowMs + 1;
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (int32_t ms = 0; ms <= 88; ++ms) {
        const size_t before = s.at(0).ticks.size();
        s.tick();
        for (size_t k = before; k < s.at(0).ticks.size(); ++k)
            seen.push_back({int32_t(rig::nowMs - start), s.at(0).ticks[k]});
    }
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k].first, expected[k].at) << k;
        EXPECT_EQ(seen[k].second, expected[k].tick) << k;
    }
    EXPECT_EQ(s.network().sent(), 0);  // one player: no traffic
}

TEST(StepClock, CatchesUpAtTheLeastSpacingAndRestartsAfterASpeedChange) {
    cSession s(1, 0, 8);
    s.run(100);
    // Stalled for 12 steps' worth: the due steps follow 2 ticks apart.
    rig::nowMs += 100;
    const size_t before = s.at(0).ticks.size();
    s.run(20);
    EXPECT_GE(s.at(0).ticks.size() - before, 6u);
    // A slower speed re-anchors on the latest turn: steps then come 16 apart.
    s.run(100);
    s.at(0).protocol->setTickLength(16);
    const size_t mark = s.at(0).ticks.size();
    s.run(96);
    EXPECT_LE(s.at(0).ticks.size() - mark, 7u);
    EXPECT_GE(s.at(0).ticks.size() - mark, 4u);
}

TEST(Turns, BlocksFromEveryMachineReachEveryMachineInTheSameTurns) {
    for (int32_t players : {2, 3, 8}) {
        cSession s(players);
        for (int32_t turn = 0; turn < 40; ++turn) {
            for (int32_t i = 0; i < players; ++i)
                ASSERT_EQ(s.at(i).protocol->sendOrders(block(5 + i, uint8_t(turn)).data(), 5 + i), 1);
            s.run(24);
        }
        ASSERT_TRUE(s.runUntilTurn(60));
        expectSameTurns(s, 60);
        for (int32_t i = 0; i < players; ++i) {
            const auto got = blocksOf(s, 0, i + 1, 60);
            ASSERT_EQ(got.size(), 40u) << players << " players, sender " << i;
            for (int32_t k = 0; k < 40; ++k) EXPECT_EQ(got[size_t(k)], block(5 + i, uint8_t(k)));
        }
    }
}

TEST(Turns, RandomLossAndDelayLoseNoBlockAndKeepEveryMachineInStep) {
    cSession s(4, 1);
    s.network().setLoss(25, 77);
    s.network().setDelay(20, 40);
    // The own-order history may fill while blocks wait for a resend; what
    // it took must arrive, once and in order.
    std::vector<std::vector<uint8_t>> taken[4];
    for (int32_t turn = 0; turn < 120; ++turn) {
        for (int32_t i = 0; i < 4; ++i) {
            const std::vector<uint8_t> b = block(40 + 100 * (turn % 5), uint8_t(turn));
            if (s.at(i).protocol->sendOrders(b.data(), int32_t(b.size()))) taken[i].push_back(b);
        }
        s.run(24);
    }
    s.network().setLoss(0, 1);
    ASSERT_TRUE(s.runUntilTurn(600));
    expectSameTurns(s, 600);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_GT(taken[i].size(), 60u);
        EXPECT_EQ(blocksOf(s, 0, i + 1, 600), taken[i]) << "sender " << i;
        EXPECT_EQ(s.at(i).protocol->pendingOwnOrders(), 0);
    }
    EXPECT_GT(s.network().lost(), 0);
    EXPECT_GT(s.at(0).protocol->stats().ordersRepeated + s.at(1).protocol->stats().ticksFailed, 0);
}

// Loses the first turn packet to player 2 that carries `turn` as its newest.
int32_t packetsLost = 0;

void loseNewestTurn(cSession& s, int32_t turn) {
    packetsLost = 0;
    s.network().setDropFilter([turn](int32_t from, int32_t to, const uint8_t* data, int32_t length) {
        if (from != 1 || to != 2 || length < 13 || packetsLost > 0) return false;
        ByteReader reader(data, size_t(length));
        const int32_t count = reader.i32(0);
        int32_t at = 4;
        for (int32_t k = 0; k + 1 < count; ++k) at += turnRecordSize(data + at, length - at);
        if (count < 1 || reader.i32(size_t(at)) != turn) return false;
        packetsLost += 1;
        return true;
    });
}

TEST(Turns, AMissedPacketIsCoveredByTheRepeatOrAskedForAgain) {
    {
        // Two players repeat one older turn: the next packet brings both.
        cSession s(2);
        loseNewestTurn(s, 5);
        ASSERT_TRUE(s.runUntilTurn(12));
        EXPECT_EQ(packetsLost, 1);
        const tProtocolStats& client = s.at(1).protocol->stats();
        EXPECT_EQ(+client.ticksFailed, 0);  // packed: taken by value
        int32_t missed = 0;
        for (uint8_t entry : client.lossWindow) missed += entry;
        EXPECT_EQ(missed, 1);
        EXPECT_EQ(+client.avgPacketLoss, 2.0f);
        expectSameTurns(s, 12);
    }
    {
        // Without repeats the client finds a gap and asks from the missing turn.
        cSession s(2, 0);
        loseNewestTurn(s, 5);
        ASSERT_TRUE(s.runUntilTurn(12));
        EXPECT_EQ(+s.at(1).protocol->stats().ticksFailed, 1);
        EXPECT_GE(+s.at(0).protocol->stats().maxTick, 2);
        expectSameTurns(s, 12);
    }
}

TEST(Turns, TheFirstReturnedBlockFillsTheLatencyWindow) {
    cSession s(2);
    s.network().setDelay(30);
    s.run(50);
    s.at(1).protocol->sendOrders(block(8, 1).data(), 8);
    ASSERT_TRUE(s.runUntilTurn(10));
    const tProtocolStats& stats = s.at(1).protocol->stats();
    EXPECT_GT(+stats.latencySamples[0], 0);
    for (int32_t i = 1; i < kLatencySampleCount; ++i) EXPECT_EQ(+stats.latencySamples[i], +stats.latencySamples[0]);
    EXPECT_LE(s.at(1).protocol->extraDelay(), 120);
}

TEST(Pacing, TheExtraDelayMovesAnEighthOfTheGapAndAtLeastOneMillisecond) {
    struct Case { int32_t current, target, next; };
    const Case cases[] = {
        {0, 100, 12}, {0, 16, 2}, {0, 15, 1}, {0, 7, 1}, {0, 1, 1}, {40, 40, 40},
        {100, 0, 88}, {16, 0, 14}, {15, 0, 14}, {7, 0, 6}, {1, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(stepExtraDelay(c.current, c.target), c.next) << c.current << " " << c.target;
}

TEST(Pacing, AnUnconfirmedBlockGoesAgainOnlyAfterMoreThanTheResendTurns) {
    struct Case { int32_t lastTurn, sentFor, resendTurns; bool due; };
    const Case cases[] = {{12, 10, 2, false}, {13, 10, 2, true}, {10, 10, 0, false}, {11, 10, 0, true}, {9, 10, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(resendDue(c.lastTurn, c.sentFor, c.resendTurns), c.due) << c.lastTurn << " " << c.resendTurns;
}

TEST(Limits, AClientHoldsAsManyUnconfirmedFullBlocksAsTheCommandLayerSends) {
    cSession s(2);
    const std::vector<uint8_t> full = block(kMaxOrderBlock, 1);
    for (int32_t i = 0; i < kMaxUnconfirmedBlocks; ++i)
        ASSERT_EQ(s.at(1).protocol->sendOrders(full.data(), kMaxOrderBlock), 1) << "block " << i;
    EXPECT_EQ(s.at(1).protocol->pendingOwnOrders(), kMaxUnconfirmedBlocks);
}

TEST(Limits, OversizedAndEmptyBlocksAreRefusedAndABlockTooLongForTheReaderIsSkipped) {
    cSession s(2);
    EXPECT_EQ(s.at(0).protocol->sendOrders(block(513, 0).data(), 513), 0);
    EXPECT_EQ(s.at(1).protocol->sendOrders(block(513, 0).data(), 513), 0);
    EXPECT_EQ(s.at(1).protocol->sendOrders(block(1, 0).data(), 0), 0);
    s.readBuffer = 100;
    s.at(0).protocol->sendOrders(block(200, 1).data(), 200);
    s.at(0).protocol->sendOrders(block(50, 2).data(), 50);
    ASSERT_TRUE(s.runUntilTurn(6));
    // The long block is passed over; the turn still ends and the next block comes.
    EXPECT_EQ(blocksOf(s, 0, 1, 6), std::vector<std::vector<uint8_t>>{block(50, 2)});
    expectSameTurns(s, 6);
}

// Four 500-byte blocks fit a turn. What does not fit waits, the host's own
// blocks and the others' alike, and fills the next turns in the order the
// host took it: no turn runs short while a block waits (a client's block
// sent back to wait for its resend would leave turns short and run turns
// later than the host's own).
TEST(Limits, BlocksBeyondAFullTurnWaitForLaterTurnsInOrder) {
    const struct {
        int32_t players;
        int32_t blocksEach;
    } cases[] = {{2, 10}, {8, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players");
        cSession s(c.players);
        s.run(30);
        for (int32_t k = 0; k < c.blocksEach; ++k)
            for (int32_t i = 0; i < c.players; ++i)
                ASSERT_EQ(s.at(i).protocol->sendOrders(block(500, uint8_t(k)).data(), 500), 1);
        ASSERT_TRUE(s.runUntilTurn(40));
        for (int32_t sender = 1; sender <= c.players; ++sender) {
            const auto got = blocksOf(s, 1, sender, 40);
            ASSERT_EQ(got.size(), size_t(c.blocksEach)) << sender;
            for (int32_t k = 0; k < c.blocksEach; ++k) EXPECT_EQ(got[size_t(k)], block(500, uint8_t(k)));
        }
        std::vector<size_t> filled;
        for (const auto& [turn, blocks] : s.at(1).turns)
            if (!blocks.empty()) filled.push_back(blocks.size());
        const size_t total = size_t(c.players * c.blocksEach);
        EXPECT_EQ(filled, std::vector<size_t>(total / 4, 4u)) << "every turn full until none waits";
        int32_t first = 0, last = 0;
        for (const auto& [turn, blocks] : s.at(1).turns)
            if (!blocks.empty()) last = turn, first = first ? first : turn;
        EXPECT_EQ(last - first + 1, int32_t(total / 4)) << "in consecutive turns";
        expectSameTurns(s, 40);
    }
}

// Two clients send more full blocks at once than the host holds for them;
// once they are there, the host sends as many of its own. The host's own are
// never refused, the others' past what it holds come again with their
// resends, and every block runs once, in its sender's order, alike on every
// machine.
TEST(Limits, MoreBlocksThanTheHostHoldsAllRunInOrderAndTheHostsOwnAreNeverRefused) {
    cSession s(3);
    s.run(30);
    const int32_t each = kMaxUnconfirmedBlocks - 1;
    for (int32_t i : {1, 2, 0}) {
        for (int32_t k = 0; k < each; ++k)
            ASSERT_EQ(s.at(i).protocol->sendOrders(block(500, uint8_t(k)).data(), 500), 1) << i << " " << k;
        s.run(10);
    }
    ASSERT_TRUE(s.runUntilTurn(200));
    for (int32_t sender = 1; sender <= 3; ++sender) {
        const auto got = blocksOf(s, 2, sender, 200);
        ASSERT_EQ(got.size(), size_t(each)) << sender;
        for (int32_t k = 0; k < each; ++k) ASSERT_EQ(got[size_t(k)], block(500, uint8_t(k))) << sender;
    }
    expectSameTurns(s, 200);
}

TEST(Limits, TurnPacketsNeverExceedTheTransportMaximum) {
    cSession s(2);
    s.network().setMaxMessage(1500);
    int32_t longest = 0;
    s.network().setDropFilter([&](int32_t from, int32_t, const uint8_t*, int32_t length) {
        if (from == 1) longest = std::max(longest, length);
        return false;
    });
    for (int32_t k = 0; k < 6; ++k) s.at(0).protocol->sendOrders(block(450, uint8_t(k)).data(), 450);
    ASSERT_TRUE(s.runUntilTurn(10));
    EXPECT_LE(longest, 1500);
    EXPECT_EQ(blocksOf(s, 1, 1, 10).size(), 6u);
}

TEST(Chat, ArrivesWithItsSenderAndATextTooLongForTheReaderIsDropped) {
    cSession s(3);
    s.at(1).protocol->sendChat("long text here", 14, 0);
    s.at(1).protocol->sendChat("hi", 2, 0);
    EXPECT_EQ(s.at(1).protocol->sendChat("", 0, 0), 0);
    s.run(5);
    for (int32_t i : {0, 2}) {
        char text[8];
        int32_t length = sizeof text;
        int32_t sender = 0;
        ASSERT_EQ(s.at(i).protocol->nextChat(text, length, sender), 1);
        EXPECT_EQ(std::string(text, size_t(length)), "hi");
        EXPECT_EQ(sender, 2);
        length = sizeof text;
        EXPECT_EQ(s.at(i).protocol->nextChat(text, length, sender), 0);
    }
}

// Every machine sends its own checksum of each turn it opens to every other
// machine, and compares each peer's with its own as soon as it has both:
// whichever machine alone measured turn T differently, every machine reports
// the split while it runs T or T + 1, names T, and names the peers it split
// from. A split on one turn only is caught too, and equal states never report.
TEST(Events, ASplitIsReportedByEveryMachineWhileItRunsTheTurnOrTheNext) {
    struct Case {
        int32_t machines;
        int32_t splitMachine;  // index, -1 none
        int32_t splitTurn;
        int32_t delayMs;       // every message arrives this much later
    };
    for (const Case c : {Case{2, -1, 0, 0}, Case{2, 1, 6, 0}, Case{2, 0, 9, 0}, Case{3, 2, 7, 0},
                         Case{4, 1, 12, 0}, Case{4, 0, 10, 0}, Case{3, 1, 8, 10}}) {
        SCOPED_TRACE(::testing::Message() << c.machines << " machines, machine " << c.splitMachine << " splits at "
                                          << c.splitTurn << ", delay " << c.delayMs);
        cSession s(c.machines);
        s.network().setDelay(c.delayMs);
        s.checksum = [&](int32_t machine, int32_t turn) {
            return turn * 7 + 1 + (machine == c.splitMachine && turn == c.splitTurn ? 1 : 0);
        };
        // The turn each machine ran when it first reported (0 none).
        std::vector<int32_t> reportedAt(size_t(c.machines), 0);
        for (int32_t ms = 0; ms < 2000; ++ms) {
            s.tick();
            for (int32_t i = 0; i < c.machines; ++i) {
                tProtocolEvent event;
                while (s.at(i).protocol->nextEvent(event)) {
                    if (event.code != PROTOEV_OUT_OF_SYNC || reportedAt[size_t(i)]) continue;
                    reportedAt[size_t(i)] = s.at(i).turns.rbegin()->first;
                }
            }
        }
        for (int32_t i = 0; i < c.machines; ++i) {
            SCOPED_TRACE(::testing::Message() << "machine " << i);
            cProtocol& p = *s.at(i).protocol;
            ASSERT_GT(p.currentTurn(), c.splitTurn + 10);
            if (c.splitMachine < 0) {
                EXPECT_EQ(reportedAt[size_t(i)], 0);
                continue;
            }
            EXPECT_GE(reportedAt[size_t(i)], c.splitTurn);
            EXPECT_LE(reportedAt[size_t(i)], c.splitTurn + 1);
            EXPECT_EQ(p.splitTurn(), c.splitTurn);
            for (int32_t peer = 0; peer < c.machines; ++peer) {
                const bool split = peer != i && (i == c.splitMachine || peer == c.splitMachine);
                EXPECT_EQ(p.splitWith(peer + 1), split) << "peer " << peer;
            }
        }
    }
}

// A drifted machine leaves at once, and the host's news of it may overtake its
// last measure on another link: that measure still names the split. Once a
// machine plays alone, no measure of a peer is compared any more.
TEST(Events, AMeasureArrivingAfterItsSenderLeftStillNamesTheSplitButNotOnceAlone) {
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "machine 3 plays alone" : "machine 3 stays");
        cSession s(3);
        s.checksum = [](int32_t, int32_t turn) { return turn * 7 + 1; };
        ASSERT_TRUE(s.runUntilTurn(3));
        s.network().destroyPlayer(2);
        s.run(5);
        cProtocol& third = *s.at(2).protocol;
        ASSERT_FALSE(third.playerActive(1));
        if (alone) third.continueAlone();
        const int32_t turn = third.currentTurn() + 2;
        uint8_t msg[sizeof(tTurnChecksumMsg)];
        ByteWriter writer(msg, sizeof msg);
        writer.i32(0, PROTOMSG_TURN_CHECKSUM);
        writer.i32(4, turn);
        writer.i32(8, turn * 7 + 2);
        s.network().inject(2, 3, msg, sizeof msg);
        s.run(200);
        ASSERT_GT(third.currentTurn(), turn);
        EXPECT_EQ(third.splitWith(2), !alone);
        EXPECT_EQ(third.splitTurn(), alone ? 0 : turn);
        EXPECT_FALSE(s.at(0).protocol->splitWith(2)) << "the host never had that measure";
    }
}

TEST(Events, GameClosedStaysAtTheHeadAndPlayersWhoLeaveAreReported) {
    cSession s(3);
    s.run(50);
    s.network().destroyPlayer(3);
    s.run(50);
    tProtocolEvent event;
    ASSERT_EQ(s.at(1).protocol->nextEvent(event), 1);
    EXPECT_EQ(event.code, PROTOEV_PLAYER_LEFT);
    EXPECT_EQ(event.playerId, 3);
    EXPECT_FALSE(s.at(0).protocol->playerActive(2));
    s.at(1).protocol->leave();
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(s.at(1).protocol->nextEvent(event), 1);
        EXPECT_EQ(event.code, PROTOEV_GAME_CLOSED);
    }
    s.run(50);
    EXPECT_FALSE(s.at(0).protocol->playerActive(1));
}

// A client that hears every turn but runs them far slower than the host
// sends them (starved of its processor) keeps answering and is not dropped;
// once the turn it is to run has left its history it leaves, and says that
// it fell behind: its world never split.
TEST(Events, AClientThatFallsBehindTheTurnHistoryLeavesWithoutASplit) {
    cSession s(2);
    s.checksum = [](int32_t, int32_t turn) { return turn * 7 + 2; };
    s.run(50);
    cProtocol& slow = *s.at(1).protocol;
    int32_t unused = 0;
    bool closed = false;
    for (int32_t ms = 0; ms < 30000 && !closed; ++ms) {
        ASSERT_TRUE(s.at(0).protocol->playerActive(1)) << "it answers all along: the host keeps it, at " << ms;
        s.tickSome(1u);  // the host pumps and runs every millisecond
        slow.pump();
        if (ms % 64 == 0) slow.nextTick(unused);
        tProtocolEvent event;
        // The closing stays at the head of the events once it came.
        while (!closed && slow.nextEvent(event)) closed = event.code == PROTOEV_GAME_CLOSED;
    }
    ASSERT_TRUE(closed) << "the slow client left the session";
    EXPECT_TRUE(slow.fellBehind());
    EXPECT_GT(slow.lastTurn() - slow.currentTurn(), 200) << "it left far behind the host";
    EXPECT_EQ(slow.splitTurn(), 0);
    EXPECT_FALSE(s.at(0).protocol->fellBehind());
}

TEST(Events, AClientDroppedByTheHostPlaysOnAsItsOwnHost) {
    cSession s(2);
    s.run(50);
    // Silence from the client past the drop time-out.
    s.network().setDropFilter([](int32_t from, int32_t, const uint8_t*, int32_t) { return from == 2; });
    s.run(2000);
    EXPECT_FALSE(s.at(0).protocol->playerActive(1));
    EXPECT_TRUE(s.at(1).protocol->isHost());
    const int32_t turn = s.at(1).protocol->currentTurn();
    s.run(200);
    EXPECT_GT(s.at(1).protocol->currentTurn(), turn);
}

TEST(Events, WhenTheHostVanishesTheLowestClientTakesOverAndTurnsGoOn) {
    cSession s(3);
    ASSERT_TRUE(s.runUntilTurn(10));
    s.network().destroyPlayer(1);
    s.run(3000);
    EXPECT_TRUE(s.at(1).protocol->isHost());
    EXPECT_FALSE(s.at(2).protocol->isHost());
    EXPECT_EQ(s.at(2).protocol->hostId(), 2);
    EXPECT_EQ(s.at(2).protocol->state(), PROTOSTATE_RUNNING);
    const int32_t from = std::max(s.at(1).protocol->currentTurn(), s.at(2).protocol->currentTurn());
    s.at(2).protocol->sendOrders(block(9, 3).data(), 9);
    ASSERT_TRUE(s.runUntilTurn(from + 10));
    for (int32_t turn = from; turn <= from + 10; ++turn) EXPECT_EQ(s.at(1).turns[turn], s.at(2).turns[turn]) << turn;
    EXPECT_EQ(blocksOf(s, 1, 3, from + 10), std::vector<std::vector<uint8_t>>{block(9, 3)});
}

}  // namespace
