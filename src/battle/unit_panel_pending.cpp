// Stand-ins for the panel's per-frame refresh and its drawing, which their
// own modules (unit_panel_refresh.cpp, unit_panel_draw.cpp) bring: until
// then the panel keeps what its reset left and draws nothing. This file goes
// when they land (their definitions replace these).
#include "battle/unit_panel.h"

void cUnitPanel::refresh() {}
void cUnitPanel::draw() {}
