// Two simulated machines in one process on the shared clock and the pipes
// between them: the clock must move on whenever both have nothing due, and
// every message must reach its machine, to be read from the clock's next step on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_codec.h"
#include "base/timer_lib.h"
#include "global_heap.h"
#include "net/protocol.h"
#include "sim/pipe_transport.h"
#include "sim/shared_clock.h"

namespace {

// What the machines share, in memory a forked machine shares too.
struct tRigShared {
    tSharedClockState state;
    std::atomic<int32_t> started;     // the host's start result, -1 while it runs
    std::atomic<uint32_t> startedAt;  // the clock then
};

struct TwoMachines {
    tRigShared* shared = new (mmap(nullptr, sizeof(tRigShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                                   -1, 0)) tRigShared{};
    tSharedClockState& state = shared->state;
    int toFirst[2] = {-1, -1};   // machine 2 writes, machine 1 reads
    int toSecond[2] = {-1, -1};  // machine 1 writes, machine 2 reads
    std::deque<cPipeTransport> pipes;
    std::deque<cSharedClock> clocks;

    explicit TwoMachines(int lossPercent = 0) {
        state.generation.store(1);
        state.machines = 2;
        for (int* ends : {toFirst, toSecond}) {
            EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0);
        }
        pipes.emplace_back(state, 0, 2, lossPercent);
        pipes.emplace_back(state, 1, 2, lossPercent);
        pipes[0].connect(1, toFirst[0], toSecond[1]);
        pipes[1].connect(0, toSecond[0], toFirst[1]);
        clocks.emplace_back(state, 0, &pipes[0]);
        clocks.emplace_back(state, 1, &pipes[1]);
    }
    ~TwoMachines() {
        for (int fd : {toFirst[0], toFirst[1], toSecond[0], toSecond[1]})
            if (fd >= 0) close(fd);
        shared->~tRigShared();
        munmap(shared, sizeof(tRigShared));
    }

