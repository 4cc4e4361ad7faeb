// The deterministic generator of the simulation: seed = seed x 16307 mod
// 2147483647, result = seed mod n. Every machine draws the same numbers in the
// same order.
#pragma once
#include <cstdint>

class cRandom {
public:
    static constexpr int64_t kInitialSeed = 2330247;

    // n = 0 gives 0 and does not advance the sequence.
    int32_t nextInt(int32_t n);

    int64_t seed() const { return seed_; }
    void setSeed(int64_t seed) { seed_ = seed; }
    int32_t draws() const { return draws_; }
    void setDraws(int32_t draws) { draws_ = draws; }

private:
    int64_t seed_ = kInitialSeed;
    int32_t draws_ = 0;
};

extern cRandom* rnd;
