// The battle screen's side of the economy panel: its frame step (the click
// of this frame, the slide, the slider command into the pending system
// command) and its drawing. The panel's state lives in the economy.
#pragma once
#include <cstdint>

// Per frame from the interface frame, at timer reading `now`.
void runEconomyPanel(int32_t now);
void runEconomyPanel();
// Per frame from the panel pass.
void drawEconomyPanel();

// The panel's hooks for the economy (tEconomyPanelHooks): its rows, its
// hotspots by slide step and the places that move with it.
void markEconomyRow(int32_t row);
void showEconomyHotspots(int32_t step);
void moveEconomyPanel(int32_t dy);
