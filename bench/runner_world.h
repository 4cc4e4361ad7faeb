// The demo installation and a loaded battle for the benchmarks that run whole
// turns or passes through the headless battle runner.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "bench_scratch.h"
#include "demo_installation.h"
#include "sim/battle_runner.h"

// The demo installation, written once per run into `dir`.
inline const std::string& benchInstallation() {
    static const std::string folder = [] {
        const std::string dir = benchScratch("runner");
        std::string error;
        writeDemoInstallation(dir, error);
        return dir;
    }();
    return folder;
}

// The map loaded with the standard start (game type 2); none when it fails.
inline std::unique_ptr<BattleRunner> loadBenchBattle(const char* map) {
    auto runner = std::make_unique<BattleRunner>();
    std::string error;
    if (!runner->load(benchInstallation(), map, 2, error)) return nullptr;
    return runner;
}

// Microseconds `f` took.
template <class F>
double microsOf(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}
