// The LAN transport on loopback: one message from a send on one machine to
// its receive on the other, unreliable (a datagram) and guaranteed (the
// pair's TCP link), in microseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "net/lan_transport.h"

namespace {

constexpr uint8_t kBenchApp[kLanIdBytes] = {'b', 'e', 'n', 'c', 'h'};

// A host and one joiner on loopback; the host is serviced from a thread
// while the joiner enumerates and joins.
struct LanPair {
    cLanTransport host;
    std::unique_ptr<cLanTransport> joiner;
    bool ready = false;

    static tLanSettings settings(uint16_t discoveryPort) {
        tLanSettings s;
        s.bindAddress = 0x7F000001;
        s.hostPort = 0;
        s.discovery = {{0x7F000001, discoveryPort}};
        s.enumWaitMs = 100;
        return s;
    }
    LanPair() : host(kBenchApp, settings(0)) {
        if (!host.host("Host", "bench", "", 2, 0)) return;
        joiner = std::make_unique<cLanTransport>(kBenchApp, settings(host.enumerationPort()));
        cLanTransport& guest = *joiner;
        bool done = false;
        std::thread service([&] {
            while (!done) {
                host.poll();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        std::vector<tLanSessionInfo> found;
        ready = guest.enumerate(found) == 1 && guest.join(found[0].instance, "", "Guest") == 1;
        for (int i = 0; ready && i < 2000 && (host.linkedPeers() != 1 || guest.linkedPeers() != 1); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = true;
        service.join();
        int32_t from = 0;
        std::vector<uint8_t> bytes;
        while (host.receive(from, bytes)) {
        }
    }
};

void lanMessage(benchmark::State& state, bool guaranteed) {
    LanPair pair;
    if (!pair.ready) {
        state.SkipWithError("no loopback session");
        return;
    }
    const std::vector<uint8_t> message(size_t(state.range(0)), 0x5A);
    std::vector<uint8_t> got;
    int32_t from = 0;
    for (auto _ : state) {
        pair.joiner->send(1, message.data(), int32_t(message.size()), guaranteed);
        while (!pair.host.receive(from, got)) {
        }
        benchmark::DoNotOptimize(got.data());
    }
}

void BM_LanMessage(benchmark::State& state) { lanMessage(state, state.range(1) != 0); }
BENCHMARK(BM_LanMessage)
    ->ArgNames({"bytes", "guaranteed"})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({1400, 0})
    ->Args({1400, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
