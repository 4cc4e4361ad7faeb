// The deterministic generator of the simulation: seed = seed x 16307 mod
// 2147483647, result = seed mod n. Every machine draws the same numbers in the
// same order.
#pragma once
#include <cstdint>

class cRandom {
public:
    static constexpr int64_t kInitialSeed = 2330247;
    // The generator's modulus: a state of 0 or a multiple of it stays 0 for
    // ever, a negative one draws negative numbers.
    static constexpr int64_t kModulus = 2147483647;

    // A seed as a file or a peer may give it: 1 .. kModulus - 1. Anything
    // else is refused where it comes in.
    static bool isValidSeed(int64_t seed) { return seed > 0 && seed < kModulus; }
    // A new game's seed from a millisecond clock: its low 28 bits, never 0.
    static int32_t seedFromClock(uint32_t ms) {
        const int32_t seed = int32_t(ms & 0x0FFFFFFF);
        return seed != 0 ? seed : int32_t(kInitialSeed);
    }

    // n = 0 gives 0 and does not advance the sequence.
    int32_t nextInt(int32_t n);

    int64_t seed() const { return seed_; }
    // Every valid seed is kept as it is; any other value is brought into
    // 1 .. kModulus - 1 (its remainder, or the start seed for a multiple of
    // the modulus), so no seed can stick the sequence or make it negative.
    void setSeed(int64_t seed);
    int32_t draws() const { return draws_; }
    void setDraws(int32_t draws) { draws_ = draws; }

private:
    int64_t seed_ = kInitialSeed;
    int32_t draws_ = 0;
};

extern cRandom* rnd;
