// The hash that every checksum of the world's state continues.
#include "world/checksum_hash.h"

#include "world/checksum_xxh3.h"

// Each piece is hashed with the running value as its seed. XXH3 takes
// eight bytes at a time where the byte-wise hash it replaced took one, and
// its output is fixed across versions, machines and vector units, as a
// checksum that machines compare must be.
uint64_t checksumBytes(uint64_t h, const void* data, size_t size) {
    // Up to 240 bytes XXH3 uses no vectors, and a call would cost more than it saves.
    constexpr size_t kVectorBytes = 240;
    if (size > kVectorBytes) return XXH3_64bits_withSeed_dispatch(data, size, h);
    return XXH3_64bits_withSeed(data, size, h);
}

template <size_t N>
uint64_t checksumFixed(uint64_t h, const void* data) {
    static_assert(N <= 16, "the short pieces only");
    return XXH3_64bits_withSeed(data, N, h);
}
template uint64_t checksumFixed<4>(uint64_t h, const void* data);
template uint64_t checksumFixed<8>(uint64_t h, const void* data);
