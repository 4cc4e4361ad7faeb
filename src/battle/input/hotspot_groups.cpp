// Hotspot group operations of the battle panel.
#include "battle/input/hotspot_groups.h"

#include <initializer_list>

#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/message_panel.h"
#include "engine/hotspot_lib.h"

namespace {

// Hides, shows, disables and moves the panel's hotspots, singly or in fixed number ranges. The
// single operations share one signature, so the group walkers take them as function pointers, and
// hiding and restoring pass through the same walkers. The walkers read the menu page and interface
// mode from `interf` when called, so a mode changed between hide and restore brings back the new
// mode's controls. The shift functions move hotspots and layout constants by the same dy, which
// keeps clicks and drawing together.
struct tHotspotRange {
    int first, last;
};

// The groups that move with the panel; the edge hotspots and the buttons
// outside the panel never move.
constexpr tHotspotRange kPanelFrameHotspots[] = {{12, 16}, {171, 259}};
// Shares no number with the frame list above, so a shift of the whole panel moves a hotspot once.
constexpr tHotspotRange kModeControlHotspots[] = {{17, 170}, {260, 273}, {312, 340}, {342, 352},
                                    {375, 397}, {407, 410}, {426, 495}};
// These are layout point numbers, not hotspot numbers; the two lists of points do not overlap
// either.
constexpr tHotspotRange kPanelFramePoints[] = {{10, 23}, {26, 26}, {33, 37}, {46, 46}};
constexpr tHotspotRange kModeControlPoints[] = {{48, 48},   {50, 50},   {52, 53},   {55, 60},   {62, 62},   {64, 64},
                                  {67, 67},   {69, 69},   {71, 71},   {91, 92},   {99, 100},  {103, 103},
                                  {105, 105}, {107, 107}, {113, 113}, {146, 148}, {150, 150}, {152, 154},
                                  {159, 160}, {169, 169}, {171, 171}, {173, 173}, {175, 176}, {178, 179},
                                  {182, 183}, {186, 186}, {188, 188}, {191, 191}, {199, 207}, {209, 211},
                                  {227, 227}};
// The unit panel's controls (mode 13) and the message panel's (mode 15).
constexpr tHotspotRange kUnitPanelControls[] = {{159, 170}, {312, 317}, {392, 397}, {426, 431}, {407, 407}};
// The recipient buttons are left out because their number varies; forModeControlHotspots adds
// them.
constexpr tHotspotRange kMessagePanelControls[] = {{260, 265}, {273, 273}};
constexpr int kUnitPanelMode = 13, kMessagePanelMode = 15;
constexpr int kPanelMinimapHotspot = 12, kPanelMenuButton = 175, kPanelMenuBackground = 259;
// 277 is also the message toggle that interface_modes takes as a mode request.
constexpr int kPanelHideButton = 173, kPanelShowButton = 174, kPanelFilmButton = 277;

// The range tables may name numbers beyond the loaded library; such numbers are skipped.
bool hasHotspot(const cHotspotLib& lib, int n) { return n >= 0 && n < lib.count(); }

template <class Fn, size_t N>
void forEachInRanges(const tHotspotRange (&ranges)[N], Fn fn) {
    // Both ends are included: {46, 46} calls fn once and {12, 16} five times.
    for (const tHotspotRange& r : ranges)
        for (int n = r.first; n <= r.last; ++n) fn(n);
}

template <size_t N>
void shiftHotspotRanges(const tHotspotRange (&ranges)[N], int32_t dy) {
    forEachInRanges(ranges, [dy](int n) {
        if (hasHotspot(*hotspotLib, n)) hotspotLib->hotspot(n).y += dy;
    });
}

// The y half of each layout point.
template <size_t N>
void shiftLayoutPoints(const tHotspotRange (&ranges)[N], int32_t dy) {
    // Point j has x at index 2j and y at 2j + 1, so point 10 shifts the value at 21.
    forEachInRanges(ranges, [dy](int j) { shiftConstant16(2 * j + 1, dy); });
}

// The open page's hotspots with the menu background, else the menu button.
void forMenuHotspots(void (*op)(cHotspotLib&, int)) {
    // A page with an empty range (first above last) counts as closed and falls to the menu button.
    if (interf && interf->menuPage != 0 && interf->menuFirstHotspot <= interf->menuLastHotspot) {
        op(*hotspotLib, kPanelMenuBackground);
        for (int n = interf->menuFirstHotspot; n <= interf->menuLastHotspot; ++n) op(*hotspotLib, n);
    } else {
        op(*hotspotLib, kPanelMenuButton);
    }
}

// The controls of the current interface mode; other modes have none here.
void forModeControlHotspots(void (*op)(cHotspotLib&, int)) {
    // Without an interface the mode is 0, which matches neither panel, so op is not called.
    const int32_t mode = interf ? interf->interfaceMode : 0;
    if (mode == kUnitPanelMode) forEachInRanges(kUnitPanelControls, [op](int n) { op(*hotspotLib, n); });
    if (mode != kMessagePanelMode) return;
    forEachInRanges(kMessagePanelControls, [op](int n) { op(*hotspotLib, n); });
    // The recipient buttons the panel shows go and come with the others.
    const int32_t shown = messagePanel ? messagePanel->otherCount() : 0;
    for (int32_t k = 0; k < shown; ++k) op(*hotspotLib, MSGBTN_FIRST_HUMAN + k);
}

void forPanelFrameButtons(void (*op)(cHotspotLib&, int)) {
    // 13 to 16 are the four mode tabs.
    for (int n = 13; n <= 16; ++n) op(*hotspotLib, n);
}

}  // namespace

