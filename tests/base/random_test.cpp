#include "base/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

TEST(Random, FirstDrawFromTheStartSeed) {
    cRandom r;
    EXPECT_EQ(r.nextInt(100), 30);
    EXPECT_EQ(r.seed(), 1492115830);
    EXPECT_EQ(r.draws(), 1);

    // The draw count is a 32-bit counter and wraps; the sequence goes on.
    cRandom wrapped;
    wrapped.setDraws(2147483647);
    EXPECT_EQ(wrapped.nextInt(100), 30);
    EXPECT_EQ(wrapped.draws(), -2147483647 - 1);
}

TEST(Random, ZeroDrawIsInvisibleToTheSequence) {
    cRandom a, b;
    a.nextInt(100);
    b.nextInt(100);
    EXPECT_EQ(a.nextInt(0), 0);
    EXPECT_EQ(a.draws(), 1);
    EXPECT_EQ(a.seed(), b.seed());
    EXPECT_EQ(a.nextInt(1000), b.nextInt(1000));
}

// A seed from a file or a peer may be anything: none may stick the sequence
// at one value or make it draw negative numbers, and a valid one is kept.
TEST(Random, EverySeedRunsAndValidOnesAreKept) {
    struct Case {
        int64_t seed;
        int64_t kept;  // the state after setSeed
    };
    const Case cases[] = {
        {1, 1},
        {2147483646, 2147483646},
        {0, cRandom::kInitialSeed},
        {2147483647, cRandom::kInitialSeed},
        {-1, 2147483646},
        {int64_t(-2147483647) - 1, 2147483646},
        {2147483648, 1},
    };
    for (const Case& c : cases) {
        cRandom r;
        r.setSeed(c.seed);
        EXPECT_EQ(r.seed(), c.kept) << c.seed;
        EXPECT_EQ(cRandom::isValidSeed(c.seed), c.seed == c.kept) << c.seed;
        int32_t first = r.nextInt(1000), differs = 0;
        for (int i = 0; i < 20; ++i) {
            const int32_t v = r.nextInt(1000);
            ASSERT_GE(v, 0) << c.seed;
            differs += v != first;
        }
        EXPECT_GT(differs, 0) << c.seed;
    }
    EXPECT_EQ(cRandom::seedFromClock(0), cRandom::kInitialSeed);
    EXPECT_EQ(cRandom::seedFromClock(0x30000000u), cRandom::kInitialSeed);
    EXPECT_EQ(cRandom::seedFromClock(0xF0000123u), 0x123);
}

// The generator as the game first wrote it: the seed a whole number in a
// double, stepped by multiplication and a truncating division.
struct DoubleReference {
    double seed = 2330247.0;
    int32_t next(int32_t n) {
        if (n == 0) return 0;
        const double p = seed * 16307.0;
        const int32_t q = static_cast<int32_t>(std::trunc(p / 2147483647.0));
        seed = p - static_cast<double>(q) * 2147483647.0;
        return static_cast<int32_t>(static_cast<int64_t>(seed) % n);
    }
};

uint64_t sequenceHash(int32_t (*draw)(void*, int32_t), void* generator) {
    const int32_t ns[] = {100, 7, 1, 0, -13, 2147483647, 65536, 3, 256, 1000};
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < 1000; ++i) {
        hash ^= static_cast<uint32_t>(draw(generator, ns[i % 10]));
        hash *= 1099511628211ull;
    }
    return hash;
}

TEST(Random, ThousandMixedDrawsMatchTheDoubleForm) {
    constexpr uint64_t kGolden = 4721324213226300765ull;  // computed once from DoubleReference
    DoubleReference reference;
    cRandom r;
    const uint64_t expected = sequenceHash(
        [](void* g, int32_t n) { return static_cast<DoubleReference*>(g)->next(n); }, &reference);
    const uint64_t actual =
        sequenceHash([](void* g, int32_t n) { return static_cast<cRandom*>(g)->nextInt(n); }, &r);
    EXPECT_EQ(expected, kGolden);
    EXPECT_EQ(actual, kGolden);
    EXPECT_EQ(r.seed(), static_cast<int64_t>(reference.seed));
    EXPECT_EQ(r.draws(), 900);
}

TEST(Random, ResultsStayInRangeForAnySeed) {
    // Seeds come back from saved games and the game set-up; none may overflow.
    for (int64_t seed : {int64_t(1), int64_t(2147483646), int64_t(1) << 40, INT64_MAX}) {
        cRandom r;
        r.setSeed(seed);
        for (int i = 0; i < 100; ++i) {
            const int32_t v = r.nextInt(-50);
            ASSERT_GE(v, 0) << seed;
            ASSERT_LT(v, 50) << seed;
        }
    }
}

}  // namespace
