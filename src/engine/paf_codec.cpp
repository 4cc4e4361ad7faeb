// Decoding of PAF frames: an opcode per 4x4 block says which 2x2 quarters get
// one dithered colour and which a colour per pixel.
#include "engine/paf_codec.h"

#include <algorithm>
#include <cstring>

#include "base/byte_codec.h"

namespace {

// A step paints the quarters of its mask with one colour, or (kSplit) gives
// one quarter four colours, one per pixel. Quarters: bit 0 top-left, 1
// top-right, 2 bottom-left, 3 bottom-right. Colours are taken in step order.
constexpr uint8_t kSplit = 0x10;
constexpr uint8_t Q1 = 1, Q2 = 2, Q3 = 4, Q4 = 8;
constexpr uint8_t kSteps[16][5] = {
    {0},
    {Q1 | Q2 | Q3 | Q4, 0},
    {Q1, Q2, Q3, Q4, 0},
    {Q1, Q2, Q3 | Q4, 0},
    {Q1 | Q3, Q2, Q4, 0},
    {Q1 | Q2, Q3, Q4, 0},
    {kSplit | 0, Q2, Q3, Q4, 0},
    {Q1, kSplit | 1, Q3, Q4, 0},
    {Q1, Q2, Q3, kSplit | 3, 0},
    {Q1, Q2, kSplit | 2, Q4, 0},
    {Q1, Q2, kSplit | 2, kSplit | 3, 0},
    {kSplit | 0, Q2, kSplit | 2, Q4, 0},
    {kSplit | 0, kSplit | 1, Q3, Q4, 0},
    {Q1, kSplit | 1, Q3, kSplit | 3, 0},
    {kSplit | 0, kSplit | 1, kSplit | 2, kSplit | 3, 0},
    {0},
};

constexpr int kIndicesPerOpcode[16] = {0, 1, 4, 3, 3, 3, 7, 7, 7, 7, 10, 10, 10, 10, 16, 0};
constexpr int kSkipOpcode = 15;
constexpr size_t kGroupBytes = 12;

// Opcode nibbles, low nibble of each byte first.
struct NibbleReader {
    const uint8_t* bytes;
    size_t count;  // nibbles available
    size_t next = 0;
    bool take(int& nibble) {
        if (next >= count) return false;
        const uint8_t byte = bytes[next / 2];
        nibble = (next & 1) ? byte >> 4 : byte & 0xF;
        ++next;
        return true;
    }
};

// The i-th 12-bit index of the colour stream, eight to a 12-byte group.
uint16_t colourIndex(const uint8_t* stream, size_t i) {
    const uint8_t* group = stream + (i / 8) * kGroupBytes;
    const uint32_t w0 = loadLe<uint32_t>(group), w1 = loadLe<uint32_t>(group + 4), w2 = loadLe<uint32_t>(group + 8);
    switch (i % 8) {
        case 0: return uint16_t(w0 & 0xFFF);
        case 1: return uint16_t((w0 >> 12) & 0xFFF);
        case 2: return uint16_t(w1 & 0xFFF);
        case 3: return uint16_t((w1 >> 12) & 0xFFF);
        case 4: return uint16_t(w2 & 0xFFF);
        case 5: return uint16_t((w2 >> 12) & 0xFFF);
        case 6: return uint16_t((((w1 >> 24) & 0xF) << 8) | (w2 >> 24));
        default: return uint16_t(((w0 >> 24) << 4) | (w1 >> 28));
    }
}

// Walks the blocks as the decoder does, calling `block(opcode, x, y)` for each
// opcode that changes a block. False when the opcode stream runs out.
template <class Block>
bool walkBlocks(NibbleReader& opcodes, int width, int height, Block&& block) {
    int x = 0, y = 0;
    while (y + 4 <= height) {
        int opcode;
        if (!opcodes.take(opcode)) return false;
        int advance = 4;
        if (opcode == kSkipOpcode) {
            int run;
            if (!opcodes.take(run)) return false;
            advance = 4 * (run + 3);
        } else if (opcode != 0) {
            block(opcode, x, y);
        }
        // A skip run can carry over into the block rows below.
        x += advance;
        while (x >= width) {
            x -= width;
            y += 4;
        }
    }
    return true;
}

inline void putPair(uint16_t* at, uint16_t left, uint16_t right) {
    const uint32_t word = uint32_t(left) | (uint32_t(right) << 16);
    std::memcpy(at, &word, 4);
}

}  // namespace

