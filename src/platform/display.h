// Presentation of the game's 16-bit RGB565 frames. Drawing happens in the
// game's own buffers; only present() touches SDL.
#pragma once
#include <cstdint>

namespace plat {

// True when the display can show a w x h 16-bit mode. Any of the game's
// sizes can be shown: the frame is scaled to the window.
bool hasDisplayMode(int width, int height, int bpp);
// Sizes the presentation for frames of w x h. False when no renderer can be made.
bool setDisplayMode(int width, int height);
void restoreDisplay();
// Shows one frame of w x h RGB565 pixels (pitch in pixels).
void present(const uint16_t* pixels, int pitchPixels);

}  // namespace plat
