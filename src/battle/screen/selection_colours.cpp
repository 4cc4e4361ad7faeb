// The colours each player's selection and highlights are drawn in, made once
// per battle from the players' colour indices.
#include <algorithm>

#include "battle/screen/screen_composition.h"
#include "engine/pixel_format.h"
#include "world/player_table.h"

namespace {

// A fixed table gives three shades for each colour index, and calcSelectionSubpalettes packs them
// to 16 bits and stores them in the cVideoControl it is given. The flat highlights and the
// brightness ramps go by player slot, while playerColours goes by colour index. The player table
// must be filled first, because a slot beyond its count gets the neutral row.
struct tRgb {
    int r, g, b;
};

constexpr int kColourIndices = 9, kNeutralColour = 8, kShades = 3, kRampLevels = 8;
constexpr tRgb kShadeTable[kColourIndices][kShades] = {
    {{255, 64, 255}, {160, 40, 160}, {64, 16, 64}}, {{255, 48, 48}, {255, 48, 48}, {128, 24, 24}},
    {{0, 128, 255}, {0, 80, 160}, {0, 32, 64}},     {{0, 255, 255}, {0, 160, 160}, {0, 64, 64}},
    {{0, 192, 0}, {0, 120, 0}, {0, 48, 0}},         {{255, 128, 0}, {160, 80, 0}, {64, 32, 0}},
    {{0, 255, 0}, {0, 160, 0}, {0, 64, 0}},         {{255, 255, 0}, {160, 160, 0}, {64, 64, 0}},
    {{224, 224, 224}, {140, 140, 140}, {56, 56, 56}},
};

uint16_t rgb565(int r, int g, int b) { return uint16_t((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3); }
uint16_t rgb565(const tRgb& c) { return rgb565(c.r, c.g, c.b); }

// A player's colour index; a map's out-of-range index takes the neutral one.
int colourIndexOf(int player) {
    if (!players || player >= players->count()) return kNeutralColour;
    const int c = players->colour(player);
    return c >= 0 && c < kColourIndices ? c : kNeutralColour;
}

}  // namespace

void calcSelectionSubpalettes(cVideoControl& video, const tPixelFormat& format) {
    for (int p = 0; p < kColourIndices; ++p) {
        const tRgb* shades = kShadeTable[colourIndexOf(p)];
        for (int k = 0; k < kShades; ++k) video.highlightColours[k][p] = rgb565(shades[k]);
        const tRgb& c = shades[0];
        for (int level = kRampLevels; level >= 1; --level) {
            uint16_t* ramp = video.brightnessRamps[p][kRampLevels - level];
            ramp[0] = 0;
            for (int j = 1; j < 256; ++j) {
                // 2040 is 8 x 255, so level 8 at j = 255 gives the shade itself, and level 4 gives
                // 4 x 255 x 255 / 2040 = 127 for a full channel. Level 8 lands in ramp 0 and level
                // 1 in ramp 7.
                const uint16_t v = rgb565(level * c.r * j / 2040, level * c.g * j / 2040, level * c.b * j / 2040);
                ramp[j] = format.convert565 ? format.fromRgb565(v) : v;
            }
        }
    }
    // Taken straight from the table by colour index, without asking the player table.
    for (int c = 0; c < kColourIndices - 1; ++c) video.playerColours[c] = rgb565(kShadeTable[c][0]);
}