void buildPafColourTable(const uint8_t* palette, uint16_t* table, int redShift, int greenShift, int greenBits) {
    static constexpr int kDither[4] = {7, 3, 1, 5};  // TL, TR, BL, BR
    for (int i = 0; i < kPafColours; ++i) {
        for (int corner = 0; corner < 4; ++corner) {
            const int r = std::min(palette[3 * i] + kDither[corner], 255);
            const int g = std::min(palette[3 * i + 1] + kDither[corner], 255);
            const int b = std::min(palette[3 * i + 2] + kDither[corner], 255);
            table[4 * i + corner] =
                uint16_t(((r >> 3) << redShift) | ((g >> (8 - greenBits)) << greenShift) | (b >> 3));
        }
    }
}

int64_t countPafFrameIndices(const uint8_t* payload, size_t payloadBytes, int width, int height) {
    if (payloadBytes < 4) return -1;
    NibbleReader opcodes{payload + 4, (payloadBytes - 4) * 2};
    int64_t count = 0;
    const bool whole = walkBlocks(opcodes, width, height,
                                  [&](int opcode, int, int) { count += kIndicesPerOpcode[opcode]; });
    return whole ? count : -1;
}

bool decodePafFrame(uint16_t* frame, const uint8_t* payload, size_t payloadBytes, const uint16_t* colours,
                    int width, int height) {
    if (width <= 0 || height <= 0 || width % 4 || height % 4 || payloadBytes < 4) return false;
    const uint32_t colourOffset = loadLe<uint32_t>(payload);
    if (colourOffset == 0) return true;  // the picture stays as it was
    // Check once that the opcodes and the colours they take lie inside the
    // payload, so that the painting below runs unchecked.
    const int64_t needed = countPafFrameIndices(payload, payloadBytes, width, height);
    if (needed < 0 || colourOffset < 4 || colourOffset > payloadBytes) return false;
    const size_t groups = (size_t(needed) + 7) / 8;
    if (groups > (payloadBytes - colourOffset) / kGroupBytes) return false;

    const uint8_t* stream = payload + colourOffset;
    size_t next = 0;
    NibbleReader opcodes{payload + 4, (payloadBytes - 4) * 2};
    walkBlocks(opcodes, width, height, [&](int opcode, int x, int y) {
        for (const uint8_t* step = kSteps[opcode]; *step; ++step) {
            if (*step & kSplit) {
                const int q = *step & 3;
                uint16_t* at = frame + size_t(y + (q >> 1) * 2) * size_t(width) + size_t(x + (q & 1) * 2);
                const uint16_t* a = colours + 4 * colourIndex(stream, next);
                const uint16_t* b = colours + 4 * colourIndex(stream, next + 1);
                const uint16_t* c = colours + 4 * colourIndex(stream, next + 2);
                const uint16_t* d = colours + 4 * colourIndex(stream, next + 3);
                next += 4;
                putPair(at, a[0], b[1]);
                putPair(at + width, c[2], d[3]);
                continue;
            }
            const uint16_t* c = colours + 4 * colourIndex(stream, next++);
            for (int q = 0; q < 4; ++q) {
                if (!(*step & (1 << q))) continue;
                uint16_t* at = frame + size_t(y + (q >> 1) * 2) * size_t(width) + size_t(x + (q & 1) * 2);
                putPair(at, c[0], c[1]);
                putPair(at + width, c[2], c[3]);
            }
        }
    });
    return true;
}

void copyPafFrame(const uint16_t* source, uint8_t* destination, int extraBytesPerRow, int width, int rows) {
    const size_t rowBytes = size_t(width) * 2;
    for (int row = 0; row < rows; ++row) {
        std::memcpy(destination, source, rowBytes);
        source += width;
        destination += rowBytes + size_t(extraBytesPerRow);
    }
}
