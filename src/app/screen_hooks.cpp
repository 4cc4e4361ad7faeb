// Installs the local view's visibility test where sound, the screen's marking
// and the power grid ask for it, the screen's marking where the world changes
// or removes objects, and the remembered buildings and minimap where the
// battle loop and the world report to them.
#include "app/screen_hooks.h"

#include "app/alert_hooks.h"
#include "app/connection_hooks.h"
#include "app/interface_hooks.h"
#include "app/message_hooks.h"

#include "battle/battle_loop.h"
#include "battle/screen/battle_screen.h"
#include "battle/panels/diplomacy_panel.h"
#include "battle/screen/dirty_cells.h"
#include "battle/input/interface_modes.h"
#include "battle/panels/message_panel.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/order_effects.h"
#include "battle/screen/power_overlay_draw.h"
#include "battle/panels/route_panel.h"
#include "battle/screen/screen_composition.h"
#include "battle/panels/unit_panel.h"
#include "engine/sound_manager.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/economy/power_grid.h"
#include "world/life/map_presence.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/rules/trigger_actions.h"
#include "world/looks/sprite_parts.h"

namespace {

// The cells under an object that changes or goes away are composed again.
void markObjectCells(uint16_t id) {
    if (dirtyCells) dirtyCells->markObjectCells(id);
}

}  // namespace

void markPlacementOverlay() {
    if (videoControl) videoControl->updatePlacement();
}

// Every mode's page draws from this one hook, so the order the hooks are
// installed in cannot leave a page undrawn.
void drawModePanel(int32_t mode) {
    if (mode == IMODE_UNIT_PANEL && unitPanel) unitPanel->draw();
    if (mode == IMODE_ROUTES && routePanel) routePanel->draw();
    if (mode == IMODE_DIPLOMACY && diplomacyPanel) diplomacyPanel->draw();
    if (mode == IMODE_MESSAGES && messagePanel) messagePanel->draw();
}

void installScreenHooks() {
    soundManagerHooks().isHidden = [](int32_t id) { return isObjectHidden(id); };
    dirtyCellHooks.isHidden = [](uint16_t id) { return isObjectHidden(id); };
    dirtyCellHooks.markHealthBarCells = [](uint16_t id) {
        if (videoControl) videoControl->markHealthBarCells(id);
    };
    powerGridHooks.isHidden = [](uint16_t id) { return isObjectHidden(id); };
    powerGridHooks.markLinkDirty = markPowerLinkCells;
    dirtyCellHooks.markPowerOverlay = markPowerOverlay;
    dirtyCellHooks.markPlacementOverlay = markPlacementOverlay;
    damageHooks.markObjectCells = markObjectCells;
    effectHooks.markObjectCells = markObjectCells;
    removalHooks.markObjectCells = markObjectCells;
    // The order markers: an object's ends with it; the panel pass draws them.
    removalHooks.dropOrderEffects = dropOrderEffectsOf;
    screenInterfaceHooks.drawFeedbackTexts = drawOrderMarkers;
    screenInterfaceHooks.drawModePanel = drawModePanel;
    // The local view's remembered buildings and minimap follow the world on
    // the battle loop's jobs and the world's reports, never by polling.
    battleLoopHooks.refreshGhosts = refreshRememberedBuildings;
    battleLoopHooks.collectMinimapDots = collectBattleMinimapDots;
    battleLoopHooks.composeMinimap = composeBattleMinimap;
    // Every later interface step of the frame reads the mouse record; a
    // driver that already put its own input step there (scripted runs) keeps it.
    if (!battleLoopHooks.readMouseInput) battleLoopHooks.readMouseInput = readMouseInput;
    creationHooks.ghostAdd = rememberObject;
    removalHooks.ghostRemove = forgetObject;
    presenceHooks.ghostRemoveIfSeen = forgetBuildingIfSeen;
    // The world's events reach the minimap: pings and blinking dots.
    damageHooks.ping = [](int x, int y, uint16_t id) { pingMinimap(x, y, false, id); };
    damageHooks.blinkObject = blinkOnMinimap;
    behaviourHooks.ping = [](int x, int y) { pingMinimap(x, y, true, 0); };
    behaviourHooks.blinkObject = blinkOnMinimap;
    powerGridHooks.ping = [](int32_t x, int32_t y) { pingMinimap(x, y, true, 0); };
    // A map's scripted ping stands out from the world's: green, and forced.
    triggerShowHooks.ping = [](int x, int y) { pingMinimap(x, y, true, 0, true); };
    installMessageHooks();
    installInterfaceHooks();
    installUnitGroupHooks();
    installAlertHooks();
    installConnectionHooks();
}
