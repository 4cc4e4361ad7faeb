// The synchronisation check's costs: the 16-bit check value over a debug-size
// text, the whole-state hash the protocol compares every turn, and the
// whole-world dump of an eight-player melee.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "battle/battle_loop.h"
#include "demo_installation.h"
#include "demo_maps.h"
#include "map_writer.h"
#include "save/sync_checksum.h"
#include "save/sync_dump.h"
#include "sim/battle_runner.h"

namespace {

constexpr size_t kDumpBytes = 2097152;

// The demo melee 50 turns in: 2,048 units, every table in use.
BattleRunner& syncMelee() {
    static BattleRunner runner;
    static const bool ready = [] {
        const std::string dir = benchScratch("sync");
        std::string error;
        // The plain melee: the armies alone, as the battle benchmark plays them.
        if (!writeDemoInstallation(dir, error) || !writeMapFile(dir + "/Maps/Melee2048.MAP", plainMeleeMap()) ||
            !runner.load(dir, "Melee2048.MAP", 0, error))
            return false;
        std::vector<tScriptedOrder> orders;
        parseOrderStream(meleeOrders(), orders, error);
        runner.setOrders(std::move(orders));
        for (int t = 0; t < 50; ++t) runner.advanceTurn();
        return true;
    }();
    (void)ready;
    return runner;
}

void BM_SyncChecksum(benchmark::State& state) {
    std::vector<uint16_t> table(kCrc16TableEntries);
    makeCrc16Table(table.data());
    std::vector<uint8_t> text(kDumpBytes + kCrc16Slack);
    for (size_t i = 0; i < kDumpBytes; ++i) text[i] = uint8_t(' ' + i * 7 % 90);
    for (auto _ : state) benchmark::DoNotOptimize(crc16Words(table.data(), text.data(), kDumpBytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDumpBytes));
    // The whole-state hash of the melee, as every turn measures it.
    syncMelee();
    constexpr int kRepeats = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepeats; ++i) benchmark::DoNotOptimize(worldSyncHash());
    state.counters["world_hash_us_per_turn"] =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRepeats;
}
BENCHMARK(BM_SyncChecksum)->Unit(benchmark::kMicrosecond);

// The whole-world hash alone, as every turn takes it, on the melee's world.
void BM_WorldSyncHash(benchmark::State& state) {
    syncMelee();
    for (auto _ : state) benchmark::DoNotOptimize(worldSyncHash());
}
BENCHMARK(BM_WorldSyncHash)->Unit(benchmark::kMicrosecond);

void BM_SyncDump(benchmark::State& state) {
    syncMelee();
    std::vector<char> text(kDumpBytes);
    size_t length = 0;
    for (auto _ : state) benchmark::DoNotOptimize(length = writeSyncDumpText(text.data(), text.size()));
    state.counters["bytes"] = double(length);
}
BENCHMARK(BM_SyncDump)->Unit(benchmark::kMillisecond);

}  // namespace
