// The tile, fog and block blitters against plain per-pixel references, in
// RGB 565 and 555, with random tiles and masks, at odd pitches and offsets.
#include "battle/screen/tile_blitters.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "engine/pixel_format.h"

namespace {

// 150 leaves a remainder of 2 when divided by 4, so successive rows start alternately on and off a
// 4-byte boundary.
constexpr int kPitch = 150;  // bytes per row of the test surfaces: not a multiple of 4 pixels

// A block of 16-bit pixels with its pitch in bytes. It is filled with 0xCD so that stray writes
// show, and has 8 spare bytes at the end so that a test can shift the whole picture by a few bytes
// without running off the buffer.
struct Surface {
    std::vector<uint8_t> bytes;
    int pitch;
    Surface(int rows, int pitch_) : bytes(size_t(rows) * size_t(pitch_) + 8, 0xCD), pitch(pitch_) {}
    // Goes through memcpy because the offset and pitch may put a pixel at an address not aligned
    // for uint16_t.
    uint16_t at(int x, int y, int offset = 0) const {
        uint16_t v;
        std::memcpy(&v, bytes.data() + offset + y * pitch + x * 2, 2);
        return v;
    }
    void put(int x, int y, uint16_t v, int offset = 0) { std::memcpy(bytes.data() + offset + y * pitch + x * 2, &v, 2); }
};

// The fixed seed makes runs repeatable, but the tests share this one generator, so the values a
// test gets depend on which tests drew from it before.
std::mt19937 random_(20261214);

// Drops bits outside the three channels, such as bit 15 in 5-5-5. darkenPixel rebuilds only the
// channels, so a stray bit would be lacking from the expected value even at level 8.
uint16_t randomPixel(const tPixelFormat& f) {
    return uint16_t(random_() & (f.redMask | f.greenMask | f.blueMask));
}

// A channel of a pixel darkened to a fog level, the plain way.
uint32_t darkenChannel(uint32_t c, int level) {
    // Each shift is cut off separately, so the results aren't always c x level / 8 rounded down:
    // for c = 31, level 3 gives 7 + 3 = 10, not 11. A blitter must match these sums exactly.
    switch (level) {
    case 0: return 0;
    case 1: return c >> 3;
    case 2: return c >> 2;
    case 3: return (c >> 2) + (c >> 3);
    case 4: return c >> 1;
    case 5: return (c >> 1) + (c >> 3);
    case 6: return c - (c >> 2);
    case 7: return c - (c >> 3);
    default: return c;
    }
}

uint16_t darkenPixel(uint16_t v, int level, const tPixelFormat& f) {
    uint32_t out = 0;
    for (uint32_t mask : {f.redMask, f.greenMask, f.blueMask}) {
        // Each channel is brought down to bit 0 before it is darkened, so the bits shifted out are
        // lost instead of spilling into the channel below. For green in 5-6-5, mask 0x07E0, the
        // shift is 5.
        const int shift = std::countr_zero(mask);
        out |= (darkenChannel((v & mask) >> shift, level) << shift) & mask;
    }
    return uint16_t(out);
}

TEST(TileBlitters, TilesGoThroughThePaletteAndTheMirrorReversesEachRow) {
    std::vector<uint8_t> tile(kTileWidth * kTileHeight);
    for (uint8_t& b : tile) b = uint8_t(random_());
    std::vector<uint16_t> palette(256);
    for (uint16_t& c : palette) c = uint16_t(random_());
    // The plain tile and its mirror side by side, at a pitch of 2 cells.
    Surface s(kTileHeight, 4 * kTileWidth + 6);
    blitTile(tile.data(), s.bytes.data(), palette.data(), s.pitch);
    // The second cell starts 2 x kTileWidth bytes in, which is pixel kTileWidth. Mirrored, its
    // column 0 lands on the row's last cell pixel, 2 x 48 - 1 = 95.
    blitTileMirrored(tile.data(), s.bytes.data() + 2 * kTileWidth, palette.data(), s.pitch);
    for (int y = 0; y < kTileHeight; ++y)
        for (int x = 0; x < kTileWidth; ++x) {
            const uint16_t want = palette[tile[size_t(y * kTileWidth + x)]];
            ASSERT_EQ(s.at(x, y), want) << x << "," << y;
            ASSERT_EQ(s.at(2 * kTileWidth - 1 - x, y), want) << "mirrored " << x << "," << y;
        }
    EXPECT_EQ(s.bytes[size_t(4 * kTileWidth)], 0xCD) << "nothing written past the two cells";
}

TEST(TileBlitters, FogLevelsMatchThePerChannelReferenceIn565And555) {
    for (const tPixelFormat& f : {tPixelFormat::rgb565(), tPixelFormat::rgb555()}) {
        setFogPixelFormat(f);
        blitFogCell(nullptr, nullptr, 0);
        std::vector<uint8_t> mask(kFogMaskColumns * kTileHeight);
        for (uint8_t& m : mask) m = uint8_t(random_() % kFogLevels);
        Surface s(kTileHeight, kPitch), before(kTileHeight, kPitch);
        for (int y = 0; y < kTileHeight; ++y)
            for (int x = 0; x < kTileWidth; ++x) s.put(x, y, randomPixel(f));
        before = s;
        blitFogCell(mask.data(), s.bytes.data(), s.pitch);
        for (int y = 0; y < kTileHeight; ++y)
            for (int x = 0; x < kTileWidth; ++x) {
                // One mask byte covers two pixels side by side, so 24 columns span the 48 pixels:
                // x 46 and 47 both use column 23.
                const int level = mask[size_t(y * kFogMaskColumns + x / 2)];
                ASSERT_EQ(s.at(x, y), darkenPixel(before.at(x, y), level, f))
                    << "green bits " << f.greenBits << " level " << level << " at " << x << "," << y;
            }
    }
    // The fog format outlives the test, so 5-6-5 is set again for whichever test draws fog next.
    setFogPixelFormat(tPixelFormat::rgb565());
    blitFogCell(nullptr, nullptr, 0);
}

TEST(TileBlitters, AMaskOfAllEightKeepsTheCellAndAllZeroBlacksItOut) {
    Surface s(kTileHeight, kPitch);
    for (int y = 0; y < kTileHeight; ++y)
        for (int x = 0; x < kTileWidth; ++x) s.put(x, y, uint16_t(random_()));
    // The whole buffer is compared with this copy, so writes to the filler beside and below the
    // cell are caught too.
    const Surface before = s;
    std::vector<uint8_t> mask(kFogMaskColumns * kTileHeight, 8);
    blitFogCell(mask.data(), s.bytes.data(), s.pitch);
    EXPECT_EQ(s.bytes, before.bytes);
    // A byte above 8 (not in any fog mask) leaves its pixels as they are.
    mask.assign(mask.size(), 200);
    blitFogCell(mask.data(), s.bytes.data(), s.pitch);
    EXPECT_EQ(s.bytes, before.bytes);
    mask.assign(mask.size(), 0);
    blitFogCell(mask.data(), s.bytes.data(), s.pitch);
    for (int y = 0; y < kTileHeight; ++y)
        for (int x = 0; x < kTileWidth; ++x) ASSERT_EQ(s.at(x, y), 0);
    EXPECT_EQ(s.bytes[size_t(kTileWidth * 2)], before.bytes[size_t(kTileWidth * 2)]) << "outside the cell";
}

TEST(TileBlitters, BlockCopiesMoveExactlyTheirBlock) {
    struct Case {
        const char* name;
        int w, h;
        void (*copy)(const uint8_t*, uint8_t*, int, int);
    } cases[] = {{"48x24", 48, 24, copyBlock48x24}, {"32x32", 32, 32, copyBlock32}};
    for (const Case& c : cases) {
        // The pitches differ, 150 and 154, so a copy that used one of them for both surfaces would
        // go wrong from the second row on.
        Surface src(40, kPitch), dest(40, kPitch + 4);
        for (uint8_t& b : src.bytes) b = uint8_t(random_());
        const Surface untouched = dest;
        c.copy(src.bytes.data() + 2, dest.bytes.data() + 6, src.pitch, dest.pitch);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 70; ++x) {
                // The scan covers 70 x 40 pixels, more than either block, so pixels written to the
                // right of it or below it are found as well.
                const bool inside = x < c.w && y < c.h;
                ASSERT_EQ(dest.at(x, y, 6), inside ? src.at(x, y, 2) : untouched.at(x, y, 6))
                    << c.name << " " << x << "," << y;
            }
    }
}

