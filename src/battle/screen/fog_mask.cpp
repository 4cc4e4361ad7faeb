// Reads "[FOG_MSK]" and checks every mask once, so the fog blitter can index
// its nine-level table without checks.
#include "battle/screen/fog_mask.h"

#include <algorithm>

#include "base/byte_codec.h"
#include "base/data_section.h"
#include "base/log_file.h"
#include "battle/screen/tile_blitters.h"

// Turns a fog section into a table of mask pointers. load drops the old masks, rebuilds the
// section's bytes in memory and hands them to adopt, which checks each drawn mask before it stores
// anything. The pointers lead into data_, so they hold only until the next adopt or release.
cFogMask::cFogMask() { blitFogCell(nullptr, nullptr, 0); }

int cFogMask::adopt(const uint8_t* section, size_t size) {
    ByteReader in(section, size);
    const uint32_t dataSize = in.u32(0);
    if (!in.ok() || size - kFogMaskHeaderSize != dataSize) return 0;
    const uint8_t* data = section + kFogMaskHeaderSize;
    uint32_t offsets[kFogMaskCount];
    for (int k = 0; k < kFogMaskCount; ++k) {
        offsets[k] = in.u32(4 + 4 * size_t(k));
        if (!fogMaskDrawn(k)) continue;
        // The first test keeps the subtraction from wrapping. With 1000 bytes of data, 424 is the
        // last offset that leaves room for a mask's 576 bytes.
        if (offsets[k] > dataSize || dataSize - offsets[k] < uint32_t(kFogMaskBytes)) return 0;
        const uint8_t* m = data + offsets[k];
        if (std::any_of(m, m + kFogMaskBytes, [](uint8_t v) { return v > kFogMaskMaxLevel; })) return 0;
    }
    data_.assign(data, data + dataSize);
    for (int k = 0; k < kFogMaskCount; ++k) masks_[k] = fogMaskDrawn(k) ? data_.data() + offsets[k] : nullptr;
    return 1;
}

void cFogMask::release() {
    data_.clear();
    std::fill(std::begin(masks_), std::end(masks_), nullptr);
}

int cFogMask::load(const std::string& path, const char* tag) {
    release();
    cDataSection section(path, tag);
    if (!section.isOpen()) return section.refuseUnopened();
    int32_t dataSize = 0;
    if (!section.readInt32(dataSize) || dataSize < 0 || dataSize > section.remaining() - (kFogMaskHeaderSize - 4))
        return section.refuse("the data size does not fit the file");
    std::vector<uint8_t> bytes(kFogMaskHeaderSize + size_t(dataSize));
    // The size just read goes back in front, because adopt expects the whole section: size,
    // offsets, then data.
    storeLe<int32_t>(bytes.data(), dataSize);
    if (!section.readBytes(bytes.data() + 4, bytes.size() - 4)) return section.refuse("the masks are cut short");
    if (adopt(bytes.data(), bytes.size())) return 1;
    return section.refuse("a mask lies outside the data or holds a level above 8");
}
