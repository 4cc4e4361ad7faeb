// The file transfer giving a 2 MB map to 1 and to 7 players over the loop
// network losing 0, 5 or 20 % of the unreliable messages (blocks and their
// acknowledgements), on a simulated clock. Counters: the simulated seconds
// until every receiver is done or has given up, the block messages sent, and
// the receivers that got the whole file. The wall time is the simulation's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/file_transfer.h"
#include "net/loop_transport.h"
#include "platform/files.h"
#include "test_support.h"

namespace {

uint32_t simulatedMs = 0;
uint32_t simulatedClock() { return simulatedMs; }
int64_t simulatedFileClock() { return int64_t(simulatedMs) * 10000; }

constexpr int32_t kMapBytes = 2 << 20;
// A step with no message sent lets this much time pass: the transfer then
// waits for a resend 3 s away, so the measure is off by less than 1 %.
constexpr uint32_t kIdleStepMs = 20;
constexpr uint32_t kGiveUpMs = 4u * 3600u * 1000u;

struct tResult {
    double seconds = 0;
    int32_t blockSends = 0;
    int32_t completed = 0;
};

tResult runTransfer(const testsupport::TempDir& dir, int32_t receiverCount, int32_t lossPercent) {
    simulatedMs = 1000;
    cLoopNetwork network(simulatedClock);
    network.setLoss(lossPercent, 12345);
    std::vector<cLoopTransport*> transports;
    std::vector<std::unique_ptr<cFileTransfer>> machines;
    for (int32_t i = 0; i <= receiverCount; ++i) {
        transports.push_back(network.join(i + 1));
        machines.push_back(std::make_unique<cFileTransfer>(*transports.back(), simulatedFileClock));
        const std::string folder = dir.file("m" + std::to_string(i + 1));
        plat::createDirectory(folder);
        if (i == 0)
            machines[0]->startFileTransfer(0, dir.path(), "map.dat");
        else
            machines[size_t(i)]->startFileTransfer(1, folder, "map.dat");
    }
    const uint32_t start = simulatedMs;
    std::vector<uint8_t> buffer(4096);
    uint32_t step = 1;
    for (;;) {
        simulatedMs += step;
        const int32_t sentBefore = network.sent();
        for (size_t i = 0; i < machines.size(); ++i) {
            int32_t from = 0;
            int32_t length = int32_t(buffer.size());
            while (transports[i]->receive(from, buffer.data(), length)) {
                machines[i]->handleFileMessage(from, buffer.data(), length);
                length = int32_t(buffer.size());
            }
            machines[i]->pumpFileTransfer();
        }
        bool finished = true;
        for (size_t i = 1; i < machines.size(); ++i) {
            const int32_t state = machines[i]->fileTransferState();
            finished = finished && (state == FILESTATE_DONE || state == FILESTATE_FAILED);
        }
        if (finished || simulatedMs - start > kGiveUpMs) break;
        step = network.sent() == sentBefore ? kIdleStepMs : 1;
    }
    tResult result;
    result.seconds = (simulatedMs - start) / 1000.0;
    result.blockSends = machines[0]->blockSends();
    for (size_t i = 1; i < machines.size(); ++i)
        result.completed += machines[i]->fileTransferState() == FILESTATE_DONE ? 1 : 0;
    return result;
}

void BM_FileTransfer(benchmark::State& state) {
    const int32_t receivers = int32_t(state.range(0));
    const int32_t loss = int32_t(state.range(1));
    testsupport::TempDir dir;
    std::vector<uint8_t> map(kMapBytes);
    for (size_t i = 0; i < map.size(); ++i) map[i] = uint8_t(i * 31 + i / 4096);
    plat::replaceFile(dir.file("map.dat"), map.data(), map.size());
    tResult result;
    for (auto _ : state) result = runTransfer(dir, receivers, loss);
    state.counters["seconds"] = result.seconds;
    state.counters["block_sends"] = result.blockSends;
    state.counters["completed"] = result.completed;
}
BENCHMARK(BM_FileTransfer)
    ->ArgNames({"receivers", "loss"})
    ->ArgsProduct({{1, 7}, {0, 5, 20}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
