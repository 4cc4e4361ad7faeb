#include "base/random.h"

cRandom* rnd = nullptr;

namespace {
constexpr int64_t kModulus = cRandom::kModulus;
constexpr int64_t kMultiplier = 16307;
}  // namespace

void cRandom::setSeed(int64_t seed) {
    if (isValidSeed(seed)) {
        seed_ = seed;
        return;
    }
    int64_t r = seed % kModulus;
    if (r < 0) r += kModulus;
    seed_ = r == 0 ? kInitialSeed : r;
}

int32_t cRandom::nextInt(int32_t n) {
    if (n == 0) return 0;
    // The count wraps like the 32-bit counter it is (a long game can pass
    // 2^31 draws); signed overflow would be undefined.
    draws_ = static_cast<int32_t>(static_cast<uint32_t>(draws_) + 1u);
    // seed x 16307 mod 2^31 - 1 with a truncating remainder, as the double
    // form computes it. Reducing first gives the same value for every seed the
    // double form handles exactly and keeps a seed restored from outside input
    // from overflowing.
    seed_ = (seed_ % kModulus) * kMultiplier % kModulus;
    return static_cast<int32_t>(seed_ % n);
}
