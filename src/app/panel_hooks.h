// The hooks through which the market and espionage pages reach the screen:
// offer texts onto their buttons, the cursor tooltips, the steal list's
// redraw, and what the local view remembers or reveals.
#pragma once

// Installs marketHooks.{offerTextChanged, tooltipHidden},
// intelligenceHooks.{stealListChanged, rememberedAt, revealAll} and the
// panels' tooltips in screenInterfaceHooks.drawMoreTooltips.
void installPanelHooks();
