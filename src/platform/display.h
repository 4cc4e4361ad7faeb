// Presentation of the game's 16-bit RGB565 frames. Drawing happens in the
// game's own buffers; only present() touches SDL.
#pragma once
#include <cstdint>

namespace plat {

// True when the display can show a w x h 16-bit mode. Any of the game's
// sizes can be shown: the frame is scaled to the window.
bool hasDisplayMode(int width, int height, int bpp);
// Sizes the presentation for frames of w x h, RGB 565 or (rgb555) RGB 555.
// False when no renderer can be made.
bool setDisplayMode(int width, int height, bool rgb555 = false);
// The size of the frames the presentation is set for (0 before the first mode).
int frameWidth();
int frameHeight();
// The gamma ramp applied when frames are presented: 256 entries per
// component, 16 bits each (0..65535). Null ramps restore the identity.
void setGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue);
// What the screen shows for a frame pixel under the current ramp and format.
uint16_t presentedPixel(uint16_t pixel);
void restoreDisplay();
// Shows one frame of w x h RGB565 pixels (pitch in pixels). A frame that
// looks as the last one shown is not presented again.
void present(const uint16_t* pixels, int pitchPixels);
// Frames that changed what the window shows since the start (also counted
// on a headless display, which shows nothing).
uint64_t presentedFrames();

}  // namespace plat
