// A stand-in for the panel's per-frame refresh, which its own module
// (unit_panel_refresh.cpp) brings: until then the panel keeps what its reset
// left. This file goes when it lands (its definition replaces this one).
#include "battle/unit_panel.h"

void cUnitPanel::refresh() {}
