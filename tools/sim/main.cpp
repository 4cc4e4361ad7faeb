// veskarn-sim: plays a battle headless from a scripted order stream and prints
// the world checksum of every turn, and how many times faster than real time
// the whole run and the simulation alone went; with --machines K it plays it
// on K simulated machines, each sending its own players' orders to the
// others, and stops with an error at the first turn where their checksums
// differ.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "battle/commands/command_messages.h"
#include "battle/commands/system_command_road.h"
#include "platform/files.h"
#include "sim/battle_runner.h"
#include "sim/machines.h"
#include "save/sync_checksum.h"
#include "save/sync_dump.h"
#include "world/sync/world_checksum.h"

namespace {

// The check value of this turn's state text, in a buffer of this tool's own
// (recomputed every turn, unlike the game's every 51st).
int32_t turnStateCrc() {
    static std::vector<uint16_t> table;
    if (table.empty()) {
        table.resize(kCrc16TableEntries);
        makeCrc16Table(table.data());
    }
    static char text[2048];
    const size_t length = writeSyncStateText(text, sizeof text);
    return crc16Words(table.data(), reinterpret_cast<uint8_t*>(text), length + 1);
}

// The whole-world dump of the battle as it stands.
void printSyncDump() {
    static std::vector<char> text(2097152);
    const size_t length = writeSyncDumpText(text.data(), text.size());
    std::fwrite(text.data(), 1, length, stdout);
}

// The usage: on stdout with exit code 0 when asked for, on stderr with 2
// after a wrong argument.
int usage(bool asked = false) {
    std::fprintf(asked ? stdout : stderr,
                 "usage: veskarn-sim [--machines K] [--loss PERCENT] [--computer P,Q,...] [--seats P,Q,...]\n"
                 "                   [--difficulty 0..2] [--transport pipe|lan|online] [--time-scale F]\n"
                 "                   [--kill M@T] [--stall M@T:S] [--install M=DIR]... [--server ADDRESS]\n"
                 "                   [--save-every N] [--from-save FILE] [--sync-dump]\n"
                 "                   <installation folder> <map file name> <order stream file | -> [turns] [game type]\n"
                 "  Every option comes before the installation folder.\n"
                 "  --sync-dump prints the whole-world synchronisation dump after the last turn.\n"
                 "  --computer gives the listed map players computer slots and the others human ones\n"
                 "  (with --machines every machine runs the computer players, and the machines share the others);\n"
                 "  --seats (with --computer, one machine) seats only the listed map players; the others' seats\n"
                 "  stay empty, as rows left to nobody in the skirmish set-up.\n"
                 "  - plays no orders.\n"
                 "  --transport lan runs the machines over the LAN transport on loopback, each on its own\n"
                 "  real timer; --time-scale F runs those timers F times faster, and with them every\n"
                 "  time-out of the game and the transport (counted in their clocks), so a 15 s keep-alive\n"
                 "  ends after 15/F real seconds. --kill M@T ends machine M abruptly after turn T;\n"
                 "  --stall M@T:S stops it for S game seconds after turn T.\n"
                 "  --install M=DIR gives machine M its own installation folder; over the LAN a machine\n"
                 "  whose installation lacks the map gets it from the host (machine 1) before the battle.\n"
                 "  --transport online --server ADDRESS logs every machine in to the online service there;\n"
                 "  machine 1 creates a game, the others join it, and the battle runs over its peer traffic.\n"
                 "  --save-every N saves the battle by the save command after the commands of every N-th turn\n"
                 "  (SIMSAVE.SAV in the current folder) and loads it back at once; --from-save FILE starts the\n"
                 "  battle from a save (the map argument is then ignored: the header names the map).\n"
                 "  With --machines, machine 1 sends the save command every N turns and every machine writes\n"
                 "  its own copy on the same turn, in \"Machine K\" of the current folder; --from-save NAME.SAV\n"
                 "  starts every machine from its own copy of that name there.\n"
                 "  e.g. veskarn-sim --machines 4 demo Skirmish.MAP demo/Maps/Skirmish.orders 1000 0\n"
                 "       veskarn-sim --computer 0,1 --difficulty 2 demo Duel.MAP - 3000 1\n");
    return asked ? 0 : 2;
}

// Machine 1's player gives the save command every `machineSaveEvery` turns,
// as the save page sends it; every machine runs it on the same turn.
long machineSaveEvery = 0;
void sendSaveCommand(int machine, int turn) {
    if (machine != 0 || machineSaveEvery <= 0 || turn % machineSaveEvery != 0) return;
    const char name[] = "SIMSAVE";
    uint8_t command[1 + sizeof name] = {CMD_SAVE};
    std::memcpy(command + 1, name, sizeof name);
    placeSystemCommand(command, int32_t(sizeof command));
}

// "0,1,5": map players 0..7, each at most once.
bool parsePlayers(const char* text, uint32_t& mask) {
    mask = 0;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        char* end = nullptr;
        const long p = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != 0 || p < 0 || p > 7 || (mask >> p & 1)) return false;
        mask |= 1u << p;
    }
    return mask != 0;
}

