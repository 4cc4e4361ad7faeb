// The fixed cell patterns of impacts: the 3x3 order, the short cone, the cone
// blast masks and the expanding rings.
#pragma once
#include <cstdint>

struct tPatternCell {
    int8_t dx, dy;
};
// The 3x3 patterns visit the centre first, then clockwise from north.
extern const tPatternCell kNeighbourOrder[9];

// The short cone: three cells per heading 0..15; weight 0 is skipped.
struct tConeCell {
    int8_t dx, dy;
    uint8_t weight;
};
extern const tConeCell kShortCone[16][3];

// Cone blast masks: 11 x 11 weights 0..8, [row j][column i] for the cell
// (x + i - 5, y + j - 5). Direction 0..15; 0 opens north, 4 east.
constexpr int kConeSide = 11;
using tConeMask = uint8_t[kConeSide][kConeSide];
const tConeMask& coneBlastMask(int direction);

// The five expanding rings; ring k weighs 6 - k.
constexpr int kRings = 5;
struct tRing {
    int count;
    tPatternCell cells[48];
};
extern const tRing kRingCells[kRings];
