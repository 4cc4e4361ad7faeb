// The colour profiles across a smoothed line: the near side fades from the
// line colour to an even mix with the edge colour, the far side from nothing
// to the same mix, in five equal bands along the line.
#pragma once
#include <cstdint>

#include "engine/pixel_format.h"

constexpr int kMaxLineLength = 1024;  // a clipped line spans at most this many pixels

struct tLineProfiles {
    uint16_t nearSide[kMaxLineLength + 1];
    uint16_t farSide[kMaxLineLength + 1];
};

// Fills the first `length` entries for colour c and edge colour e (display format).
void fillLineProfiles(tLineProfiles& p, int length, uint16_t c, uint16_t e, const tPixelFormat& f);
