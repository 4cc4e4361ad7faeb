// The fog masks of "[FOG_MSK]": for each of the 256 fog corner bytes a 24 x 24
// mask of brightness levels (0 black .. 8 unchanged, one per pixel pair) that
// darkens a 48 x 24 screen cell so the fog's edge blends with its neighbours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kFogMaskCount = 256;
constexpr int kFogMaskBytes = 24 * 24;
constexpr int kFogMaskHeaderSize = 4 + 4 * kFogMaskCount;  // data size, offsets
constexpr uint8_t kFogMaskMaxLevel = 8;

class cFogMask {
public:
    // Prepares the fog blitter for the screen's current format.
    cFogMask();
    // Releases what it held and reads the section; 0 (logged, nothing held)
    // when it is missing or malformed.
    int load(const std::string& path, const char* tag);
    // The same from the section's bytes. Every mask but 0, 15 and 255 (which
    // are never drawn) must lie inside the data and hold levels 0..8 only.
    int adopt(const uint8_t* section, size_t size);
    void release();

    bool loaded() const { return !data_.empty(); }
    // The mask of a fog corner byte, or null when that byte draws none.
    const uint8_t* mask(uint8_t corners) const { return masks_[corners]; }

private:
    std::vector<uint8_t> data_;
    const uint8_t* masks_[kFogMaskCount] = {};
};

// Bytes 0 (nothing dark), 0x0F (all unseen: the darkened palette does it) and
// 0xFF (all unexplored: the cell is black) have no mask.
constexpr bool fogMaskDrawn(int corners) { return corners != 0 && corners != 0x0F && corners != 0xFF; }
