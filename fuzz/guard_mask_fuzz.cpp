// Fuzzes the "[GUARD_MSK]" reader: a refused section leaves the shapes in use
// untouched; an accepted one writes back to the same bytes and every pair of
// every shape lies inside the 32 x 32 masks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/byte_codec.h"
#include "guard_mask_writer.h"
#include "world/sight/lista.h"

namespace {

std::vector<uint8_t> writeBack(const cLista& l, size_t blobSize, const uint8_t* blob) {
    std::vector<uint8_t> out(kGuardMskBlobOffset + blobSize);
    std::memcpy(out.data(), l.circleMask, sizeof l.circleMask);
    storeLe<int32_t>(out.data() + kGuardMskBlobSizeOffset, int32_t(blobSize));
    for (int i = 0; i < kShapeCount; ++i) {
        storeLe<uint16_t>(out.data() + kGuardMskCountsOffset + 2 * i, l.shapeCount[i / 9][i % 9]);
        storeLe<uint32_t>(out.data() + kGuardMskOffsetsOffset + 4 * i, l.shapeStart[i / 9][i % 9]);
    }
    std::memcpy(out.data() + kGuardMskBlobOffset, blob, blobSize);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<cLista> l = [] {
        auto fresh = std::make_unique<cLista>();
        const auto good = buildGuardMaskSection(makeGuardMasks());
        if (!fresh->adoptSightShapes(good.data(), good.size())) std::abort();
        return fresh;
    }();
    uint16_t countsBefore[kMaskRadii][kShapeDirections];
    std::memcpy(countsBefore, l->shapeCount, sizeof countsBefore);
    const uint8_t maskBefore = l->circleMask[7][100];
    if (!l->adoptSightShapes(data, size)) {
        if (std::memcmp(countsBefore, l->shapeCount, sizeof countsBefore) != 0) std::abort();
        if (l->circleMask[7][100] != maskBefore || !l->hasSightShapes()) std::abort();
        return 0;
    }
    const size_t blobSize = size - kGuardMskBlobOffset;
    if (writeBack(*l, blobSize, data + kGuardMskBlobOffset) != std::vector<uint8_t>(data, data + size)) std::abort();
    for (int r = 0; r < kMaskRadii; ++r)
        for (int d = 0; d < kShapeDirections; ++d) {
            const tShapeCell* s = l->shape(r, d);
            for (int k = 0; k < l->shapeCount[r][d]; ++k)
                if (s[k].dx < -16 || s[k].dx > 15 || s[k].dy < -16 || s[k].dy > 15) std::abort();
        }
    // Put the data kit's shapes back for the next input.
    const auto good = buildGuardMaskSection(makeGuardMasks());
    l->adoptSightShapes(good.data(), good.size());
    return 0;
}
