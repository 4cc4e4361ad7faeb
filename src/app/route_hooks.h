// The hooks through which the route table, the command layer, the interface
// modes, the order markers and the screen reach the route editor.
#pragma once

// Installs routeTableHooks.{panelChanged, ownCommandLanded},
// multiHooks.{predictCommand, commandDiscarded} for route commands,
// screenInterfaceHooks.{drawRoutesOnMap, editedRoute} (the screen hooks'
// drawModePanel draws mode 14),
// orderEffectsHooks.{refreshRouteLines, drawWaypointMarker}, the command
// input's links for the route mode and the message page, and the mode
// changes into and out of them.
void installRouteHooks();
