// File records of sprite banks and picture lists (exact byte layouts) and the
// runtime forms the drawing code uses once offsets became pointers.
#pragma once
#include <cstdint>

#include "engine/surface.h"

// Bank header after the (8-bit only) palette: wantsBackgroundPage,
// pageCount, cellCount, spriteCount, blobSize.
constexpr int kBankHeaderSize = 20;
// Page header: cellWidth, cellHeight, columns, rows, systemMemory.
constexpr int kPageHeaderSize = 20;
// Sprite record: data offset, palette offset, width, height, paletteCount.
constexpr int kRleSpriteRecordSize = 20;
// Picture record: pixel offset, width, height.
constexpr int kPictureRecordSize = 12;
// Picture list header: pictureCount, blobSize, bitsPerPixel.
constexpr int kPictureListHeaderSize = 12;
constexpr int kPaletteColours = 256;
constexpr int kPaletteBytes = 512;
// The low 24 bits of paletteCount count the palettes; the top byte is free.
constexpr uint32_t kPaletteCountMask = 0x00FFFFFF;
// A stream head of -1 ends a run-length stream.
constexpr int32_t kRleEnd = -1;

struct tPageHeader {
    int32_t cellWidth, cellHeight, columns, rows, systemMemory;
};

// A run-length sprite ready to draw: stream and palette point into its bank's blob.
struct tRleSprite {
    const uint8_t* data = nullptr;
    uint16_t* palette = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t paletteCount = 0;
};

// One cell of a sprite page.
struct tSpriteCell {
    cSurface* page = nullptr;
    tRect rect;
    bool videoMemory = false;
};

// One picture of the picture list: width x height pixels, rows back to back.
struct tPicture {
    const uint16_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
