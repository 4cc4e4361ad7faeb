// The pixel loops that do the bulk of the battle screen's work on 16-bit
// surfaces: a 48x24 terrain tile through a palette (plain and mirrored), the
// fog darkening of a 48x24 cell by a mask of nine levels, and three block
// copies. They take locked surface memory as a pointer and a pitch in bytes,
// clip nothing (callers pass whole cells inside the surface) and move two
// pixels per 32-bit load and store where they can.
#pragma once
#include <cstdint>

struct tPixelFormat;

constexpr int kTileWidth = 48;
constexpr int kTileHeight = 24;
constexpr int kFogMaskColumns = kTileWidth / 2;  // one mask byte per pixel pair
constexpr int kFogLevels = 9;                     // 0 black .. 8 unchanged

// dest pixel (x, y) = palette[tile[y * 48 + x]].
void blitTile(const uint8_t* tile, uint8_t* dest, const uint16_t* palette, int pitch);
// The same with each row reversed: dest pixel (47 - x, y) = palette[tile[y * 48 + x]].
void blitTileMirrored(const uint8_t* tile, uint8_t* dest, const uint16_t* palette, int pitch);

// The channel masks of the screen's format that the fog levels shift with.
// Until it is called the fog works in RGB 565.
void setFogPixelFormat(const tPixelFormat& format);
// Darkens the cell in place: mask = 24 x 24 bytes, one per horizontal pixel
// pair, level 0 (black) .. 8 (unchanged). A null mask draws nothing and
// prepares the level routines from the current format.
void blitFogCell(const uint8_t* mask, uint8_t* dest, int pitch);
// One pixel pair darkened to a level (0..8) with the current format's masks.
uint32_t fogPair(uint32_t pair, int level);

void copyBlock48x24(const uint8_t* src, uint8_t* dest, int srcPitch, int destPitch);
void copyBlock32(const uint8_t* src, uint8_t* dest, int srcPitch, int destPitch);

// The block copyBlockWH copies: width in bytes (a multiple of 4) and rows.
extern int32_t copyBlockWidth;
extern int32_t copyBlockHeight;
// After each row the source and destination advance by the row width plus
// their gaps in bytes.
void copyBlockWH(const uint8_t* src, uint8_t* dest, int srcGap, int destGap);
