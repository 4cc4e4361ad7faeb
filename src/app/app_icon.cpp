// The window icon, drawn in code so the program needs no picture file.
#include "app/app_icon.h"

#include <cstdlib>

namespace {

constexpr uint16_t kRim = 0x8C71;    // light steel
constexpr uint16_t kShield = 0x2946; // dark steel
constexpr uint16_t kMark = 0xFD20;   // amber

// Half the shield's width on row y: straight sides for the upper half, then
// narrowing to a point at the bottom.
int shieldHalfWidth(int y) {
    constexpr int kTop = 2, kBottom = kAppIconSize - 2, kFull = 13;
    if (y < kTop || y >= kBottom) return -1;
    const int middle = (kTop + kBottom) / 2;
    return y <= middle ? kFull : kFull * (kBottom - 1 - y) / (kBottom - 1 - middle);
}

// The V: two strokes from the top corners to the bottom centre.
bool onMark(int x, int y) {
    constexpr int kTop = 7, kBottom = 23;
    if (y < kTop || y > kBottom) return false;
    const int centre = kAppIconSize / 2;
    const int offset = 8 * (kBottom - y) / (kBottom - kTop);  // 8 at the top, 0 at the bottom
    return std::abs(x - (centre - 1 - offset)) <= 1 || std::abs(x - (centre + offset)) <= 1;
}

}  // namespace

void drawAppIcon(tAppIcon& icon) {
    const int centre = kAppIconSize / 2;
    for (int y = 0; y < kAppIconSize; ++y) {
        const int half = shieldHalfWidth(y);
        for (int x = 0; x < kAppIconSize; ++x) {
            uint16_t colour = kAppIconTransparent;
            const int dx = x < centre ? centre - 1 - x : x - centre;  // distance from the middle
            const bool edge = dx >= half - 1 || shieldHalfWidth(y - 1) < 0 || shieldHalfWidth(y + 2) < 0;
            if (half >= 0 && dx <= half) colour = edge ? kRim : kShield;
            if (colour == kShield && onMark(x, y)) colour = kMark;
            icon.pixels[y * kAppIconSize + x] = colour;
        }
    }
}
