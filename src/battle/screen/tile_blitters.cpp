// Terrain tile, fog and block copy loops over 16-bit surface memory; 32-bit
// loads and stores go through memcpy, so any alignment is allowed.
#include "battle/screen/tile_blitters.h"

#include <cstring>

#include "engine/pixel_format.h"

int32_t copyBlockWidth = 0;
int32_t copyBlockHeight = 0;

namespace {

constexpr int kRowBytes = kTileWidth * 2;

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint32_t pair(uint16_t first, uint16_t second) { return uint32_t(first) | uint32_t(second) << 16; }

// The masks that keep a shifted pixel pair's bits inside their channels.
struct tFogMasks {
    uint32_t m1, m2, m3;
};
tFogMasks fogMasks{0x7BEF7BEF, 0x39E739E7, 0x18E318E3};
tFogMasks preparedMasks = fogMasks;

using tFogRoutine = uint32_t (*)(uint32_t);
uint32_t level0(uint32_t) { return 0; }
uint32_t level1(uint32_t p) { return (p >> 3) & preparedMasks.m3; }
uint32_t level2(uint32_t p) { return (p >> 2) & preparedMasks.m2; }
uint32_t level3(uint32_t p) { return ((p >> 2) & preparedMasks.m2) + ((p >> 3) & preparedMasks.m3); }
uint32_t level4(uint32_t p) { return (p >> 1) & preparedMasks.m1; }
uint32_t level5(uint32_t p) { return ((p >> 1) & preparedMasks.m1) + ((p >> 3) & preparedMasks.m3); }
uint32_t level6(uint32_t p) { return p - ((p >> 2) & preparedMasks.m2); }
uint32_t level7(uint32_t p) { return p - ((p >> 3) & preparedMasks.m3); }
uint32_t level8(uint32_t p) { return p; }

// One entry per mask byte: the fog mask section holds 0..8, and any larger
// byte leaves its pixels as they are rather than reading past the table.
struct tFogTable {
    tFogRoutine routine[256];
    tFogTable() {
        static constexpr tFogRoutine levels[kFogLevels] = {level0, level1, level2, level3, level4,
                                                           level5, level6, level7, level8};
        for (int i = 0; i < 256; ++i) routine[i] = i < kFogLevels ? levels[i] : level8;
    }
};
const tFogTable fogTable;

template <bool Mirrored>
void tileRows(const uint8_t* tile, uint8_t* dest, const uint16_t* palette, int pitch) {
    for (int y = 0; y < kTileHeight; ++y, tile += kTileWidth, dest += pitch) {
        for (int x = 0; x < kTileWidth; x += 2) {
            if (Mirrored) {
                store32(dest + (kTileWidth - 2 - x) * 2, pair(palette[tile[x + 1]], palette[tile[x]]));
            } else {
                store32(dest + x * 2, pair(palette[tile[x]], palette[tile[x + 1]]));
            }
        }
    }
}

// Copies rows of `rowBytes` (a multiple of 4) with 32-bit moves.
void copyRows(const uint8_t* src, uint8_t* dest, int rowBytes, int rows, int srcStep, int destStep) {
    for (int y = 0; y < rows; ++y, src += srcStep, dest += destStep)
        for (int x = 0; x < rowBytes; x += 4) store32(dest + x, load32(src + x));
}

}  // namespace

void blitTile(const uint8_t* tile, uint8_t* dest, const uint16_t* palette, int pitch) {
    tileRows<false>(tile, dest, palette, pitch);
}

void blitTileMirrored(const uint8_t* tile, uint8_t* dest, const uint16_t* palette, int pitch) {
    tileRows<true>(tile, dest, palette, pitch);
}

void setFogPixelFormat(const tPixelFormat& format) {
    // The graphics library's masks serve one pixel at a time and keep bits
    // that belong to no channel (bit 15 in 555). In a pixel pair such a bit
    // receives the upper pixel's low bits and its sum carries into the upper
    // pixel, so the pair masks clear every bit outside the channels too.
    const uint32_t channels = format.redMask | format.greenMask | format.blueMask;
    auto both = [channels](uint16_t m) {
        const uint32_t kept = m & channels;
        return kept | kept << 16;
    };
    fogMasks = {both(format.maskHalf), both(format.maskQuarter), both(format.maskEighth)};
}

uint32_t fogPair(uint32_t p, int level) { return fogTable.routine[uint8_t(level)](p); }

void blitFogCell(const uint8_t* mask, uint8_t* dest, int pitch) {
    if (!mask) {
        preparedMasks = fogMasks;
        return;
    }
    for (int y = 0; y < kTileHeight; ++y, mask += kFogMaskColumns, dest += pitch)
        for (int x = 0; x < kFogMaskColumns; ++x) {
            uint8_t* p = dest + x * 4;
            store32(p, fogTable.routine[mask[x]](load32(p)));
        }
}

void copyBlock48x24(const uint8_t* src, uint8_t* dest, int srcPitch, int destPitch) {
    copyRows(src, dest, kRowBytes, kTileHeight, srcPitch, destPitch);
}

void copyBlock32(const uint8_t* src, uint8_t* dest, int srcPitch, int destPitch) {
    copyRows(src, dest, 32 * 2, 32, srcPitch, destPitch);
}

void copyBlockWH(const uint8_t* src, uint8_t* dest, int srcGap, int destGap) {
    const int width = copyBlockWidth & ~3;
    const int rows = copyBlockHeight;
    if (width <= 0 || rows <= 0) return;
    const int srcStep = width + srcGap, destStep = width + destGap;
    if ((reinterpret_cast<uintptr_t>(dest) & 3) == 0) {
        copyRows(src, dest, width, rows, srcStep, destStep);
        return;
    }
    // A destination two bytes past a word boundary: one pixel, whole words,
    // one pixel, so the stores in between fall on word boundaries.
    for (int y = 0; y < rows; ++y, src += srcStep, dest += destStep) {
        std::memcpy(dest, src, 2);
        for (int x = 2; x < width - 2; x += 4) store32(dest + x, load32(src + x));
        std::memcpy(dest + width - 2, src + width - 2, 2);
    }
}
