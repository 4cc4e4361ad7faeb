// Headers of 24-bit BMP files.
#include "engine/bmp_file.h"

#include "base/byte_codec.h"

// Builds the header field by field, so the order of the calls is the file layout. The sizes
// include row padding: 5 by 2 pixels take 16-byte rows, 32 image bytes and 86 file bytes.
std::vector<uint8_t> bmpHeader(int width, int height) {
    constexpr int32_t kPixelsPerMetre = 3780;
    const int64_t imageSize = bmpRowBytes(width) * height;
    ByteBuffer out;
    out.u8('B');
    out.u8('M');
    out.u32(uint32_t(kBmpHeaderSize + imageSize));
    out.u32(0);
    out.u32(kBmpHeaderSize);
    out.u32(40);
    out.i32(width);
    out.i32(height);
    out.u16(1);
    out.u16(24);
    out.u32(0);
    out.u32(uint32_t(imageSize));
    out.i32(kPixelsPerMetre);
    out.i32(kPixelsPerMetre);
    out.u32(0);
    out.u32(0);
    return out.data();
}
