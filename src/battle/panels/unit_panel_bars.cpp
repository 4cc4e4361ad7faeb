// The unit panel's bars as segments, their drawing, and the panel's draw-call count.
#include "battle/panels/unit_panel_bars.h"

#include <algorithm>

#include "engine/graphics_lib.h"
#include "world/player_table.h"

namespace {
int32_t panelDrawCallCount = 0;

uint16_t panelRampColour(eBarRamp ramp, int32_t i, int32_t n) {
    // One segment has no ramp to climb: it shows the ramp's start.
    const int32_t span = std::max(1, n - 1);
    // Packed 5-6-5 colour: green climbs from 0 to 60 over a constant blue of 30.
    if (ramp == BAR_SIDE1) return uint16_t(32 * (60 * i / span) + 30);
    // Green starts at 32 and gains at most 31, so it peaks at 63 and cannot carry into the red
    // bits.
    if (ramp == BAR_SIDE0) return uint16_t(0xFC00 + 32 * (31 * i / span));
    const int32_t level = 128 + 127 * i / span;
    return uint16_t(((level >> 3) << 11) | ((level >> 2) << 5) | (level >> 3));
}

}  // namespace

int32_t panelDrawCalls() { return panelDrawCallCount; }
void clearPanelDrawCalls() { panelDrawCallCount = 0; }
void countPanelDrawCall() { ++panelDrawCallCount; }

std::vector<tBarSegment> planBar(const tRect& area, int32_t value, int32_t steps, int32_t minFilled, eBarRamp ramp) {
    std::vector<tBarSegment> out;
    // Height 14 gives cells 4 wide at a pitch of 6, so a width of 60 holds 10.
    const int32_t h = area.height(), c = (h - 2) / 3, step = c + c / 2;
    if (h <= 4 || c <= 0 || step <= 0) return out;
    const int32_t n = area.width() / step;
    if (n <= 0) return out;
    const int32_t last = steps - 1;
    int32_t filled = 0;
    if (last <= 0) {
        filled = n;  // a bar of one step is at its end
    } else {
        // Rounds to the nearest cell in 64 bits: value 50 of 101 steps over 10 cells gives (50 +
        // 500) / 100 = 5.
        const int64_t e = (int64_t(steps / 2) + int64_t(std::clamp(value, 0, last)) * n) / last;
        filled = int32_t(std::clamp<int64_t>(e, minFilled, n));
        // Value 99 also rounds to 10, but the last cell stays dark until the final step; this
        // overrides minFilled.
        if (filled == n && value < last) filled = n - 1;
    }
    for (int32_t i = 0; i < n; ++i) {
        tBarSegment s;
        s.rect = {area.left + c / 2 + i * step, area.top + 2, area.left + c / 2 + i * step + c, area.top + h - 2};
        s.filled = i < filled;
        const uint16_t colour = panelRampColour(ramp, i, n);
        // Quarters each channel; the mask drops bits shifted in from the neighbouring channel.
        s.colour = s.filled ? colour : uint16_t((colour >> 2) & 0x39E7);
        out.push_back(s);
    }
    return out;
}

void drawBarSegments(cGraphicsLib& lib, const std::vector<tBarSegment>& segments) {
    for (const tBarSegment& s : segments) lib.fill(s.colour, &s.rect);
    // A whole bar counts as one call, an empty one as none.
    if (!segments.empty()) ++panelDrawCallCount;
}

eBarRamp localBarRamp() {
    const tPlayerInfo* info = players ? players->info(players->localPlayer()) : nullptr;
    return info && info->side == 1 ? BAR_SIDE1 : BAR_SIDE0;
}

