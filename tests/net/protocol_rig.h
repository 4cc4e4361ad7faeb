// K lockstep machines in one process over the loop transport, on one fake
// clock (1 timer tick = 1 ms), with every turn each machine executes logged.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/timer_lib.h"
#include "net/loop_transport.h"
#include "net/protocol.h"

namespace rig {

extern uint32_t nowMs;
inline uint32_t fakeClock() { return nowMs; }

// One executed block: the sender's player id and the bytes.
struct tBlock {
    int32_t sender;
    std::vector<uint8_t> bytes;
    bool operator==(const tBlock&) const = default;
};

struct tMachine {
    std::unique_ptr<cTimerLib> timer;
    std::unique_ptr<cProtocol> protocol;
    cLoopTransport* transport = nullptr;
    std::map<int32_t, std::vector<tBlock>> turns;  // executed turns by number
    std::vector<int32_t> ticks;                    // every nextTick result: step or 100 + turn
};

inline const tProtocolSizes kSizes = kBattleProtocolSizes;

class cSession {
public:
    // Machines with ids 1..count, the first one hosting.
    explicit cSession(int32_t count, int32_t redundant = -1, int32_t stepLength = 8);

    tMachine& at(int32_t index) { return machines_[size_t(index)]; }
    int32_t size() const { return int32_t(machines_.size()); }
    cLoopNetwork& network() { return network_; }

    // One millisecond: every machine pumps and runs what its clock has due.
    void tick();
    // One millisecond in which only the machines whose bit is set in `mask`
    // (bit i for index i) pump; the others hold their messages unread.
    void tickSome(uint32_t mask);
    void run(int32_t ms) {
        for (int32_t i = 0; i < ms; ++i) tick();
    }
    // Runs until every machine has executed `turn` (or `limitMs` passes).
    bool runUntilTurn(int32_t turn, int32_t limitMs = 200000);
    int32_t readBuffer = 512;
    // The state checksum each machine (by index) hands in for a turn it runs; none when empty.
    std::function<int32_t(int32_t machine, int32_t turn)> checksum;

private:
    void startAll();
    void service(tMachine& machine);

    cLoopNetwork network_;
    std::vector<tMachine> machines_;
};

std::vector<uint8_t> block(int32_t length, uint8_t first);

}  // namespace rig
