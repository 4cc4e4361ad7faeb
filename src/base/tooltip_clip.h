// The rectangle that a panel's cursor tooltip (the market's sale price, the
// espionage odds) is kept inside: the display mode's map viewport, clipped
// to the screen.
#pragma once
#include <algorithm>
#include <cstdint>

struct tTooltipClip {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// (x, y, width, height) cut to a screen of screenWidth x screenHeight; a
// rectangle beside the screen keeps no width (or no height).
inline tTooltipClip clipToScreen(int32_t x, int32_t y, int32_t width, int32_t height, int32_t screenWidth,
                                 int32_t screenHeight) {
    const int32_t left = std::clamp(x, 0, screenWidth), top = std::clamp(y, 0, screenHeight);
    const int32_t right = std::clamp(x + std::max(width, 0), left, screenWidth);
    const int32_t bottom = std::clamp(y + std::max(height, 0), top, screenHeight);
    return {left, top, right - left, bottom - top};
}
