// Ability energy: refill, upkeep, automatic shield, self-repair and dispatch.
#include "world/ability_energy.h"

uint8_t fastWorkPlayers = 0;
bool fastWorkFor(int32_t player) { return player >= 0 && player < 8 && (fastWorkPlayers >> player & 1) != 0; }

void abilityTurn(uint16_t) {}  // filled below
void autoAbilities(uint16_t) {}
void autoShield(uint16_t) {}
uint16_t abilityCapacity(const tObject&) { return 0xFFFF; }
void selfRepair(uint16_t) {}
void holdUpkeep(uint16_t) {}
