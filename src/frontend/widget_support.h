// What the menu's widgets share: the dirty-tile questions of the frame, the
// hotspots they sit on, and the clock of double clicks and animations.
#pragma once
#include <cstdint>

struct tHotspot;

// 1 when the rectangle touches a dirty tile (always 1 without a menu).
int areaDirty(int x, int y, int w, int h);
void markArea(int x, int y, int w, int h);
// The hotspot, or null when the number is not loaded.
tHotspot* hot(int32_t n);
void markHot(int32_t n);
void setHotState(int32_t n, uint8_t state);
// Blocks every hotspot (hidden), freeing a cursor clip first; unblock undoes it.
void blockAllHotspots();
void unblockAllHotspots();
// Switches a hotspot off (disabled), freeing the cursor clip it holds.
void switchOffHotspot(int32_t n);
int32_t widgetNow();
// Text shortened from its end until narrower than `width`.
void cutToWidth(char* text, int font, int width);
// Sprite n through its own palette, clipped; translucent at a level. Numbers
// outside the loaded banks draw nothing.
void drawOwn(int32_t n, int x, int y);
void drawTranslucent(int32_t n, int x, int y, int level);
