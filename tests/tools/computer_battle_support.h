// What the long battles of computer players share: their slots and the
// recorded checksums of both the world and the computer players.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/battle_runner.h"
#include "sim_time_scale.h"
#include "test_support.h"

// Computer players in the `computers` bits, humans elsewhere.
inline tRunnerSlots computerSlots(uint32_t computers, int32_t difficulty) {
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = computers;
    slots.difficulty = difficulty;
    return slots;
}

// The goldens `name_tNNNNN` and `name_ai_tNNNNN` every `every` turns; the
// first checkpoint that differs is the one reported.
inline void checkComputerSeries(const std::string& name, const std::vector<uint64_t>& world,
                                const std::vector<uint64_t>& ai, size_t every) {
    for (size_t t = every; t <= world.size() && t <= ai.size(); t += every) {
        char turn[16];
        std::snprintf(turn, sizeof turn, "_t%05zu", t);
        testsupport::checkGolden(name + turn, world[t - 1]);
        testsupport::checkGolden(name + "_ai" + turn, ai[t - 1]);
        if (::testing::Test::HasFailure()) return;
    }
}

// A repeated battle's checksums (`again`, perhaps shorter: see
// repeatTurnsUnderSanitizers) equal the first run's on every turn it played.
inline void expectRepeatAgrees(const std::vector<uint64_t>& world, const std::vector<uint64_t>& ai,
                               const std::vector<uint64_t>& worldAgain, const std::vector<uint64_t>& aiAgain,
                               size_t turnsAgain) {
    ASSERT_EQ(worldAgain.size(), turnsAgain);
    ASSERT_EQ(aiAgain.size(), turnsAgain);
    ASSERT_GE(world.size(), turnsAgain);
    ASSERT_GE(ai.size(), turnsAgain);
    for (size_t t = 0; t < turnsAgain; ++t) {
        ASSERT_EQ(world[t], worldAgain[t]) << "world, turn " << t + 1;
        ASSERT_EQ(ai[t], aiAgain[t]) << "computer players, turn " << t + 1;
    }
}