    // Machine 2 idles on its own thread until `until` or a failure: a
    // machine with nothing due.
    std::thread secondWaits(const std::function<bool()>& until) {
        return std::thread([this, until] {
            while (!until() && state.failed.load() == 0) clocks[1].idle();
        });
    }
    // Ends the run however it went, so the waiting machine returns.
    void release(std::thread& waiting) {
        state.failed.store(1);
        waiting.join();
    }
    std::vector<std::string> takeAll(int machine) {
        std::vector<std::string> out;
        char buffer[4096];
        int32_t from = 0, length = sizeof buffer;
        while (pipes[size_t(machine)].receive(from, buffer, length) == 1) {
            EXPECT_EQ(from, 2 - machine);
            out.emplace_back(buffer, size_t(length));
            length = sizeof buffer;
        }
        return out;
    }
};

// A machine in a phase that takes no messages (the host's second of settling
// after the start handshake) while the other has sent it some must still let
// the clock move, else neither ever gets further; the messages stay for the
// pass that reads them.
TEST(SimSharedClock, MessagesAMachineLeavesUnreadDoNotHoldTheClock) {
    const struct {
        int loss;
        bool guaranteed;
        int sends;
    } cases[] = {{0, true, 1}, {25, false, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE("loss " + std::to_string(c.loss));
        TwoMachines rig(c.loss);
        for (int i = 0; i < c.sends; ++i) {
            const std::string text = "start " + std::to_string(i);
            const int32_t length = int32_t(text.size());
            ASSERT_EQ(c.guaranteed ? rig.pipes[1].sendGuaranteed(1, text.data(), length)
                                   : rig.pipes[1].send(1, text.data(), length),
                      1);
        }
        std::thread waiting = rig.secondWaits([&] { return cSharedClock::timeOf(rig.state) != 0; });
        for (int i = 0; i < 1000 && cSharedClock::timeOf(rig.state) == 0; ++i) rig.clocks[0].idle();
        const uint32_t moved = cSharedClock::timeOf(rig.state);
        rig.release(waiting);
        EXPECT_EQ(moved, cSharedClock::kStepMs);
        const std::vector<std::string> got = rig.takeAll(0);
        if (c.loss == 0) {
            EXPECT_EQ(got, std::vector<std::string>{"start 0"});
        } else {
            EXPECT_GT(got.size(), 50u);
            EXPECT_LT(got.size(), 100u);
            for (size_t i = 1; i < got.size(); ++i) EXPECT_LT(std::stoi(got[i - 1].substr(6)), std::stoi(got[i].substr(6)));
        }
    }
}

// More than a pipe holds: the rest waits in the sender's own backlog. The
// sender has nothing due and idles; its backlog must still go out, and the
// receiver must get all of it at the clock's next step.
TEST(SimSharedClock, ASendersBacklogGoesOutWhileItIdles) {
    TwoMachines rig;
    constexpr int kSends = 40;  // 160 KB: more than any pipe holds
    std::string block(4000, 'b');
    for (int i = 0; i < kSends; ++i) {
        block[0] = char('A' + i % 26);
        ASSERT_EQ(rig.pipes[1].sendGuaranteed(1, block.data(), int32_t(block.size())), 1);
    }
    std::atomic<bool> done{false};
    std::thread waiting = rig.secondWaits([&] { return done.load(); });
    std::vector<std::string> got;
    for (int i = 0; i < 20000 && got.size() < size_t(kSends); ++i) {
        rig.clocks[0].idle();
        for (std::string& s : rig.takeAll(0)) got.push_back(std::move(s));
    }
    const uint32_t at = cSharedClock::timeOf(rig.state);
    done.store(true);
    rig.release(waiting);
    ASSERT_EQ(got.size(), size_t(kSends));
    for (int i = 0; i < kSends; ++i) EXPECT_EQ(got[size_t(i)][0], char('A' + i % 26)) << i;
    EXPECT_EQ(at, cSharedClock::kStepMs) << "every message was taken at the step after the one it was sent at";
}

// The host of a start handshake on the shared clock; it runs in a process of
// its own, so that a host that never finishes can be ended.
cSharedClock* hostClock = nullptr;
tSharedClockState* hostState = nullptr;
uint32_t hostNow() { return cSharedClock::timeOf(*hostState); }
void hostIdle() { hostClock->idle(); }

[[noreturn]] void runHost(TwoMachines& rig) {
    ensureHeap();
    hostState = &rig.state;
    hostClock = &rig.clocks[0];
    cTimerLib timer(hostNow);
    timer.init(120);
    cProtocol host;
    const int32_t ids[2] = {1, 2};
    tProtocolParams params;
    params.playerIds = ids;
    params.playerCount = 2;
    params.hostId = 1;
    params.localId = 1;
    params.idle = hostIdle;
    const int result = host.init(&rig.pipes[0], &timer, kBattleProtocolSizes) == 1 ? host.start(params) : 0;
    rig.shared->startedAt.store(cSharedClock::timeOf(rig.state));
    rig.shared->started.store(result);
    rig.state.finished.store(2);  // the client's wait ends with the host's start
    _exit(0);
}

// A client's answer that crossed the host's presence list arrives while the
// host settles for a second and reads nothing: the host must still settle
// and start, on the clock, with nobody forcing it.
TEST(SimSharedClock, AnAnswerArrivingWhileTheHostSettlesLetsTheStartFinish) {
    TwoMachines rig;
    rig.shared->started.store(-1);
    std::fflush(nullptr);
    const pid_t hostProcess = fork();
    ASSERT_GE(hostProcess, 0);
    if (hostProcess == 0) runHost(rig);
    // Only a hang brings the watchdog in: it ends the host and the client's wait.
    std::atomic<bool> forced{false};
    std::thread watchdog([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (rig.shared->started.load() < 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (rig.shared->started.load() >= 0) return;
        forced.store(true);
        kill(hostProcess, SIGKILL);
        rig.state.failed.store(1);
    });
    uint8_t message[64];
    uint32_t ackAt = 0;
    while (rig.shared->started.load() < 0 && rig.state.failed.load() == 0) {
        rig.clocks[1].idle();
        int32_t from = 0, length = sizeof message;
        while (rig.pipes[1].receive(from, message, length) == 1) {
            const int32_t code = loadLe<int32_t>(message);
            uint8_t answer[5];
            storeLe<int32_t>(answer, PROTOMSG_START);
            answer[4] = 1;  // this client's slot
            if (code == PROTOMSG_START && ackAt == 0) rig.pipes[1].send(1, answer, sizeof answer);
            if (code == PROTOMSG_START_ACK && ackAt == 0) {
                ackAt = cSharedClock::timeOf(rig.state) + 1;
                rig.pipes[1].send(1, answer, sizeof answer);  // the late one
            }
            length = sizeof message;
        }
    }
    watchdog.join();
    int status = 0;
    waitpid(hostProcess, &status, 0);
    ASSERT_FALSE(forced.load()) << "the clock stood still while the host settled";
    EXPECT_EQ(rig.shared->started.load(), 1);
    ASSERT_NE(ackAt, 0u);
    // The client reads a message from the clock's next step on: the host
    // sent its acknowledgement a step before the client saw it.
    const uint32_t settled = rig.shared->startedAt.load() - (ackAt - 1 - cSharedClock::kStepMs);
    EXPECT_GE(settled, 1000u);  // a second of settling
    EXPECT_LE(settled, 1000u + 2 * cSharedClock::kStepMs);
}

}  // namespace
