// Load-time check of run-length sprite streams.
#include "engine/rle_stream.h"

#include "base/byte_codec.h"

bool rleStreamFits(const uint8_t* blob, size_t blobSize, size_t offset, int width, int height) {
    ByteReader in(blob, blobSize);
    int64_t row = 0, column = 0;
    // Every run takes at least five bytes, so the walk ends within the blob.
    for (size_t at = offset;;) {
        if (!in.fits(at, 4)) return false;
        const int32_t head = in.i32(at);
        at += 4;
        if (head == -1) return true;
        const int32_t move = int16_t(uint32_t(head) >> 16);
        if (move % 2 != 0) return false;  // 16-bit pixels move by whole pixels
        row += uint32_t(head) & 0xFFFF;
        column += move / 2;
        if (!in.fits(at, 1)) return false;
        const int count = in.u8(at);
        at += 1;
        if (!in.fits(at, size_t(count))) return false;
        at += size_t(count);
        if (row >= height || column < 0 || column + count > width) return false;
        column += count;
    }
}
