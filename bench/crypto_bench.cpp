// The online client's cryptography: one datagram's worth of RC4 (every
// message is enciphered from the start of its key stream, so the key schedule
// is paid per message), and the library's start, which start-up waits for
// (budget: 200 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "net/cryptography_lib.h"

namespace {

void BM_Rc4Message(benchmark::State& state) {
    cCryptographyLib crypto;
    tCryptKey key;
    const char secret[] = "room key material";
    crypto.deriveKey(secret, sizeof secret, key);
    std::vector<uint8_t> message(1536, 0x42);
    for (auto _ : state) {
        crypto.encrypt(message.data(), int32_t(message.size()), key);
        benchmark::DoNotOptimize(message.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(message.size()));
}
BENCHMARK(BM_Rc4Message)->Unit(benchmark::kMicrosecond);

// A fresh start each time: the key-exchange key is made anew.
void BM_CryptographyInit(benchmark::State& state) {
    for (auto _ : state) {
        cCryptographyLib crypto;
        benchmark::DoNotOptimize(crypto.init("Veskarn", 1));
    }
}
BENCHMARK(BM_CryptographyInit)->Unit(benchmark::kMillisecond);

}  // namespace
