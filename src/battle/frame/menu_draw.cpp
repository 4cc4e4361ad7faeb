// The game menu's background, labels, buttons and sliders; button captions
// and level bars for every panel.
#include "battle/frame/menu_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/player_settings.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/battle_clock.h"
#include "battle/frame/game_menu.h"
#include "battle/screen/screen_composition.h"
#include "battle/commands/local_player.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "world/player_table.h"

namespace {

// Draws the game menu, and the captions and level bars that lie on hotspots. drawGameMenu works
// from back to front: background strips, page labels, buttons with their captions, then sliders.
// That order matters, because a strip is drawn whole and marks its cells dirty, and the later
// steps test those cells to decide what to draw again. Background positions and cell numbers come
// from the constant table, button rectangles and states from hotspotLib, the page and the colours
// from interf. The arithmetic of bars and captions is kept in functions that draw nothing
// themselves.
constexpr int kCaptionFont = 2, kMenuButtonFont = 0;
constexpr int kPauseButton = 171, kHelpButton = 172;
constexpr int32_t kPauseText = 75;
// Keeps the low 3, 4 and 3 bits of red, green and blue in RGB 565, which is the room each channel
// needs once it is divided by four.
constexpr uint16_t kDarkMask = 0x39E7;

// The array is as long as its longest row, text 52 with eleven hotspots; a twelfth there needs a
// larger array.
struct tCaption {
    int32_t text;
    int hotspots[11];
};
// Zero ends a row's hotspot list.
constexpr tCaption kCaptions[] = {
    {40, {176, 186}}, {41, {177, 202}}, {42, {178}}, {43, {179}}, {44, {180}}, {45, {181}}, {46, {182}}, {47, {183}},
    {48, {215}}, {49, {216}}, {50, {217}}, {51, {218}},
    {52, {184, 200, 214, 219, 222, 225, 230, 235, 245, 248, 258}},
    {53, {187, 203}}, {54, {226}}, {55, {227}}, {56, {228}}, {57, {229, 234}},
    {71, {196, 198, 212, 220, 223, 246}}, {72, {197, 199, 213, 221, 224, 247}}, {73, {172}},
    {283, {262}}, {284, {261}}, {285, {260}}, {286, {337}}, {287, {336}}, {288, {335}}, {291, {340}},
};

// A 32-bit entry holds two 16-bit values, such as x and y or width and height. Entry 24 is read as
// halves 48 (low) and 49 (high).
int16_t half(int32_t entry, bool high) { return constant16(2 * entry + (high ? 1 : 0)); }

// An id outside the table, or no table at all, gives an empty text and not null, so callers can
// pass the result on unchecked.
const char* text(int32_t n) { return strings && n >= 0 && n < strings->count() ? (*strings)[n] : ""; }

// Takes x with viewX included and subtracts it, since the dirty cells count from the view's left
// edge; y is passed as it is. Without a video control nothing is dirty.
bool rectDirty(int x, int y, int w, int h) {
    return videoControl && videoControl->cells.rectDirty(x - videoControl->viewX, y, w, h);
}

bool usableHotspot(int n) { return hotspotLib && n >= 0 && n < hotspotLib->count(); }

void drawCell(int32_t cell, int x, int y) {
    if (graphicsLib && cell >= 0) graphicsLib->drawCellClipped(cell, x, y);
}

// A strip of the band drawn whole because one of its cells changed covers
// the buttons and texts of its other cells too: those cells are composed
// again this frame, so what lies on the strip is drawn over it and shown.
void drawStrip(int32_t cell, int x, int y, int w, int h) {
    drawCell(cell, x, y);
    if (videoControl) videoControl->cells.markRectDirty(x - videoControl->viewX, y, w, h);
}

void drawCentred(int font, int centreX, int y, const char* s, const uint16_t* palette) {
    if (!fontLib || !s) return;
    fontLib->drawText(font, centreX - fontLib->textWidth(font, s) / 2, y, s, palette, palette);
}

// String s centred on entry N's point, when the label area there is dirty.
void drawPageLabel(int32_t s, int32_t entry) {
    // The entry's x is the middle of the label and its y the top, so the tested area starts half a
    // width to the left. Entry 38 gives one label size for all pages.
    const int x = half(entry, false), y = half(entry, true);
    const int w = half(38, false), h = half(38, true);
    if (!interf || !videoControl || !videoControl->cells.rectDirty(x - w / 2 - videoControl->viewX, y, w, h)) return;
    drawCentred(kCaptionFont, x, y, text(s), interf->symbolColoursNormal);
}

void drawMenuBackground() {
    const int32_t top = interf->menuTop, bottom = half(23, true);
    const int w = half(24, false), h = half(24, true);
    const int viewX = videoControl ? videoControl->viewX : 0;
    // The loop below advances by h, so a height of 0 would never reach the bottom.
    if (h <= 0) return;
    if (rectDirty(viewX, top, w, h)) drawStrip(constant32(25), viewX, top, w, h);
    // The test looks at the top of the strip before, so the last strip may start at the bottom
    // line or run past it. With top 100, h 50 and bottom 200, strips go to 150 and 200, and k = 3
    // ends the loop.
    for (int k = 1; top + (k - 1) * h < bottom; ++k)
        if (rectDirty(viewX, top + k * h, w, h)) drawStrip(constant32(25) + 1, viewX, top + k * h, w, h);
}

void drawSaveRows() {
    const int w = half(24, false), h = half(24, true);
    const int x = half(26, false), y0 = half(26, true), bottom = half(23, true);
    // Each row has its own cell, counted up from constant 27. The count in constant 28 is an upper
    // limit: rows that would start at or below the menu's bottom are left out.
    for (int i = 0; i < constant32(28) && h > 0; ++i) {
        const int y = y0 + i * h;
        if (y >= bottom) break;
        if (rectDirty(x, y, w, h)) drawStrip(constant32(27) + i, x, y, w, h);
    }
    if (interf->saveDialogQuestion == 1) drawPageLabel(58, 32);
    if (interf->saveDialogQuestion == 2) drawPageLabel(59, 32);
    // The list comes after the row strips, which would otherwise cover it.
    if (gameMenuHooks.drawSaveList) gameMenuHooks.drawSaveList(interf->menuPage);
}

void drawPageLabels(int32_t page) {
    switch (page) {
        case 2: case 3: drawSaveRows(); break;
        case 6: drawPageLabel(68, 37); break;
        case 7: drawPageLabel(69, 37); break;
        case 8: drawPageLabel(70, 37); break;
        case 9: drawPageLabel(60, 33); break;
        case 10: drawPageLabel(61, 33); break;
        case 11: drawPageLabel(62, 34), drawPageLabel(63, 35), drawPageLabel(64, 36); break;
        case 12: drawPageLabel(65, 34), drawPageLabel(66, 35), drawPageLabel(67, 36); break;
        default: break;
    }
}

void drawMenuButtons() {
    if (!hotspotLib || !videoControl) return;
    for (int n = kMenuButton; n <= kMenuBackground && n < hotspotLib->count(); ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        // A button on untouched cells keeps its pixels. The caption lies on the button's picture,
        // so both are drawn together, picture first.
        if (!videoControl->cells.hotspotDirty(h.disabled != 0, h.x, h.y, h.w, h.h)) continue;
        drawCell(h.cell[h.state & 3], h.x, h.y);
        drawHotspotCaption(n);
    }
}

void drawMenuSliders(int32_t page) {
    if (page == 10) drawHotspotBar(233, appState.brightness, 9);
    if (page != 11 && page != 12) return;
    // The settings come through a hook and may be absent; then only the bars fed by appState and
    // interf are drawn.
    const tPlayerSettings* s = gameMenuHooks.settings ? gameMenuHooks.settings() : nullptr;
    if (page == 11) {
        drawHotspotBar(238, interf->gameSpeed, 5);
        if (s) drawHotspotBar(241, s->mouseSpeed, 5), drawHotspotBar(244, s->scrollSpeed, 6);
    } else if (s) {
        drawHotspotBar(251, s->voiceLevel, 17), drawHotspotBar(254, s->effectsLevel, 17), drawHotspotBar(257, s->musicLevel, 17);
    }
}

void drawMenuCaption(const tHotspot& h, int n) {
    const bool lit = h.state == HOT_LIT || h.state == HOT_DOWN;
    const uint16_t* palette = lit ? interf->symbolColoursPressed[0] : interf->symbolColoursNormal;
    drawCentred(kMenuButtonFont, h.x + half(215, false), h.y + half(215, true), text(n == kMenuButton ? 38 : 39), palette);
}

}  // namespace

