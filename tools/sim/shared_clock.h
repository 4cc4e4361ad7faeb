// The clock that the simulated machines of one run share across their
// processes: it moves on only when no message is on its way and every machine
// waits with nothing due, so each run sees the same times in the same order
// however the processes are scheduled.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int kSimMaxMachines = 8;

// Lives in memory that every machine's process maps.
struct tSharedClockState {
    // The clock itself, from 1: each move adds one step. The time is read
    // from it, so no machine can see the clock moved but its time not yet.
    std::atomic<uint32_t> generation;
    std::atomic<int32_t> finished;     // machines done with their turns
    std::atomic<int32_t> failed;       // after a failure the clock moves on freely
    // Messages posted to each machine that have not reached its inbox yet:
    // in the sender's backlog, in a pipe, or read in part.
    std::atomic<int32_t> inbound[kSimMaxMachines];
    // Every message ever posted, to any machine.
    std::atomic<uint32_t> posted;
    // The generation at which each machine waits with nothing due; anything
    // else while it works.
    std::atomic<uint32_t> idleAt[kSimMaxMachines];
    // Moves on with the clock and with every message posted: the word an
    // idle machine sleeps on (a futex over the shared memory).
    std::atomic<uint32_t> events;
    int32_t machines;
};

class cPipeTransport;

class cSharedClock {
public:
    // Three timer ticks (of 120 a second) exactly: a step that is no whole
    // number of ticks makes the turns' arrival jitter, and the clients' extra
    // delay with it.
    static constexpr uint32_t kStepMs = 25;

    // `transport` is the machine's own end of the pipes (null: a machine
    // that receives nothing).
    cSharedClock(tSharedClockState& state, int self, cPipeTransport* transport);

    // The clock's time in milliseconds: a step for each move.
    static uint32_t timeOf(const tSharedClockState& state) { return (state.generation.load() - 1) * kStepMs; }
    uint32_t now() const { return timeOf(state_); }
    // A pass with nothing due: waits for the clock to move, and moves it
    // when this machine is the last to wait and no message is on its way.
    // Messages that arrive meanwhile are taken into the inbox; a pass reads
    // them from the next time on, so every machine runs one pass a time on
    // what was posted before it.
    void idle();
    // Wakes the machines sleeping in idle(): the clock moved or a message
    // is on its way.
    static void announce(tSharedClockState& state);

private:
    bool everyoneWaits(uint32_t generation) const;
    void takeArrivals(uint32_t generation);

    tSharedClockState& state_;
    int self_;
    cPipeTransport* transport_;
};
