// The hash that every checksum of the world's state continues: xxHash (XXH3,
// 64 bits) over bytes, with the short pieces' own code.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

// xxHash (XXH3, 64 bits) over bytes, continuing from `h` (start with kChecksumSeed).
constexpr uint64_t kChecksumSeed = 1469598103934665603ull;
uint64_t checksumBytes(uint64_t h, const void* data, size_t size);
// The same value as checksumBytes(h, data, N), with the hash's code for that
// one size: the walks that hash thousands of small pieces a turn use it.
// Built for N = 4 and 8.
template <size_t N>
uint64_t checksumFixed(uint64_t h, const void* data);
// checksumBytes(h, &value, 4) inline, for the walks that hash a value per id:
// XXH3's 4..8-byte path for 4 bytes, its key (secret words 1 and 2 xored)
// folded in.
inline uint64_t checksumWord(uint64_t h, uint32_t value) {
    constexpr uint64_t kKey = 0xc73ab174c5ecd5a2ull;
    constexpr uint64_t kMultiplier = 0x9fb21c651e98df25ull;
    h ^= uint64_t(__builtin_bswap32(uint32_t(h))) << 32;
    uint64_t x = ((uint64_t{value} << 32) + value) ^ (kKey - h);
    x ^= std::rotl(x, 49) ^ std::rotl(x, 24);
    x *= kMultiplier;
    x ^= (x >> 35) + 4;
    x *= kMultiplier;
    return x ^ (x >> 28);
}