int32_t hotspotCaptionString(int hotspot) {
    for (const tCaption& c : kCaptions)
        for (int n : c.hotspots)
            if (n == hotspot) return c.text;
    return -1;
}

// snprintf cuts the text to 11 characters and ends it with a zero; a null source gives an empty
// caption.
void pauseCaption(char (&out)[kPauseCaptionBytes], const char* clock, const char* pauseText, bool showPause) {
    const char* s = showPause ? pauseText : clock;
    std::snprintf(out, sizeof out, "%s", s ? s : "");
}

// The height sets the segment size and the width their number. For w 100, h 14, value 2 and steps
// 5, the segment is 12 / 3 = 4, the gap 2 and the count 100 / 6 = 16; filled is (2 * 16 + 2) / 4 =
// 8. The top value 4 fills all 16.
tBarLayout barLayout(int32_t w, int32_t h, int32_t value, int32_t steps) {
    tBarLayout b;
    b.segment = std::max(0, (h - 2) / 3);
    b.gap = b.segment / 2;
    const int32_t pitch = b.segment + b.gap;
    // A bar lower than a segment has nothing to draw: no width to divide by.
    b.count = pitch > 0 ? std::max(0, w / pitch) : 0;
    if (b.count == 0 || steps < 2) {
        // With fewer than two steps there is no scale to divide by (steps - 1 would be 0 for one
        // step), so the bar is either full or empty.
        b.filled = steps < 2 && b.count > 0 && value > 0 ? b.count : 0;
        return b;
    }
    b.filled = std::clamp((std::clamp(value, 0, steps - 1) * b.count + steps / 2) / (steps - 1), 0, b.count);
    return b;
}