// "-" stands for a stream without orders.
bool readText(const std::string& path, std::string& out) {
    if (path == "-") {
        out.clear();
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// "orders_sent=3,0,2": one count per machine, in machine order.
std::string perMachine(const char* key, const std::vector<tMachineCounts>& counts, int32_t tMachineCounts::*field) {
    std::string out = key;
    for (size_t m = 0; m < counts.size(); ++m) out += (m ? "," : "=") + std::to_string(counts[m].*field);
    return out;
}

// The machines still there at the end (a killed one is left out).
std::vector<size_t> survivors(const tMachinesResult& result) {
    std::vector<size_t> out;
    for (size_t m = 0; m < result.sums.size(); ++m)
        if (!result.killed[m]) out.push_back(m);
    return out;
}

// A machine cut off from the session (silent past the keep-alive) plays on
// alone: its protocol sees nobody else and its world leaves the others'.
// When the rest agree with each other, they are the session; each machine
// outside it that played alone is reported with the first turn its world
// left theirs. False when the machines split otherwise (a real difference).
struct tCutOff {
    size_t machine;
    size_t turn;
};
bool findCutOff(const tMachinesResult& result, std::vector<size_t>& alive, std::vector<tCutOff>& cut) {
    std::vector<size_t> best;
    for (size_t m : alive) {
        std::vector<size_t> group;
        for (size_t o : alive)
            if (result.sums[o] == result.sums[m]) group.push_back(o);
        if (group.size() > best.size()) best = group;
    }
    if (best.size() < 2 || best.size() * 2 <= alive.size()) return false;
    const std::vector<uint64_t>& session = result.sums[best[0]];
    for (size_t m : alive) {
        if (std::find(best.begin(), best.end(), m) != best.end()) continue;
        const std::vector<tTurnColumns>& columns = result.columns[m];
        if (std::none_of(columns.begin(), columns.end(), [](const tTurnColumns& c) { return c.active == 1; }))
            return false;
        size_t turn = 0;
        while (turn < session.size() && turn < result.sums[m].size() && result.sums[m][turn] == session[turn]) ++turn;
        cut.push_back({m, turn + 1});
    }
    alive = best;
    return true;
}

// "quit_turn=301,301,0": per machine, the first turn after which its world
// had a seat more quit than before (0: never, or the machine was killed).
std::string quitTurns(const tMachinesResult& result) {
    std::string out = "quit_turn";
    for (size_t m = 0; m < result.columns.size(); ++m) {
        size_t turn = 0;
        for (size_t t = 1; t < result.columns[m].size() && !turn; ++t)
            if (result.columns[m][t].quit > result.columns[m][t - 1].quit) turn = t + 1;
        out += (m ? "," : "=") + std::to_string(result.killed[m] ? 0 : turn);
    }
    return out;
}

int runMany(tMachinesRun& run) {
    tMachinesResult result;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = runMachines(run, result, error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<size_t> alive = survivors(result);
    std::vector<std::vector<uint64_t>> sums;
    for (size_t m : alive) sums.push_back(result.sums[m]);
    int a = 0, b = 0;
    std::vector<tCutOff> cut;
    if (firstDifference(sums, a, b) && findCutOff(result, alive, cut)) {
        for (const tCutOff& c : cut)
            std::fprintf(stderr, "veskarn-sim: machine %zu was cut off from the session at turn %zu\n", c.machine + 1,
                         c.turn);
        sums.clear();
        for (size_t m : alive) sums.push_back(result.sums[m]);
    }
    if (const int turn = firstDifference(sums, a, b)) {
        std::fprintf(stderr, "veskarn-sim: machines %zu and %zu differ at turn %d\n", alive[size_t(a - 1)] + 1,
                     alive[size_t(b - 1)] + 1, turn);
        return 1;
    }
    if (!ok || alive.empty()) {
        std::fprintf(stderr, "veskarn-sim: %s\n", error.c_str());
        // A machine that stopped early had not split: say so, lest its end be read as one.
        if (std::any_of(sums.begin(), sums.end(), [&](const auto& s) { return !s.empty() && s.size() < size_t(run.turns); }))
            std::fprintf(stderr, "veskarn-sim: no split: the machines agree on every turn each of them played\n");
        return 1;
    }
    // The first machine still there speaks for all: the hash and the quits
    // are the same everywhere; active and lagging are its own view.
    const size_t first = alive[0];
    for (size_t t = 0; t < result.sums[first].size(); ++t) {
        const tTurnColumns& c = result.columns[first][t];
        std::printf("turn %zu %016" PRIx64 " quit=%d active=%d lagging=%d\n", t + 1, result.sums[first][t], c.quit,
                    c.active, c.lagging);
    }
    // "cut_off=3@133,...": the machines cut off and the turns their worlds left the session's.
    std::string cutOff;
    for (const tCutOff& c : cut)
        cutOff += (cutOff.empty() ? " cut_off=" : ",") + std::to_string(c.machine + 1) + "@" + std::to_string(c.turn);
    std::printf("machines=%d turns=%d agree turns_per_s=%.0f %s %s %s host_gap_ms=%" PRId64 "%s\n", run.machines,
                run.turns, seconds > 0 ? run.turns / seconds : 0.0,
                perMachine("orders_sent", result.counts, &tMachineCounts::ordersSent).c_str(),
                perMachine("orders_received", result.counts, &tMachineCounts::ordersReceived).c_str(),
                quitTurns(result).c_str(), result.hostGapMs, cutOff.c_str());
    return 0;
}

// "M@T" or "M@T:S": a machine (1-based) and a turn, and for a stall its game seconds.
bool parseEvent(const char* text, int& machine, int& turn, double* seconds) {
    char* end = nullptr;
    const long m = std::strtol(text, &end, 10);
    if (end == text || *end != '@') return false;
    const char* at = end + 1;
    const long t = std::strtol(at, &end, 10);
    if (end == at || m < 1 || m > 8 || t < 1) return false;
    machine = int(m) - 1;
    turn = int(t);
    if (!seconds) return *end == 0;
    if (*end != ':') return false;
    const char* from = end + 1;
    *seconds = std::strtod(from, &end);
    return end != from && *end == 0 && *seconds > 0 && *seconds < 3600;
}

// "M=DIR": machine M (1-based) plays from its own installation folder DIR,
// each machine at most once.
bool parseInstall(const char* text, tMachinesRun& run) {
    char* end = nullptr;
    const long m = std::strtol(text, &end, 10);
    if (end == text || *end != '=' || m < 1 || m > 8 || end[1] == 0) return false;
    const size_t machine = size_t(m - 1);
    if (run.installs.size() <= machine) run.installs.resize(machine + 1);
    if (!run.installs[machine].empty()) return false;
    run.installs[machine] = end + 1;
    return true;
}

bool parseRunOption(const char* name, const char* value, tMachinesRun& run) {
    if (std::strcmp(name, "--transport") == 0) {
        if (std::strcmp(value, "lan") == 0) run.transport = tMachinesRun::TRANSPORT_LAN;
        else if (std::strcmp(value, "pipe") == 0) run.transport = tMachinesRun::TRANSPORT_PIPE;
        else if (std::strcmp(value, "online") == 0) run.transport = tMachinesRun::TRANSPORT_ONLINE;
        else return false;
        return true;
    }
    if (std::strcmp(name, "--time-scale") == 0) {
        char* end = nullptr;
        run.timeScale = std::strtod(value, &end);
        return *end == 0 && run.timeScale >= 0.1 && run.timeScale <= 100;
    }
    if (std::strcmp(name, "--kill") == 0) return parseEvent(value, run.killMachine, run.killTurn, nullptr);
    if (std::strcmp(name, "--stall") == 0) return parseEvent(value, run.stallMachine, run.stallTurn, &run.stallSeconds);
    if (std::strcmp(name, "--install") == 0) return parseInstall(value, run);
    if (std::strcmp(name, "--server") == 0) {
        run.server = value;
        return !run.server.empty() && run.server.size() < 64;
    }
    return false;
}

// A turn is 200 ms of game time at the normal speed.
void printRates(const BattleRunner& runner, double seconds, double simSeconds) {
    const double perSecond = seconds > 0 ? double(runner.turn()) / seconds : 0.0;
    const double simPerSecond = simSeconds > 0 ? double(runner.turn()) / simSeconds : 0.0;
    std::printf("turns=%d objects=%d turns_per_s=%.0f x_real_time=%.0f peak_rss_kib=%" PRId64
                " orders_sent=%d orders_received=%d sim_turns_per_s=%.0f sim_x_real_time=%.0f\n",
                runner.turn(), runner.objects(), perSecond, perSecond * 0.2, peakRssKib(), runner.ordersSent(),
                runner.ordersReceived(), simPerSecond, simPerSecond * 0.2);
}

}  // namespace

int main(int argc, char** argv) {
    for (int k = 1; k < argc; ++k)
        if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) return usage(true);
    tMachinesRun run;
    run.machines = 0;
    tRunnerSlots slots;
    long saveEvery = 0;
    const char* fromSave = nullptr;
    int arg = 1;
    bool syncDump = false;
    for (; arg < argc && std::strcmp(argv[arg], "--sync-dump") == 0; ++arg) syncDump = true;
    for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
        if (std::strcmp(argv[arg], "--sync-dump") == 0) {
            syncDump = true;
            --arg;
            continue;
        }
        if (std::strcmp(argv[arg], "--machines") == 0) run.machines = std::atoi(argv[arg + 1]);
        else if (std::strcmp(argv[arg], "--loss") == 0) run.lossPercent = std::atoi(argv[arg + 1]);
        else if (std::strcmp(argv[arg], "--computer") == 0) slots.given = parsePlayers(argv[arg + 1], slots.computers);
        else if (std::strcmp(argv[arg], "--seats") == 0) {
            if (!parsePlayers(argv[arg + 1], slots.seated)) return usage();
        } else if (std::strcmp(argv[arg], "--difficulty") == 0) slots.difficulty = std::atoi(argv[arg + 1]);
        else if (std::strcmp(argv[arg], "--save-every") == 0) saveEvery = std::strtol(argv[arg + 1], nullptr, 10);
        else if (std::strcmp(argv[arg], "--from-save") == 0) fromSave = argv[arg + 1];
        else if (!parseRunOption(argv[arg], argv[arg + 1], run)) return usage();
        if (std::strcmp(argv[arg], "--computer") == 0 && !slots.given) return usage();
    }
    if (slots.difficulty < 0 || slots.difficulty > 2 || (run.machines > 0 && syncDump)) return usage();
    if (slots.seated != 0 && (!slots.given || run.machines > 0)) return usage();
    run.computers = slots.given ? slots.computers : 0;
    run.difficulty = slots.difficulty;
    if (saveEvery < 0 || saveEvery > 10000000) return usage();
    // Each machine's copy is a plain file name in its own folder.
    if (run.machines > 0 && fromSave && !plat::isPlainName(fromSave)) return usage();
    // The transport's options belong to runs of several machines, and name one of them.
    const bool networked = run.transport != tMachinesRun::TRANSPORT_PIPE || run.timeScale != 1.0 ||
                           run.killMachine >= 0 || run.stallMachine >= 0 || !run.installs.empty() ||
                           !run.server.empty();
    if ((run.transport == tMachinesRun::TRANSPORT_ONLINE) != !run.server.empty()) return usage();
    if (networked && (run.machines == 0 || run.killMachine >= run.machines || run.stallMachine >= run.machines ||
                      int(run.installs.size()) > run.machines))
        return usage();
    const int rest = argc - arg;
    if (rest < 3 || rest > 5 || run.machines < 0 || run.machines > 8 || run.lossPercent < 0 || run.lossPercent > 90)
        return usage();
    char** a = argv + arg;
    const long turns = rest > 3 ? std::strtol(a[3], nullptr, 10) : 1000;
    const long gameType = rest > 4 ? std::strtol(a[4], nullptr, 10) : 1;
    if (turns < 1 || turns > 10000000 || gameType < 0 || gameType > 4) return usage();
    std::string text, error;
    if (!readText(a[2], text)) {
        std::fprintf(stderr, "veskarn-sim: cannot read the order stream %s\n", a[2]);
        return 1;
    }
    std::vector<tScriptedOrder> orders;
    if (!parseOrderStream(text, orders, error)) {
        std::fprintf(stderr, "veskarn-sim: %s: %s\n", a[2], error.c_str());
        return 1;
    }
    if (run.machines > 0) {
        run.installFolder = a[0];
        run.mapName = a[1];
        run.gameType = int(gameType);
        run.turns = int(turns);
        run.orders = std::move(orders);
        if (saveEvery > 0 || fromSave) run.saveFolder = plat::currentDirectory();
        if (fromSave) run.fromSave = fromSave;
        machineSaveEvery = saveEvery;
        if (saveEvery > 0) run.input = sendSaveCommand;
        return runMany(run);
    }
    BattleRunner runner;
    // With a save the map name stands for the save file; its header names the map.
    const bool loaded = fromSave ? runner.loadFromSave(a[0], fromSave, error)
                                 : runner.load(a[0], a[1], int(gameType), error, slots);
    if (!loaded) {
        std::fprintf(stderr, "veskarn-sim: %s\n", error.c_str());
        return 1;
    }
    runner.setOrders(std::move(orders));
    // Saves go beside the order stream's working folder, one file rewritten.
    if (saveEvery > 0) runner.setSaveEvery(int32_t(saveEvery), ".", "SIMSAVE");
    const auto start = std::chrono::steady_clock::now();
    // The simulation's own time: the turns without this tool's checksum and printing.
    std::chrono::steady_clock::duration simulated{};
    size_t shown = 0;
    for (long t = 0; t < turns && !runner.finished(); ++t) {
        const auto before = std::chrono::steady_clock::now();
        const bool ran = runner.advanceTurn();
        simulated += std::chrono::steady_clock::now() - before;
        // Columns after the world hash are key=value; readers take them by key.
        std::printf("turn %d %016" PRIx64 " ai=%016" PRIx64 " crc=%04x\n", runner.turn(),
                    ran ? worldChecksum() : uint64_t(0), ran ? computerPlayerChecksum() : uint64_t(0),
                    ran ? unsigned(turnStateCrc()) : 0u);
        for (; shown < runner.results().size(); ++shown)
            std::printf("%s\n", resultLine(runner.results()[shown]).c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double simSeconds = std::chrono::duration<double>(simulated).count();
    printRates(runner, seconds, simSeconds);
    if (syncDump) printSyncDump();
    return 0;
}
