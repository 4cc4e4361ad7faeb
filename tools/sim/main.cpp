// veskarn-sim: plays a battle headless from a scripted order stream and prints
// the world checksum of every turn.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/battle_runner.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: veskarn-sim <installation folder> <map file name> <order stream file> [turns] [game type]\n"
                 "  e.g. veskarn-sim demo Skirmish.MAP demo/Maps/Skirmish.orders 1000 0\n");
    return 2;
}

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) return usage();
    const long turns = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 1000;
    const long gameType = argc > 5 ? std::strtol(argv[5], nullptr, 10) : 1;
    if (turns < 1 || turns > 10000000 || gameType < 0 || gameType > 4) return usage();
    std::string text, error;
    if (!readText(argv[3], text)) {
        std::fprintf(stderr, "veskarn-sim: cannot read the order stream %s\n", argv[3]);
        return 1;
    }
    std::vector<tScriptedOrder> orders;
    if (!parseOrderStream(text, orders, error)) {
        std::fprintf(stderr, "veskarn-sim: %s: %s\n", argv[3], error.c_str());
        return 1;
    }
    BattleRunner runner;
    if (!runner.load(argv[1], argv[2], int(gameType), error)) {
        std::fprintf(stderr, "veskarn-sim: %s\n", error.c_str());
        return 1;
    }
    runner.setOrders(std::move(orders));
    const auto start = std::chrono::steady_clock::now();
    for (long t = 0; t < turns; ++t) {
        const uint64_t sum = runner.runTurn();
        std::printf("turn %d %016" PRIx64 "\n", runner.turn(), sum);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("turns=%d objects=%d turns_per_s=%.0f peak_rss_kib=%" PRId64 "\n", runner.turn(), runner.objects(),
                seconds > 0 ? double(runner.turn()) / seconds : 0.0, peakRssKib());
    return 0;
}
