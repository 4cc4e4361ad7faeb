// K simulated machines of one networked battle: K processes of this program
// (the world is process-global state), each a full battle through initBattle,
// the battle loop and closeBattle, joined by a transport over pipes, on one
// clock that moves on only when every machine has nothing due. Each machine
// sends only its own players' lines of the stream, so every order crosses
// the transport; one machine alone is a session of one that gives every
// player's. Each records its world checksum of every turn; the caller
// compares them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/game_setup.h"
#include "sim/order_stream.h"

struct tMachinesRun {
    std::string installFolder;
    std::string mapName;
    int gameType = 0;
    int machines = 2;
    int turns = 100;
    int lossPercent = 0;   // unreliable messages lost, drawn per machine from a fixed seed
    std::vector<tScriptedOrder> orders;
    // Test hook: machine `splitMachine` (0-based, -1 none) alone changes its
    // world right after turn `splitTurn`, as `splitKind` says.
    enum tSplitKind { SPLIT_EXTRA_DRAW, SPLIT_CREDITS, SPLIT_TRIGGER_SWITCH, SPLIT_QUEUED_ORDER };
    int splitMachine = -1;
    int splitTurn = 0;
    tSplitKind splitKind = SPLIT_EXTRA_DRAW;
    // Each machine's own input: called in its process before each turn it
    // plays (`turn` 1-based, the turn about to run), it acts as that
    // machine's player would, through the interface's panels and the pending
    // commands (a stance, a tribute, a box answer, a chat line).
    void (*input)(int machine, int turn) = nullptr;
    // A value each machine reports after each of its turns (read from its
    // world or its panels); `reports[m][t]` holds it when not null.
    uint64_t (*report)(int machine) = nullptr;
    std::vector<std::vector<uint64_t>>* reports = nullptr;
};

// What one machine counted over its turns: order blocks it sent, and blocks
// it ran from the turns (every machine's).
struct tMachineCounts {
    int32_t ordersSent = 0;
    int32_t ordersReceived = 0;
};

// Runs the machines; `sums[m][t]` is machine m's checksum after turn t + 1.
// false with the reason in `error` when a stream line is of a player no
// machine plays (by its line number), or a machine could not start or ended
// before its turns.
bool runMachines(const tMachinesRun& run, std::vector<std::vector<uint64_t>>& sums, std::string& error);
bool runMachines(const tMachinesRun& run, std::vector<std::vector<uint64_t>>& sums,
                 std::vector<tMachineCounts>& counts, std::string& error);
// The same; `splits[m]` is the turn machine m's sync check named as split
// (0 when it found none) and `splitSeen[m]` the turn it found it at.
bool runMachines(const tMachinesRun& run, std::vector<std::vector<uint64_t>>& sums, std::vector<int32_t>& splits,
                 std::vector<int32_t>& splitSeen, std::string& error);
// Everything at once: checksums, the sync check's findings and the counts.
bool runMachines(const tMachinesRun& run, std::vector<std::vector<uint64_t>>& sums, std::vector<int32_t>& splits,
                 std::vector<int32_t>& splitSeen, std::vector<tMachineCounts>& counts, std::string& error);
// The game set-up of one machine's run played alone: the same seats as the
// machines have, the first machine's player local, its own loop transport.
// false when the map's player count cannot be read.
bool singleMachineSetup(const tMachinesRun& run, tGameSetup& setup);
// The first turn (1-based) at which two machines' checksums differ, or 0.
int firstDifference(const std::vector<std::vector<uint64_t>>& sums, int& machineA, int& machineB);
