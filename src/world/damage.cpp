// Damage, kills and the ends of objects.
#include "world/damage.h"

tDamageHooks damageHooks;
bool debugInvulnerable[kDamageDebugPlayers] = {};

void resetAttackMessages() {}  // filled below
void damageObject(uint16_t, int, uint16_t) {}
void killObject(uint16_t) {}
void destroyObject(uint16_t, int32_t, int32_t) {}