void resetHotspot(cHotspotLib& lib, int n) {
    if (!hasHotspot(lib, n)) return;
    tHotspot& h = lib.hotspot(n);
    h.disabled = h.hidden = h.state = 0;
    lib.markDirty(n);
}

void showHotspot(cHotspotLib& lib, int n) {
    if (!hasHotspot(lib, n)) return;
    // Leaves `disabled` and `state` as they were, unlike resetHotspot.
    lib.hotspot(n).hidden = 0;
    lib.markDirty(n);
}

void hideHotspot(cHotspotLib& lib, int n) {
    if (!hasHotspot(lib, n)) return;
    lib.releaseClip(n);
    lib.hotspot(n).hidden = 1;
}

void disableHotspot(cHotspotLib& lib, int n) {
    if (!hasHotspot(lib, n)) return;
    lib.releaseClip(n);
    lib.hotspot(n).disabled = 1;
    lib.markDirty(n);
}

void shiftPanelHotspots(int32_t dy) {
    // Layout points move even without a hotspot library.
    if (hotspotLib) shiftHotspotRanges(kPanelFrameHotspots, dy);
    shiftLayoutPoints(kPanelFramePoints, dy);
    // Both values move together, so the distance the menu still has to slide stays the same.
    if (interf) interf->menuTop += dy, interf->menuTargetTop += dy;
    // The mode controls are included here; a further shiftModeHotspots with the same dy would move
    // them twice.
    shiftModeHotspots(dy);
}

void shiftModeHotspots(int32_t dy) {
    if (hotspotLib) shiftHotspotRanges(kModeControlHotspots, dy);
    shiftLayoutPoints(kModeControlPoints, dy);
}

void hidePanelHotspots() {
    if (!hotspotLib) return;
    cHotspotLib& lib = *hotspotLib;
    hideHotspot(lib, kPanelHideButton);
    hideHotspot(lib, kPanelShowButton);
    forMenuHotspots(hideHotspot);
    forPanelFrameButtons(hideHotspot);
    forModeControlHotspots(hideHotspot);
    for (int n : {171, 172, kPanelMinimapHotspot}) hideHotspot(lib, n);
    // Disabled but not hidden: this button lies outside the moving panel and stays visible.
    disableHotspot(lib, kPanelFilmButton);
}

void restorePanelHotspots(int which) {
    if (!hotspotLib) return;
    cHotspotLib& lib = *hotspotLib;
    // A value other than 173 is taken as the panel being back.
    const bool panelHidden = which == kPanelHideButton;
    // With 173, button 173 is disabled, 174 becomes usable, and the mode controls stay hidden with
    // the panel.
    disableHotspot(lib, panelHidden ? kPanelHideButton : kPanelShowButton);
    resetHotspot(lib, panelHidden ? kPanelShowButton : kPanelHideButton);
    forMenuHotspots(showHotspot);
    forPanelFrameButtons(showHotspot);
    if (panelHidden) {
        resetHotspot(lib, kPanelFilmButton);
    } else {
        forModeControlHotspots(showHotspot);
        // While the messages show, the button stays disabled as the slide's start left it.
        if (!interf || interf->interfaceMode != kMessagePanelMode) resetHotspot(lib, kPanelFilmButton);
    }
    for (int n : {171, 172, kPanelMinimapHotspot}) showHotspot(lib, n);
}

bool minimapCommandBlocked() {
    return interf && (interf->placementActive != 0 || interf->orderMode == 31 || interf->orderMode == 32);
}
