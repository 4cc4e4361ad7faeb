// The frame's road through the mouse pass: poll, hotspots, hit test, then
// the click machine turns the buttons into the frame's one click kind.
#include "battle/commands/bat_info.h"
#include "battle/panels/help_tips.h"
#include "battle/input/mouse_input.h"
#include "battle/input/recycle_tag.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "engine/tooltip_lib.h"

namespace mouse_frame {

constexpr int32_t kRouteEditorMode = 14;

bool pressed(int32_t b) { return b == BUTTON_PRESSED; }
bool boxArmed() { return interf && interf->boxArmed != 0; }
bool edgeHotspot(int32_t h) { return h >= 0 && h < kEdgeHotspots; }

// A right press in the route editor leaves it; true when it did.
bool leaveRoutesOnRight() {
    if (!pressed(mouseState.input.right) || !interf || interf->interfaceMode != kRouteEditorMode) return false;
    if (selectionHooks.returnToNormalMode) selectionHooks.returnToNormalMode();
    return true;
}

void boxStep() {
    if (!boxArmed()) return;
    if (mouseState.input.left == BUTTON_HELD) dragSelectionBox();
    else if (mouseState.input.left == BUTTON_RELEASED) finishSelectionBox();
}

void clickOn(int32_t kind, uint16_t id) {
    mouseState.clickKind = kind;
    mouseState.clickList[0] = id;
    mouseState.clickCount = 1;
}

// Ground, objects, remembered buildings and waypoints: a left press starts a
// box or, while a command waits for a target, is the target click.
void mapClicks(int32_t leftKind, int32_t rightKind, bool listed) {
    tMouseState& m = mouseState;
    if (pressed(m.input.left)) {
        if (interf && interf->boxSelectEnabled) beginSelectionBox();
        else if (listed) clickOn(leftKind, m.hitObject);
        else m.clickKind = leftKind;
    } else {
        boxStep();
    }
    if (leaveRoutesOnRight() || !pressed(m.input.right) || boxArmed()) return;
    if (listed) clickOn(rightKind, m.hitObject);
    else m.clickKind = rightKind;
}

void minimapClicks() {
    tMouseState& m = mouseState;
    if (pressed(m.input.left)) {
        m.clickKind = CLICK_MINIMAP;
        if (interf) interf->minimapPressUsed = 0;
    } else if (m.input.left == BUTTON_HELD) {
        if (boxArmed()) dragSelectionBox();
        else m.clickKind = m.event.hotspot == kMinimapHotspot ? CLICK_MINIMAP_DRAG : CLICK_NONE;
    } else if (m.input.left == BUTTON_RELEASED && boxArmed()) {
        finishSelectionBox();
    }
    if (boxArmed() || !pressed(m.input.right)) return;
    if (!leaveRoutesOnRight()) m.clickKind = CLICK_MINIMAP_RIGHT;
}

void hotspotClicks() {
    tMouseState& m = mouseState;
    if (m.input.left == BUTTON_HELD && boxArmed()) {
        dragSelectionBox();
        // The view keeps scrolling while a box is dragged.
        if (edgeHotspot(m.event.hotspot)) m.clickKind = CLICK_HOTSPOT;
    } else if (m.input.left == BUTTON_RELEASED && boxArmed()) {
        finishSelectionBox();
    } else if (m.event.hotspot != NO_HOTSPOT) {
        m.clickKind = CLICK_HOTSPOT;
    }
    leaveRoutesOnRight();
}

void runClickMachine() {
    switch (mouseState.hitKind) {
    case HIT_NONE: boxStep(); leaveRoutesOnRight(); break;
    case HIT_MINIMAP: minimapClicks(); break;
    case HIT_HOTSPOT: hotspotClicks(); break;
    case HIT_GROUND: mapClicks(CLICK_GROUND, CLICK_GROUND_RIGHT, false); break;
    case HIT_FRIEND:
    case HIT_FOE: mapClicks(CLICK_OBJECT, CLICK_OBJECT_RIGHT, true); break;
    case HIT_GHOST:
    case HIT_GHOST_FOE: mapClicks(CLICK_GHOST, CLICK_GHOST_RIGHT, false); break;
    case HIT_WAYPOINT: mapClicks(CLICK_WAYPOINT, CLICK_WAYPOINT_RIGHT, false); break;
    default: break;
    }
}

void feedTooltip(int32_t hotspot) {
    if (tooltipLib) tooltipLib->update(hotspot);
}

// No control fires, and no hover text shows, while a box is dragged over the
// map or the panels.
void updateHotspots() {
    tMouseState& m = mouseState;
    if (hotspotLib) m.hotspotUnder = hotspotLib->hitTest(m.input);
    if (boxArmed() && !edgeHotspot(m.hotspotUnder)) return feedTooltip(NO_HOTSPOT);
    // Help mode takes the buttons first: its clicks fire no control, and its
    // own box stands in for the hover texts, but over the lines and research
    // rows that have no help subject.
    const bool helping = helpSeesClicks();
    feedTooltip(!helping || helpHasOwnTooltip(m.hotspotUnder) ? m.hotspotUnder : NO_HOTSPOT);
    if (hotspotLib) hotspotLib->update(m.input, m.event);
}

}  // namespace mouse_frame


void readMouseInput() {
    using namespace mouse_frame;
    tMouseState& m = mouseState;
    m.clickKind = CLICK_NONE;
    m.event.hotspot = NO_HOTSPOT;
    m.clickCount = 0;
    if (inputLib) {
        inputLib->poll(m.input);
        // The battle draws the cursor on every frame, over the map it moves
        // on: the cells under it are drawn afresh each pass, so no part of
        // its picture is laid over itself.
        inputLib->markCursorDirty();
    }
    m.keyPressed = m.input.key;
    m.hotspotUnder = NO_HOTSPOT;
    updateHotspots();
    if (videoControl) m.input.x -= videoControl->viewX;
    mapHitTest();
    followHelpSubject();
    updateRecycleTag();
    runClickMachine();
    updateCursorIcon();
}
