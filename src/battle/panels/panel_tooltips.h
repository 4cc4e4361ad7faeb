// The cursor tooltips of two side-panel pages, drawn after the help
// tooltips: the sale price of the unit under the cursor while the market's
// sell mode waits for a unit, and the odds of an espionage operation over the
// hovered target while it waits for its target. Each stays inside its
// panel's tooltip clip; where a box was drawn last frame and is not now, the
// view under it is composed again.
#pragma once
#include <cstdint>

#include "engine/surface.h"

// The order modes that show them: the market's sell mode, and the espionage
// operations 140..151.
constexpr int32_t kSellOrderMode = 128;
constexpr int32_t kFirstSpyOrderMode = 140, kLastSpyOrderMode = 151;

// One frame's tooltips, with the running program's libraries and state:
// the help box first and the repair or recycle tag last.
void drawPanelTooltips();
// The market's tooltip was hidden: the view under its last box is composed again.
void forgetMarketTooltip();
// Where each box stands now (empty when none is shown).
const tRect& shownMarketTooltip();
const tRect& shownSpyTooltip();
