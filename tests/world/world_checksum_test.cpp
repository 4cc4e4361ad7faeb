// The checksum's fixed-size pieces against the general byte hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "world/world_checksum.h"

namespace {

// Seeds and bytes where a wrong length, a dropped seed or a swapped half
// would each give another value.
TEST(WorldChecksumPieces, FixedSizesGiveTheByteHashsValue) {
    const uint8_t bytes[8] = {0x01, 0x80, 0x7f, 0xff, 0x00, 0x12, 0xab, 0x5c};
    for (const uint64_t seed : {kChecksumSeed, uint64_t{0}, ~uint64_t{0}, uint64_t{0x8000000000000001ull}}) {
        EXPECT_EQ(checksumFixed<4>(seed, bytes), checksumBytes(seed, bytes, 4)) << seed;
        EXPECT_EQ(checksumFixed<8>(seed, bytes), checksumBytes(seed, bytes, 8)) << seed;
        EXPECT_NE(checksumFixed<8>(seed, bytes), checksumFixed<4>(seed, bytes)) << seed;
    }
}

}  // namespace
