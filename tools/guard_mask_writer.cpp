// Generates the circle masks and the sight shapes of "[GUARD_MSK]".
#include "guard_mask_writer.h"

#include <utility>

#include "base/byte_codec.h"
#include "demo_content.h"

namespace {

// Computes disc masks and sight shapes for radii 0 to 15 and lays them out as section bytes.
// makeGuardMasks sizes the count and offset tables before addShape fills them by index while the
// shared blob grows.
constexpr int kRadii = 16;
constexpr int kDirections = 9;
constexpr int kSide = 32;
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Appends the shape [r][d] to the blob and records where it lies.
void addShape(tGuardMaskParts& p, int r, int d) {
    const size_t at = size_t(r * kDirections + d);
    // Offsets count bytes, counts count pairs: radius 0 has one cell in its full disc, so its
    // direction 0 starts at byte 2.
    p.offsets[at] = int32_t(p.blob.size());
    uint16_t count = 0;
    for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy) {
            if (!inGuardDisc(dx, dy, r)) continue;
            // Adding the step gives the offset from the old centre. Radius 1 in direction 2 keeps
            // (1,-1), (1,0) and (1,1). Direction 8 must skip this test, as the step tables end at
            // 7.
            if (d < 8 && inGuardDisc(dx + kDx[d], dy + kDy[d], r)) continue;
            p.blob.push_back(uint8_t(int8_t(dx)));
            p.blob.push_back(uint8_t(int8_t(dy)));
            ++count;
        }
    p.counts[at] = count;
}

}  // namespace

tGuardMaskParts makeGuardMasks() {
    tGuardMaskParts p;
    p.circles.assign(kRadii * kSide * kSide, 0);
    // Radius 15 admits squares up to 240, so offset -16 (256) stays clear.
    for (int r = 0; r < kRadii; ++r)
        for (int dx = -16; dx < 16; ++dx)
            for (int dy = -16; dy < 16; ++dy)
                p.circles[size_t(r) * kSide * kSide + size_t(dx + 16) * kSide + size_t(dy + 16)] =
                    inGuardDisc(dx, dy, r) ? 1 : 0;
    p.counts.assign(kRadii * kDirections, 0);
    p.offsets.assign(kRadii * kDirections, 0);
    // Each radius puts its full disc first, so the blob's first shape is at 0.
    for (int r = 0; r < kRadii; ++r) {
        addShape(p, r, 8);
        for (int d = 0; d < 8; ++d) addShape(p, r, d);
    }
    return p;
}

std::vector<uint8_t> buildGuardMaskSection(const tGuardMaskParts& parts) {
    ByteBuffer out;
    out.bytes(parts.circles);
    out.i32(int32_t(parts.blob.size()));
    for (uint16_t c : parts.counts) out.u16(c);
    for (int32_t o : parts.offsets) out.i32(o);
    out.bytes(parts.blob);
    return std::move(out.data());
}

void addDemoGuardMasks(DataFileWriter& data) {
    data.addSection("[GUARD_MSK]", buildGuardMaskSection(makeGuardMasks()));
}
