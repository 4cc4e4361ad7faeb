// The one little-endian codec: field widths, signs, bounds and appending.
#include "base/byte_codec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Eight fixed bytes are the image for the read tests; the write tests build their own and read it
// back. Reader and writer refuse an access outside their image and record it in ok(), while
// ByteBuffer grows as fields are appended.
const std::vector<uint8_t> kBytes = {0x01, 0x80, 0xFF, 0x7F, 0xFE, 0xFF, 0xFF, 0xFF};

TEST(ByteCodec, ReadsEveryWidthLittleEndianAtItsOffset) {
    ByteReader r(kBytes);
    struct Case {
        const char* what;
        int64_t got, want;
    };
    // For example, i16(1) joins 0x80 and 0xFF into 0xFF80, which is -128, and i32(4) reads
    // 0xFFFFFFFE, which is -2.
    const Case cases[] = {
        {"u8", r.u8(1), 0x80},
        {"i8", r.i8(1), -128},
        {"u16", r.u16(0), 0x8001},
        {"i16", r.i16(2), 0x7FFF},
        {"u32", r.u32(0), 0x7FFF8001},
        {"i32 at the end", r.i32(4), -2},
        {"i16 spanning a field", r.i16(1), int16_t(0xFF80)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_TRUE(r.ok());
}

TEST(ByteCodec, AReadPastTheEndGivesZeroAndIsRemembered) {
    // Offset 5 needs bytes 5 to 8 of an image ending at 7. size_t(-2) plus 4 wraps round to 2, so
    // a plain sum compared with the size would let it through.
    const size_t offsets[] = {5, 8, size_t(-2)};
    for (size_t offset : offsets) {
        ByteReader r(kBytes);
        EXPECT_EQ(r.u32(offset), 0u) << offset;
        EXPECT_FALSE(r.ok()) << offset;
    }
    ByteReader r(kBytes);
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(r.bytes(6, out, 4));
    EXPECT_EQ(out[0], 0) << "a short copy leaves zeros, not stale bytes";
    EXPECT_EQ(r.at(7, 2), nullptr);
    EXPECT_NE(ByteReader(kBytes).at(7, 1), nullptr);
}

TEST(ByteCodec, WritesRoundTripAndAWriteThatDoesNotFitChangesNothing) {
    std::vector<uint8_t> image(8, 0);
    ByteWriter w(image);
    w.i32(0, -2);
    w.u16(4, 0xBEEF);
    w.i8(6, -1);
    EXPECT_EQ(image, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 0xFF, 0}));
    EXPECT_TRUE(w.ok());
    // Four bytes from offset 6 would end at 10 in an image of 8, so not even the two that fit are
    // written.
    w.u32(6, 0x12345678);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(image[6], 0xFF);
    EXPECT_EQ(image[7], 0);
    ByteReader r(image);
    EXPECT_EQ(r.i32(0), -2);
    EXPECT_EQ(r.u16(4), 0xBEEF);
}

TEST(ByteCodec, ABufferAppendsFieldsTextAndPatches) {
    ByteBuffer b;
    b.u8(1);
    b.i16(-2);
    b.u32(0);
    b.fixedText("abcdef", 4);
    // Offset 3 is the u32 placeholder, after one byte and one i16.
    b.patchU32(3, 0xA1B2C3D4);
    EXPECT_EQ(b.data(), (std::vector<uint8_t>{1, 0xFE, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 'a', 'b', 'c', 0}));
    EXPECT_EQ(loadLe<uint32_t>(b.data().data() + 3), 0xA1B2C3D4u);
    uint8_t two[2];
    storeLe<int16_t>(two, -3);
    EXPECT_EQ(loadLe<int16_t>(two), -3);
}

}  // namespace
