// The route editor's hooks of the running game.
#include "app/route_hooks.h"

#include "app/screen_hooks.h"

#include "battle/input/command_orders.h"
#include "battle/panels/diplomacy_panel.h"
#include "battle/input/mouse_input.h"
#include "battle/input/interface_modes.h"
#include "battle/panels/message_panel.h"
#include "battle/commands/multi.h"
#include "battle/screen/order_effects.h"
#include "battle/panels/route_panel.h"
#include "battle/screen/screen_composition.h"
#include "battle/panels/unit_panel.h"
#include "world/movement/route_table.h"

namespace {

// Tolerates a null command. The first byte carries the command's kind, and the two multiHooks
// callbacks below use this test to ignore every kind but CMD_PATH.
bool isRouteCommand(const uint8_t* command) { return command && command[0] == CMD_PATH; }

}  // namespace

// The lambdas capture nothing and read the panel pointers each time they run, so this may be
// called before the panels exist. While a panel is null, its hooks do nothing.
void installRouteHooks() {
    routeTableHooks.panelChanged = [](int32_t) {
        if (routePanel) routePanel->refreshLines();
    };
    // One of two ways an edit ends: landing here and being dropped in commandDiscarded both lead
    // to editSettled.
    routeTableHooks.ownCommandLanded = [] {
        if (routePanel) routePanel->editSettled();
    };
    multiHooks.predictCommand = [](const uint8_t* command) {
        if (routePanel && isRouteCommand(command)) routePanel->predict(command);
    };
    // A dropped edit never lands: without this the editor would keep its own
    // copy and stop following the table.
    multiHooks.commandDiscarded = [](const uint8_t* command) {
        if (routePanel && isRouteCommand(command)) routePanel->editSettled();
    };
    screenInterfaceHooks.drawModePanel = drawModePanel;
    screenInterfaceHooks.drawRoutesOnMap = [] {
        if (routePanel) routePanel->drawOnMap();
    };
    // Without a panel the answer is kNoEditedRoute, so callers need no null test of their own. The
    // int casts give both branches one type.
    screenInterfaceHooks.editedRoute = [] { return routePanel ? int(routePanel->currentRoute()) : int(kNoEditedRoute); };
    orderEffectsHooks.refreshRouteLines = [] {
        if (routePanel) routePanel->refreshLines();
    };
    orderEffectsHooks.drawWaypointMarker = [](int32_t x, int32_t y, int32_t route, int32_t number, int32_t level) {
        if (routePanel) routePanel->drawWaypointMarker(x, y, route, number, level);
    };
    // Takes no mode, so the route lines are refreshed even while another page is shown.
    commandLinks.everyFrame = [] {
        if (routePanel) routePanel->refreshLines();
        // Players who leave the battle leave the diplomacy list, whatever the mode.
        if (diplomacyPanel) diplomacyPanel->update();
        if (messagePanel) messagePanel->update();
    };
    // The unit panel (mode 13) and the message page (15) share the mode road
    // with the route editor.
    commandLinks.modeInput = [](int32_t mode) {
        if (unitPanel && mode == IMODE_UNIT_PANEL) return unitPanel->refresh();
        if (diplomacyPanel && mode == IMODE_DIPLOMACY) return diplomacyPanel->handleInput(mouseState.event.hotspot);
        if (messagePanel && mode == IMODE_MESSAGES) return messagePanel->handleInput();
        // Also catches a mode whose own panel is null: mode 13 without a unit panel falls through
        // the tests above and ends here, never reaching the route editor.
        if (!routePanel || mode != IMODE_ROUTES) return;
        // Input goes first, so update works on the state this call's input left behind.
        routePanel->handleInput();
        routePanel->update();
    };
    interfaceModeHooks.enterMode = [](int32_t mode) {
        if (unitPanel && mode == IMODE_UNIT_PANEL) unitPanel->enter();
        if (routePanel && mode == IMODE_ROUTES) routePanel->enter();
        if (diplomacyPanel && mode == IMODE_DIPLOMACY) diplomacyPanel->enter();
        if (messagePanel && mode == IMODE_MESSAGES) messagePanel->enter();
    };
    // Mirrors enterMode panel by panel; a page added to one needs its line in the other.
    interfaceModeHooks.leaveMode = [](int32_t mode) {
        if (unitPanel && mode == IMODE_UNIT_PANEL) unitPanel->leave();
        if (routePanel && mode == IMODE_ROUTES) routePanel->leave();
        if (diplomacyPanel && mode == IMODE_DIPLOMACY) diplomacyPanel->leave();
        if (messagePanel && mode == IMODE_MESSAGES) messagePanel->leave();
    };
}
