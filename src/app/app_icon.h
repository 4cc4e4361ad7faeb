// The game's window icon, built in: a small picture of our own in RGB565.
#pragma once
#include <cstdint>

constexpr int kAppIconSize = 32;
constexpr uint16_t kAppIconTransparent = 0xF81F;  // the colour key: see-through

struct tAppIcon {
    uint16_t pixels[kAppIconSize * kAppIconSize];
};

// Draws the icon: a steel shield with an amber V, on the colour key.
void drawAppIcon(tAppIcon& icon);
