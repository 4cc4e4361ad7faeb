// Switching the side panel's modes by their tabs and the message toggle, and
// the small order helpers the interface shares.
#include "battle/input/interface_modes.h"

#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/mouse_input.h"
#include "battle/commands/local_player.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/movement/route_table.h"
#include "world/player_table.h"
#include "world/map/hero_records.h"

tInterfaceModeHooks interfaceModeHooks;

namespace {

// Slide states of the side panel.
constexpr int32_t kModePanelShown = 0, kModePanelHidden = 1, kModePanelHideRequested = 2, kModePanelShowRequested = 4;
// The player hid the panel himself: leaving the messages slides it out again.
constexpr int32_t kModeHiddenByPlayer = 1, kModeTabEntered = 174;
constexpr int32_t kModeSidePanelRect = 40;  // constants 40 (x, y) and 41 (width, height)

bool modeIsTab(int32_t n) { return n >= IMODE_UNIT_PANEL && n <= IMODE_DIPLOMACY; }

void modeEnterPanel(int32_t mode) {
    if (interfaceModeHooks.enterMode && modeIsTab(mode)) interfaceModeHooks.enterMode(mode);
}
void modeLeavePanel(int32_t mode) {
    if (interfaceModeHooks.leaveMode && modeIsTab(mode)) interfaceModeHooks.leaveMode(mode);
}

bool modeHasTab(int32_t n) { return hotspotLib && modeIsTab(n) && n < hotspotLib->count(); }

void modeDeselectTab(int32_t n) {
    if (modeHasTab(n)) hotspotLib->deselectGroup(n);
}

void modeSelectTab(int32_t n) {
    if (!modeHasTab(n)) return;
    hotspotLib->hotspot(n).state = HOT_DOWN;
    hotspotLib->markDirty(n);
}

void modeMarkSidePanel() {
    if (!graphicsLib || !hasConstant(kModeSidePanelRect + 1)) return;
    graphicsLib->addDirtyRect(constant16(2 * kModeSidePanelRect), constant16(2 * kModeSidePanelRect + 1),
                              constant16(2 * kModeSidePanelRect + 2), constant16(2 * kModeSidePanelRect + 3));
}

void modeSlideInIfHidden() {
    if (interf->panelSlideState == kModePanelHidden) interf->panelSlideState = kModePanelShowRequested;
}

// A mode change gives no order: a marker kind that no order took is dropped
// here, so no later order inherits it.
void modeDropUnusedMarkerKind() {
    if (interf->pendingOrder.order == 0) interf->pendingMarkerKind = 0;
}

// The toggle: the messages, or back from them to the mode they covered.
int32_t modeToggleTarget() {
    const int32_t back = interf->previousMode;
    if (interf->panelSlideState == kModePanelHidden) {
        modeSlideInIfHidden();
        modeDeselectTab(back);
        modeSelectTab(IMODE_MESSAGES);
        return IMODE_MESSAGES;
    }
    if (interf->interfaceMode != IMODE_MESSAGES) {
        modeDeselectTab(back);
        modeSelectTab(IMODE_MESSAGES);
        return IMODE_MESSAGES;
    }
    // The messages show. With a panel the player hid, it slides out again;
    // otherwise the toggle still goes back, without a slide (the messages were
    // already left by the tab check, and no other value names a mode).
    if (interf->panelHiddenByPlayer == kModeHiddenByPlayer && interf->panelSlideState == kModePanelShown)
        interf->panelSlideState = kModePanelHideRequested;
    modeDeselectTab(IMODE_MESSAGES);
    modeSelectTab(modeIsTab(back) ? back : IMODE_UNIT_PANEL);
    return modeIsTab(back) ? back : IMODE_UNIT_PANEL;
}


}  // namespace

int checkModeTabClick() {
    if (!interf) return 0;
    const int32_t hotspot = mouseState.event.hotspot;
    if (hotspot == interf->interfaceMode && modeIsTab(hotspot)) {
        interf->previousMode = interf->interfaceMode;
        modeSlideInIfHidden();
        interf->panelHiddenByPlayer = 0;
        return 0;
    }
    if (mouseState.clickKind != CLICK_HOTSPOT || (!modeIsTab(hotspot) && hotspot != kMessageToggle)) return 0;
    modeLeavePanel(interf->interfaceMode);
    enterInterfaceMode(hotspot);
    modeMarkSidePanel();
    return 1;
}

void enterInterfaceMode(int32_t mode) {
    if (!interf || (!modeIsTab(mode) && mode != kMessageToggle)) return;
    modeDropUnusedMarkerKind();
    if (mode == kMessageToggle) {
        interf->interfaceMode = modeToggleTarget();
    } else {
        interf->previousMode = mode;
        interf->panelHiddenByPlayer = kModeTabEntered;
        modeSlideInIfHidden();
        interf->interfaceMode = mode;
    }
    modeEnterPanel(interf->interfaceMode);
}

void returnToNormalMode() {
    if (!interf || interf->interfaceMode == IMODE_UNIT_PANEL) return;
    modeDropUnusedMarkerKind();
    const int32_t old = interf->interfaceMode;
    modeLeavePanel(old);
    modeDeselectTab(old);
    interf->interfaceMode = interf->previousMode = IMODE_UNIT_PANEL;
    modeEnterPanel(IMODE_UNIT_PANEL);
    modeSelectTab(IMODE_UNIT_PANEL);
    if (interf->panelSlideState == kModePanelHidden) interf->panelHiddenByPlayer = kModeHiddenByPlayer;
    modeMarkSidePanel();
}

int leaveMessageMode() {
    if (!interf || interf->previousMode == IMODE_MESSAGES || interf->interfaceMode != IMODE_MESSAGES) return 0;
    modeLeavePanel(IMODE_MESSAGES);
    interf->interfaceMode = modeIsTab(interf->previousMode) ? interf->previousMode : IMODE_UNIT_PANEL;
    modeEnterPanel(interf->interfaceMode);
    modeDeselectTab(IMODE_MESSAGES);
    modeSelectTab(interf->interfaceMode);
    if (interf->panelHiddenByPlayer == kModeHiddenByPlayer && interf->panelSlideState == kModePanelShown)
        interf->panelSlideState = kModePanelHideRequested;
    return 1;
}

uint16_t unitMaxHp(const tObject& unit) {
    const tHeroInfo* hero = heroRecord(unit.variant);
    if (hero && hero->maxHp != 0) return hero->maxHp;
    return typeInfoOrEmpty(unit.tipo).maxHp;
}

uint8_t routeRefByte(int32_t route, int32_t version, bool lastPoint) {
    return makePath(uint8_t(route), uint8_t(version), lastPoint);
}

uint8_t waypointRouteRef() {
    const int32_t route = mouseState.hitRoute;
    const int32_t player = localPlayerIndex();
    if (!cRouteTable::isRoute(player, route)) return PATH_NONE;
    return routeRefByte(route, routeTable.version(player, route), mouseState.hitWaypoint != 0);
}
