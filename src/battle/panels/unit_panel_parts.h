// Pieces of the unit panel that its refresh and its line catalogue share.
// Local view only, like the panel.
#pragma once
#include <cstdint>

class cUnitPanel;

// The freeze line of a frozen object; true when it was shown.
bool addFreezeLine(cUnitPanel& panel, uint16_t id);
// The site percent line of a resource building or site.
void addSitePercentLine(cUnitPanel& panel, uint16_t id);
// Seconds left of an intelligence centre's operation, -1 when no time can be
// given (no operation, or a work rate too low for the formula's divisor).
int32_t operationSecondsLeft(uint16_t centre);
// The armour the panel shows (combat's figure; type 50's for a foreign 51).
int32_t panelArmourValue(uint16_t id);
