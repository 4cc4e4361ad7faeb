// The frame's steps over the map and in the panels: the overlays drawn after
// the fog, the panel background by the slide state, the panel hotspots, the
// tooltips and the cursor. What the battle interface draws in these steps it
// draws through screenInterfaceHooks.
#include <algorithm>

#include "battle/commands/bat_info.h"
#include "battle/screen/screen_composition.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "engine/tooltip_lib.h"
#include "base/timer_lib.h"

tScreenInterfaceHooks screenInterfaceHooks;

namespace {

constexpr int kPanelShown = 0, kPanelHidden = 1, kPanelSlidingIn = 3, kPanelSlidingOut = 5;
constexpr int kTabFirst = 13, kTabLast = 16, kCaptionFirst = 171, kCaptionLast = 172;
constexpr int kCornerFirst = 173, kCornerLast = 174;
constexpr uint16_t kTooltipFill = 0x2104, kTooltipFrame = 0xFFFF;

int slideState() { return interf ? interf->panelSlideState : kPanelShown; }

template <class F>
void call(F f) {
    if (f) f();
}

}  // namespace

void cVideoControl::drawMapOverlays() {
    call(screenInterfaceHooks.drawRoutesOnMap);
    call(screenInterfaceHooks.drawMessageLines);
    call(screenInterfaceHooks.drawStatusBox);
    call(screenInterfaceHooks.drawConnectionPanel);
}

void cVideoControl::drawPanels(cGraphicsLib& lib) {
    call(screenInterfaceHooks.drawFeedbackTexts);
    drawSelectionBox(lib, selectionColour());
    call(screenInterfaceHooks.drawGameMenu);
    call(screenInterfaceHooks.drawEconomyPanel);
    drawPanelBackground(lib);
    // On the panel's background (whose cells lie under it too) and under
    // everything drawn after it: the help box, the tooltips and the pointer
    // stand over the minimap.
    call(screenInterfaceHooks.drawMinimap);
    const int state = slideState();
    if (state == kPanelShown || state == kPanelSlidingIn || state == kPanelSlidingOut) {
        if (interf && screenInterfaceHooks.drawModePanel) screenInterfaceHooks.drawModePanel(interf->interfaceMode);
        drawTabs(lib);
        drawHotspots(lib, kCaptionFirst, kCaptionLast, true);
        drawCorners(lib);
    } else if (state == kPanelHidden) {
        drawCorners(lib);
    }
    // The message box over the mode panels: the message page lies over the
    // top of the view, where the box opens, and must not show through it.
    call(screenInterfaceHooks.drawMessageBoxes);
    if (tooltipLib && interf) tooltipLib->draw(kTooltipFill, kTooltipFrame, interf->whiteTextColours[0], interf->yellowTextColours);
    call(screenInterfaceHooks.drawMoreTooltips);
    call(screenInterfaceHooks.drawDebugOverlay);
    drawCursor(lib);
}

// Shown: the panel's cells composed this frame, colour-keyed. Sliding: every
// panel cell at the slide offset, clipped. Hidden or resting off screen: none.
void cVideoControl::drawPanelBackground(cGraphicsLib& lib) const {
    const int state = slideState();
    const bool sliding = state == kPanelSlidingIn || state == kPanelSlidingOut;
    if (state != kPanelShown && !sliding) return;
    const int offset = sliding && interf ? interf->panelOffset : 0;
    for (int c = 0; c < cols; ++c)
        for (int r = panelTopRow[c]; r < rows; ++r) {
            const int16_t cell = panel.panelCells[index(c, r)];
            if (cell == -1 || (!sliding && !cells.redraw(c, r))) continue;
            const int x = viewX + c * kScreenCellWidth, y = r * kScreenCellHeight;
            if (sliding) lib.drawCellClipped(cell, x, y + offset);
            else lib.drawCellKeyed(cell, x, y);
        }
}

// Hotspots first..last that are enabled and lie over a composed cell: the
// artwork cell of their state (normal, highlighted, pressed, disabled).
void cVideoControl::drawHotspots(cGraphicsLib& lib, int first, int last, bool captions) const {
    if (!hotspotLib) return;
    for (int n = first; n <= last && n < hotspotLib->count(); ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (!cells.hotspotDirty(h.disabled != 0, h.x, h.y, h.w, h.h)) continue;
        const int32_t cell = h.cell[h.state & 3];
        if (cell != -1) lib.drawCellClipped(cell, h.x, h.y);
        if (captions && screenInterfaceHooks.drawHotspotCaption) screenInterfaceHooks.drawHotspotCaption(n);
    }
}

// The hide and show buttons: the one in use. Both are hidden while the
// panel slides (the other one disabled); the show button would otherwise be
// drawn over the map wherever the slide's redraw meets it.
void cVideoControl::drawCorners(cGraphicsLib& lib) const {
    if (!hotspotLib) return;
    for (int n = kCornerFirst; n <= kCornerLast && n < hotspotLib->count(); ++n)
        if (!hotspotLib->hotspot(n).hidden) drawHotspots(lib, n, n, false);
}

// The mode tabs as drawHotspots draws them, except that a tab out of use
// (the diplomacy tab with nobody left to treat with) shows its greyed
// artwork: the panel's background holds no picture of the tab, so skipping
// it would leave a hole in the tab row.
void cVideoControl::drawTabs(cGraphicsLib& lib) const {
    if (!hotspotLib) return;
    for (int n = kTabFirst; n <= kTabLast && n < hotspotLib->count(); ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (!h.disabled) {
            drawHotspots(lib, n, n, false);
            continue;
        }
        if (!cells.hotspotDirty(false, h.x, h.y, h.w, h.h)) continue;
        const int32_t cell = h.cell[HOT_UNAVAILABLE];
        if (cell != -1) lib.drawCellClipped(cell, h.x, h.y);
    }
}

// The input library's cursor picture at the cursor less its hot spot. Our
// mouse animations name sprites of the loaded bank, drawn through their own
// first palette.
void cVideoControl::drawCursor(cGraphicsLib& lib) const {
    if (!inputLib || !inputLib->initialised()) return;
    const int32_t sprite = inputLib->cursorSprite();
    if (sprite < 0 || sprite >= lib.spriteCount()) return;
    lib.drawSpriteClipped(sprite, inputLib->cursorX() - inputLib->hotX(), inputLib->cursorY() - inputLib->hotY(),
                          lib.sprite(sprite).palette);
}

void cVideoControl::updatePlacement() {
    if (!interf || !interf->placementActive) return placement.leave(*this);
    int x = interf->placementCursorX, y = interf->placementCursorY;
    if (inputLib && inputLib->initialised()) x = inputLib->cursorX() - viewX, y = inputLib->cursorY();
    const int32_t type = interf->buildType;
    placement.isSiteAllowed(type, scrollCellX + std::max(x, 0) / kScreenCellWidth, scrollCellY + std::max(y, 0) / kScreenCellHeight,
                            *this);
    placement.update(type, std::max(x, 0), std::max(y, 0), timerLib ? timerLib->getTicks() : 0, false, *this);
}
