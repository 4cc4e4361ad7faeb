// Owner change, leaving and entering the map, and death effects.
#include "world/map_presence.h"

#include "world/unit_behaviours.h"

bool changeOwner(uint16_t, int32_t, int32_t) { return false; }
void removeFromMap(uint16_t, bool) {}
bool putOnMap(uint16_t, int, int, bool) { return false; }
void deathEffects(uint16_t id) { spawnDeathEffect(id); }
