// The start handshake: the host calls, the players answer, the host tells
// everyone who is present; players that never answer are dropped through the
// first turns, and a start with nobody to play with fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/byte_codec.h"
#include "global_heap.h"
#include "net/protocol.h"
#include "protocol_rig.h"

namespace {

constexpr int32_t kStartTimeout = 3000;  // ticks of the rig's 1,000-a-second timers

// Machines with ids 1..count (1 hosts) that have begun their start but not
// finished it; `silent` machines never pump, so they never answer.
struct tStartRig {
    cLoopNetwork network{rig::fakeClock};
    std::vector<std::unique_ptr<cTimerLib>> timers;
    std::vector<std::unique_ptr<cProtocol>> machines;
    std::vector<int> results;
    std::vector<uint32_t> finishedAt;
    std::vector<int32_t> ids;

    explicit tStartRig(int32_t count) {
        ensureHeap();
        for (int32_t i = 1; i <= count; ++i) ids.push_back(i);
        for (int32_t i = 0; i < count; ++i) {
            timers.push_back(std::make_unique<cTimerLib>(rig::fakeClock));
            timers.back()->init(1000);
            machines.push_back(std::make_unique<cProtocol>());
            machines.back()->init(network.join(i + 1), timers.back().get(), rig::kSizes);
        }
        results.assign(size_t(count), -1);
        finishedAt.assign(size_t(count), 0);
    }
    tProtocolParams params(int32_t machine) const {
        tProtocolParams p;
        p.playerIds = ids.data();
        p.playerCount = int32_t(ids.size());
        p.hostId = 1;
        p.localId = machine + 1;
        p.startTimeout = kStartTimeout;
        return p;
    }
    // Runs the handshakes of the machines not in `silent` until all are done.
    void run(const std::vector<int32_t>& silent = {}) {
        auto isSilent = [&](size_t m) { return std::find(silent.begin(), silent.end(), int32_t(m)) != silent.end(); };
        for (size_t m = 0; m < machines.size(); ++m)
            if (!isSilent(m)) results[m] = machines[m]->beginStart(params(int32_t(m)));
        for (int32_t ms = 0; ms < 3 * kStartTimeout; ++ms) {
            bool waiting = false;
            for (size_t m = 0; m < machines.size(); ++m) {
                if (isSilent(m) || results[m] >= 0) continue;
                results[m] = machines[m]->pumpStart();
                if (results[m] >= 0) finishedAt[m] = rig::nowMs;
                waiting = waiting || results[m] < 0;
            }
            if (!waiting) return;
            rig::nowMs += 1;
        }
    }
};

TEST(StartHandshake, WhenEveryoneAnswersTheHostStopsAtTheLastAnswerAndSettlesForASecond) {
    tStartRig r(4);
    const uint32_t begun = rig::nowMs;
    r.run();
    for (int m = 0; m < 4; ++m) EXPECT_EQ(r.results[size_t(m)], 1) << m;
    // The clients start as soon as the presence list arrives, long before the time-out.
    for (int m = 1; m < 4; ++m) EXPECT_LT(r.finishedAt[size_t(m)] - begun, 100u) << m;
    EXPECT_GE(r.finishedAt[0] - r.finishedAt[1], 999u);
    EXPECT_LT(r.finishedAt[0] - begun, 1100u);
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(r.machines[size_t(m)]->state(), PROTOSTATE_RUNNING);
        for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(r.machines[size_t(m)]->playerActive(slot));
    }
}

TEST(StartHandshake, AHostThatOnlyHearsItselfFailsAndAClientWithoutACallTimesOut) {
    tStartRig pair(2);
    pair.run({1});
    EXPECT_EQ(pair.results[0], 0);
    EXPECT_EQ(pair.machines[0]->state(), PROTOSTATE_CLOSED);

    tStartRig lonely(2);
    lonely.run({0});
    EXPECT_EQ(lonely.results[1], 0);
}

TEST(StartHandshake, AnAnswerCountsOnlyFromThePlayerOfItsSlot) {
    tStartRig r(3);
    // Machine 3 answers for slot 1 before its own answer: that is not slot 1's answer.
    uint8_t forged[5];
    ByteWriter w(forged, sizeof forged);
    w.i32(0, PROTOMSG_START);
    w.u8(4, 1);
    r.network.inject(3, 1, forged, sizeof forged);
    r.run({1});
    EXPECT_EQ(r.results[0], 1);
    EXPECT_EQ(r.results[2], 1);
    // Slot 1 never answered, so it is absent: the host's first pump drops it.
    r.machines[0]->pump();
    EXPECT_FALSE(r.machines[0]->playerActive(1));
}

TEST(StartHandshake, APlayerWhoNeverAnswersIsRemovedAtTheSameTurnOnEveryMachine) {
    tStartRig r(3);
    r.run({2});
    ASSERT_EQ(r.results[0], 1);
    ASSERT_EQ(r.results[1], 1);
    EXPECT_GE(r.finishedAt[0], uint32_t(kStartTimeout));  // the host waited for the silent one
    int32_t removedAt[2] = {-1, -1};
    for (int32_t ms = 0; ms < 5000 && (removedAt[0] < 0 || removedAt[1] < 0); ++ms) {
        rig::nowMs += 1;
        for (int m = 0; m < 2; ++m) {
            cProtocol& p = *r.machines[size_t(m)];
            p.pump();
            int32_t out = 0;
            if (p.nextTick(out) != 2) continue;
            uint8_t buffer[600];
            int32_t length = sizeof buffer, sender = 0;
            while (p.nextOrder(buffer, length, sender)) length = sizeof buffer;
            if (removedAt[m] < 0 && p.leftInTurnStream(2)) removedAt[m] = out;
        }
    }
    EXPECT_GT(removedAt[0], 0);
    EXPECT_EQ(removedAt[0], removedAt[1]);
}

}  // namespace
