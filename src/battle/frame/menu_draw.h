// Drawing of the game menu and the two pieces other panels share: a button's
// caption in the colours of its state, and a segmented level bar inside a
// slider hotspot. All of it draws only under dirty screen cells.
#pragma once
#include <cstdint>

// Once per frame from the panel pass.
void drawGameMenu();
// The caption of one captioned button; others are ignored.
void drawHotspotCaption(int hotspot);
// A bar of `steps` levels showing `value` (0..steps-1) in the slider hotspot.
void drawHotspotBar(int hotspot, int32_t value, int32_t steps);

// What a bar of that rectangle draws: segment count and the filled ones.
struct tBarLayout {
    int32_t segment = 0, gap = 0, count = 0, filled = 0;
};
tBarLayout barLayout(int32_t w, int32_t h, int32_t value, int32_t steps);
// The colour of segment i of n for side 0 or 1 (RGB 565), dark when unfilled.
uint16_t barSegmentColour(int side, int32_t i, int32_t n, bool filled);
// The string that captions `hotspot`, -1 for none (171 has its own text).
int32_t hotspotCaptionString(int hotspot);
// The pause button's caption: the clock, or the pause text while it blinks on;
// cut to what the 12-byte caption holds.
constexpr int kPauseCaptionBytes = 12;
void pauseCaption(char (&out)[kPauseCaptionBytes], const char* clock, const char* pauseText, bool showPause);
