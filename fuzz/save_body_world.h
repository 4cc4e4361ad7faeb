// The battle the whole-body target checks saves against, and from which the
// seed writer takes a real save: the demo's duel, both sides computers, a
// few turns in, made once for the process.
#pragma once
#include <cstdlib>
#include <string>

#include "demo_installation.h"
#include "fuzz_support.h"
#include "sim/battle_runner.h"

inline BattleRunner& saveBodyBattle() {
    static BattleRunner* runner = [] {
        fuzzStartHeap();
        const std::string folder = fuzzFolder() + "/demo";
        std::string error;
        FUZZ_CHECK(writeDemoInstallation(folder, error));
        auto* r = new BattleRunner;
        tRunnerSlots slots;
        slots.given = true;
        slots.computers = 0x3;
        slots.difficulty = 1;
        FUZZ_CHECK(r->load(folder, "Duel.MAP", 1, error, slots));
        for (int t = 0; t < 20; ++t) FUZZ_CHECK(r->advanceTurn());
        // The battle closes before the process's statics go (its session
        // still reaches some of them while it leaves).
        std::atexit([] { delete runner; });
        return r;
    }();
    return *runner;
}
