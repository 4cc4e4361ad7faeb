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
    // Map players played by the computer (bit p: map player p), run by every
    // machine alike as the game does, and their difficulty 0..2. The
    // machines share the other map players in turn.
    uint32_t computers = 0;
    int difficulty = 0;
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
    // Test hook: called in each machine's process (0-based) before it loads
    // its battle, as a machine slow to load would take its time.
    void (*beforeLoad)(int machine) = nullptr;
    // A value each machine reports after each of its turns (read from its
    // world or its panels); `reports[m][t]` holds it when not null.
    uint64_t (*report)(int machine) = nullptr;
    std::vector<std::vector<uint64_t>>* reports = nullptr;
    // The pipe transport runs every machine on one shared clock that moves
    // only when all wait, so a run repeats exactly. The LAN transport runs
    // them over our own UDP/TCP transport on loopback, each on its own real
    // timer, `timeScale` times faster than real time (every time-out the
    // game and the transport count in their own time scales alike).
    // The online transport logs every machine in to the online service at
    // `server` (registering a fresh account, "Machine K", with a random
    // password), machine 1 creates a game, the others join it, and the
    // battle's messages go through the online client's peer traffic.
    enum tTransportKind { TRANSPORT_PIPE, TRANSPORT_LAN, TRANSPORT_ONLINE };
    tTransportKind transport = TRANSPORT_PIPE;
    std::string server;
    double timeScale = 1.0;
    // Machine `killMachine` (0-based, -1 none) ends abruptly after turn
    // `killTurn`; machine `stallMachine` stops for `stallSeconds` of game
    // time after turn `stallTurn` (LAN only).
    int killMachine = -1;
    int killTurn = 0;
    int stallMachine = -1;
    int stallTurn = 0;
    double stallSeconds = 0;
    // Machines with an installation of their own (by 0-based machine; a
    // missing or empty entry plays from `installFolder`). Over the LAN a
    // machine whose installation lacks the map fetches it from the host
    // before the battle starts; the host must have it.
    std::vector<std::string> installs;
    // Saved games: with `saveFolder` every machine keeps its saves in its own
    // player folder, `saveFolder`/Machine K (a save command writes one copy
    // on each machine). With `fromSave` (a file name there, "NAME.SAV") every
    // machine starts the battle from its own copy.
    std::string saveFolder;
    std::string fromSave;
};

// The installation machine `machine` (0-based) plays from.
const std::string& machineInstall(const tMachinesRun& run, int machine);

// What one machine saw after a turn, besides the world: players who have
// quit the battle (synchronised state), and its protocol's active and
// lagging players (its own view).
struct tTurnColumns {
    int32_t quit = 0;
    int32_t active = 0;
    int32_t lagging = 0;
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
// Everything a run gives: per machine its checksums and columns of every
// turn it completed, the sync check's findings, its counts; which machines
// were killed on purpose; and the longest wait of a survivor between the
// host's death and its next turn (real milliseconds, 0 when the host lived).
struct tMachinesResult {
    std::vector<std::vector<uint64_t>> sums;
    std::vector<std::vector<tTurnColumns>> columns;
    std::vector<int32_t> splits;
    std::vector<int32_t> splitSeen;
    std::vector<tMachineCounts> counts;
    std::vector<bool> killed;
    int64_t hostGapMs = 0;
};
bool runMachines(const tMachinesRun& run, tMachinesResult& result, std::string& error);
// The game set-up of one machine's run played alone: the same seats as the
// machines have, the first machine's player local, its own loop transport.
// false when the map's player count cannot be read.
bool singleMachineSetup(const tMachinesRun& run, tGameSetup& setup);
// The first turn (1-based) at which two machines that both played it have
// different checksums, or 0. A machine whose list is shorter stopped early
// (runMachines says why); the turns it did not play are no difference.
int firstDifference(const std::vector<std::vector<uint64_t>>& sums, int& machineA, int& machineB);
