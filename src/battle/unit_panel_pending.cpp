// Stand-in for the panel's drawing, which its own module (unit_panel_draw.cpp)
// brings: until then the panel draws nothing. This file goes when it lands.
#include "battle/unit_panel.h"

void cUnitPanel::draw() {}