TEST(TileBlitters, AnUnalignedBlockCopyGivesTheSamePixelsAsAnAlignedOne) {
    Surface src(20, kPitch);
    for (uint8_t& b : src.bytes) b = uint8_t(random_());
    // The block's size is passed through these globals, the width in bytes and the height in rows,
    // and must be set before copyBlockWH is called.
    copyBlockWidth = 40;  // 20 pixels
    copyBlockHeight = 12;
    // copyBlockWH takes gaps, not pitches: the bytes from the end of one row of the block to the
    // start of the next, here 150 - 40 = 110 in the source and 120 - 40 = 80 in the destination.
    const int srcGap = src.pitch - copyBlockWidth;
    Surface aligned(20, 120), unaligned(20, 120);
    // The comparison rests on this: only if the buffer starts on a 4-byte boundary is offset 4
    // aligned and offset 6 not.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(aligned.bytes.data()) % 4, 0u);
    copyBlockWH(src.bytes.data() + 4, aligned.bytes.data() + 4, srcGap, aligned.pitch - copyBlockWidth);
    copyBlockWH(src.bytes.data() + 4, unaligned.bytes.data() + 6, srcGap, unaligned.pitch - copyBlockWidth);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x < 20 && y < 12;
            ASSERT_EQ(aligned.at(x, y, 4), inside ? src.at(x, y, 4) : 0xCDCD) << x << "," << y;
            ASSERT_EQ(unaligned.at(x, y, 6), aligned.at(x, y, 4)) << x << "," << y;
        }
    EXPECT_EQ(unaligned.bytes[4], 0xCD) << "the byte before the block";
    copyBlockWidth = copyBlockHeight = 0;
}

}  // namespace
