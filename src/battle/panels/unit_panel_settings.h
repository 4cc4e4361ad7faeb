// The unit panel's settings and help-key pages as the command panel and the
// side panel reach them (their links and hooks take these).
#pragma once
#include <cstdint>

// The click of button 28 (load the page from the selection), 342..348 and 350
// (the settings) or 408..410 (the help keys) on the battle's unit panel; false
// for any other button, or when no panel is there.
bool unitPanelSettingsControl(int32_t button);
// The exit point picked on the map or the minimap.
void unitPanelSetExit(int32_t x, int32_t y, uint8_t route);
// The side panel opened page 6.
void refreshUnitPanelSettingsPage();
