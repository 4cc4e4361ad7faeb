// The unit panel's bars (progress line and settings sliders) as segments, so
// their rules can be checked apart from the pixels, and the count of the
// panel's draw calls (an unchanged panel makes none).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/surface.h"

class cGraphicsLib;

// The colour ramp of a bar: the local side's (0 orange to yellow, 1 blue to
// cyan) or grey.
enum eBarRamp : int { BAR_SIDE0 = 0, BAR_SIDE1 = 1, BAR_GREY = 2 };

struct tBarSegment {
    tRect rect;
    uint16_t colour = 0;  // RGB 565, already dimmed for an unfilled segment
    bool filled = false;
};

// The segments of a bar in `area` showing `value` of `steps` (0..steps - 1),
// with at least `minFilled` filled (1 for progress, 0 for sliders). A bar
// shows full only at the last step. None when no segment fits.
std::vector<tBarSegment> planBar(const tRect& area, int32_t value, int32_t steps, int32_t minFilled, eBarRamp ramp);
void drawBarSegments(cGraphicsLib& lib, const std::vector<tBarSegment>& segments);
// The ramp of the local player's side.
eBarRamp localBarRamp();

// Draw calls the unit panel made since the count was last cleared.
int32_t panelDrawCalls();
void clearPanelDrawCalls();
void countPanelDrawCall();
