// The operations the battle interface uses on single hotspots and on the
// fixed hotspot groups of the bottom panel: hide, show, disable, the shift of
// the panel while it slides, and which hotspots the slide hides and restores.
#pragma once
#include <cstdint>

class cHotspotLib;

// Enabled, shown, normal state, redrawn.
void resetHotspot(cHotspotLib& lib, int n);
void showHotspot(cHotspotLib& lib, int n);
// Hidden (no redraw); a drag area holding the cursor clip gives it back.
void hideHotspot(cHotspotLib& lib, int n);
// Disabled and redrawn; a drag area holding the cursor clip gives it back.
void disableHotspot(cHotspotLib& lib, int n);

// Moves the panel frame (its hotspots, layout points and the game menu's
// place) and then the mode controls by dy pixels; positive moves down.
void shiftPanelHotspots(int32_t dy);
void shiftModeHotspots(int32_t dy);
// At the start of a slide: the panel's controls go out of reach.
void hidePanelHotspots();
// At the end of a slide: `which` is the button that ended it (173 the panel
// is now hidden, 174 it is back).
void restorePanelHotspots(int which);

// True while a minimap press must move the view rather than carry the
// waiting command: a building is being placed, or the command is 31 or 32.
bool minimapCommandBlocked();
