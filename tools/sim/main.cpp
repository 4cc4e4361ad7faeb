// veskarn-sim: plays a battle headless from a scripted order stream and prints
// the world checksum of every turn, and how many times faster than real time
// the whole run and the simulation alone went; with --machines K it plays it
// on K simulated machines, each sending its own players' orders to the
// others, and stops with an error at the first turn where their checksums
// differ.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "sim/battle_runner.h"
#include "sim/machines.h"
#include "world/world_checksum.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: veskarn-sim [--machines K] [--loss PERCENT] [--computer P,Q,...] [--difficulty 0..2]\n"
                 "                   <installation folder> <map file name> <order stream file | -> [turns] [game type]\n"
                 "  --computer gives the listed map players computer slots and the others human ones;\n"
                 "  - plays no orders.\n"
                 "  e.g. veskarn-sim --machines 4 demo Skirmish.MAP demo/Maps/Skirmish.orders 1000 0\n"
                 "       veskarn-sim --computer 0,1 --difficulty 2 demo Duel.MAP - 3000 1\n");
    return 2;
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

int runMany(tMachinesRun& run) {
    std::vector<std::vector<uint64_t>> sums;
    std::vector<tMachineCounts> counts;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = runMachines(run, sums, counts, error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int a = 0, b = 0;
    if (const int turn = firstDifference(sums, a, b)) {
        std::fprintf(stderr, "veskarn-sim: machines %d and %d differ at turn %d\n", a, b, turn);
        return 1;
    }
    if (!ok) {
        std::fprintf(stderr, "veskarn-sim: %s\n", error.c_str());
        return 1;
    }
    for (size_t t = 0; t < sums[0].size(); ++t) std::printf("turn %zu %016" PRIx64 "\n", t + 1, sums[0][t]);
    std::printf("machines=%d turns=%d agree turns_per_s=%.0f %s %s\n", run.machines, run.turns,
                seconds > 0 ? run.turns / seconds : 0.0,
                perMachine("orders_sent", counts, &tMachineCounts::ordersSent).c_str(),
                perMachine("orders_received", counts, &tMachineCounts::ordersReceived).c_str());
    return 0;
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
    tMachinesRun run;
    run.machines = 0;
    tRunnerSlots slots;
    int arg = 1;
    for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
        if (std::strcmp(argv[arg], "--machines") == 0) run.machines = std::atoi(argv[arg + 1]);
        else if (std::strcmp(argv[arg], "--loss") == 0) run.lossPercent = std::atoi(argv[arg + 1]);
        else if (std::strcmp(argv[arg], "--computer") == 0) slots.given = parsePlayers(argv[arg + 1], slots.computers);
        else if (std::strcmp(argv[arg], "--difficulty") == 0) slots.difficulty = std::atoi(argv[arg + 1]);
        else return usage();
        if (std::strcmp(argv[arg], "--computer") == 0 && !slots.given) return usage();
    }
    if (slots.difficulty < 0 || slots.difficulty > 2 || (run.machines > 0 && (slots.given || slots.difficulty)))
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
        return runMany(run);
    }
    BattleRunner runner;
    if (!runner.load(a[0], a[1], int(gameType), error, slots)) {
        std::fprintf(stderr, "veskarn-sim: %s\n", error.c_str());
        return 1;
    }
    runner.setOrders(std::move(orders));
    const auto start = std::chrono::steady_clock::now();
    // The simulation's own time: the turns without this tool's checksum and printing.
    std::chrono::steady_clock::duration simulated{};
    size_t shown = 0;
    for (long t = 0; t < turns && !runner.finished(); ++t) {
        const auto before = std::chrono::steady_clock::now();
        const bool ran = runner.advanceTurn();
        simulated += std::chrono::steady_clock::now() - before;
        // Columns after the world hash are key=value; readers take them by key.
        std::printf("turn %d %016" PRIx64 " ai=%016" PRIx64 "\n", runner.turn(), ran ? worldChecksum() : uint64_t(0),
                    ran ? computerPlayerChecksum() : uint64_t(0));
        for (; shown < runner.results().size(); ++shown)
            std::printf("%s\n", resultLine(runner.results()[shown]).c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double simSeconds = std::chrono::duration<double>(simulated).count();
    printRates(runner, seconds, simSeconds);
    return 0;
}
