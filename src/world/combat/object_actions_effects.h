// The per-turn and per-step actions of an effect by its state, which the
// object passes call through their services.
#pragma once
#include <cstdint>

void effectTurnAction(uint16_t fx);
void effectStepAction(uint16_t fx);
