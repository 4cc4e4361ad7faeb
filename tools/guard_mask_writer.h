// Builds the "[GUARD_MSK]" section: the 16 circle masks, the count and blob
// offset of each of the 144 sight shapes (radius 0..15 x direction 0..8), and
// the shape blob of (dx, dy) byte pairs.
#pragma once
#include <cstdint>
#include <vector>

// The disc rule of the masks: offset (dx, dy) lies within radius r.
constexpr bool inGuardDisc(int dx, int dy, int r) { return dx * dx + dy * dy <= r * r + r; }

struct tGuardMaskParts {
    std::vector<uint8_t> circles;        // 16 x 1024 bytes
    std::vector<uint16_t> counts;        // 144, [radius][direction]
    std::vector<int32_t> offsets;        // 144 byte offsets into the blob
    std::vector<uint8_t> blob;           // (dx, dy) pairs
};

// The shapes: direction 8 is the full disc in x-major order; direction d is
// the disc around the new cell of a one-cell move in direction d minus the
// disc around the old cell, relative to the new cell.
tGuardMaskParts makeGuardMasks();
// The section bytes of the parts, written as they stand (tests corrupt them).
std::vector<uint8_t> buildGuardMaskSection(const tGuardMaskParts& parts);
