// Cross-section profiles of the smoothed lines.
#include "engine/line_profiles.h"

#include <algorithm>

// Mixes five colour pairs once from shifted parts of c and e, then gives each entry the pair of
// its band; a length outside the arrays is clamped to them.
void fillLineProfiles(tLineProfiles& p, int length, uint16_t c, uint16_t e, const tPixelFormat& f) {
    const uint16_t bands[5][2] = {
        {c, 0},
        {uint16_t(c - f.eighth(c) + f.eighth(e)), uint16_t(e - f.eighth(e) + f.eighth(c))},
        {uint16_t(f.half(c) + f.quarter(c) + f.quarter(e)), uint16_t(f.half(e) + f.quarter(e) + f.quarter(c))},
        {uint16_t(f.half(c) + f.eighth(c) + f.quarter(e) + f.eighth(e)),
         uint16_t(f.half(e) + f.eighth(e) + f.quarter(c) + f.eighth(c))},
        {uint16_t(f.half(c) + f.half(e)), uint16_t(f.half(c) + f.half(e))}};
    length = std::clamp(length, 0, kMaxLineLength + 1);
    for (int i = 0; i < length; ++i) {
        // For length 10 the bands start at 0, 2, 4, 6 and 8, so entry 5 stops at band 2.
        int band = 4;
        while (band > 0 && i < band * length / 5) --band;
        p.nearSide[i] = bands[band][0];
        p.farSide[i] = bands[band][1];
    }
}