uint16_t barSegmentColour(int side, int32_t i, int32_t n, bool filled) {
    // One segment has no run to ramp along: it takes the ramp's start.
    const int32_t along = n > 1 ? i : 0, span = n > 1 ? n - 1 : 1;
    uint16_t colour = 0;
    // Side 1 ramps green from 0 to 60 over a fixed blue of 30; any other side ramps green from 32
    // to 63 over full red.
    if (side == 1) colour = uint16_t((60 * along / span) << 5 | 30);
    else colour = uint16_t(31 << 11 | (32 + 31 * along / span) << 5);
    // Shifting by two quarters the three channels at once, and the mask removes the bits that slid
    // into the neighbouring channel. 0xFC00 (red 31, green 32) becomes 0x3F00 and then 0x3900, red
    // 7 and green 8.
    return filled ? colour : uint16_t((colour >> 2) & kDarkMask);
}

void drawHotspotBar(int hotspot, int32_t value, int32_t steps) {
    if (!usableHotspot(hotspot) || !videoControl || !graphicsLib) return;
    const tHotspot& h = hotspotLib->hotspot(hotspot);
    if (!videoControl->cells.hotspotDirty(h.disabled != 0, h.x, h.y, h.w, h.h)) return;
    const tBarLayout b = barLayout(h.w, h.h, value, steps);
    const int side = localSide();
    for (int32_t i = 0; i < b.count; ++i) {
        // The first segment starts one gap in, so the last one ends at count * pitch, which is
        // never more than the hotspot's width.
        const int left = h.x + b.gap + i * (b.segment + b.gap);
        const tRect r{left, h.y + 2, left + b.segment, h.y + h.h - 2};
        graphicsLib->fill(barSegmentColour(side, i, b.count, i < b.filled), &r);
    }
}

// Makes no dirty test of its own: the caller decides, as drawMenuButtons does. The caption is
// drawn over what is there, so the button's picture has to come first.
void drawHotspotCaption(int hotspot) {
    if (!usableHotspot(hotspot) || !interf || !fontLib) return;
    const tHotspot& h = hotspotLib->hotspot(hotspot);
    if (hotspot == kMenuButton || hotspot == kMenuBackground) return drawMenuCaption(h, hotspot);
    char pause[kPauseCaptionBytes];
    const char* s = nullptr;
    if (hotspot == kPauseButton) {
        // pauseBlinkOn counts only while the battle is paused; otherwise the button shows the
        // clock.
        const bool blinkOn = batInfo && batInfo->paused && interf->pauseBlinkOn;
        pauseCaption(pause, battleClock ? battleClock->text() : "", text(kPauseText), blinkOn);
        s = pause;
    } else if (const int32_t n = hotspotCaptionString(hotspot); n >= 0) {
        s = text(n);
    } else {
        return;
    }
    int x = h.x + h.w / 2, y = h.y + (h.h - fontLib->lineHeight(kCaptionFont)) / 2;
    const uint16_t* palette = interf->symbolColoursNormal;
    if (h.state == HOT_LIT) palette = interf->symbolColoursPressed[0];
    if (h.state == HOT_DOWN) {
        palette = interf->symbolColoursPressed[0];
        // A pressed caption moves one pixel right and one down, but on these two buttons one up.
        const bool up = hotspot == kHelpButton || hotspot == kPauseButton;
        x += 1, y += up ? -1 : 1;
    }
    // The pause button carries the clock, which stays in normal colours even while the button is
    // unavailable.
    if (h.state == HOT_UNAVAILABLE) palette = hotspot == kPauseButton ? interf->symbolColoursNormal : interf->symbolColoursDisabled;
    drawCentred(kCaptionFont, x, y, s, palette);
}

void drawGameMenu() {
    if (!interf) return;
    // Background and labels are drawn only while the menu's top is above this line. The buttons
    // are tried in either case.
    if (interf->menuTop < half(10, true)) {
        drawMenuBackground();
        drawPageLabels(interf->menuPage);
    }
    drawMenuButtons();
    drawMenuSliders(interf->menuPage);
}
