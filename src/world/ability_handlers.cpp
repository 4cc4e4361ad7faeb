// Per-type ability handlers: entry points that do nothing yet.
#include "world/ability_handlers.h"

// The id stays unnamed because no body reads it, which keeps unused-parameter warnings away; a
// handler that starts to use it must name it here. The parameter type must stay as the header
// declares it, or this would define a separate overload.
void chargeAirstrike(uint16_t) {}
void chargeArmour(uint16_t) {}
void drainNitro(uint16_t) {}
void chargeReserve(uint16_t) {}
void drainFastRepeat(uint16_t) {}
void drainInvulnerability(uint16_t) {}
void drainStealth(uint16_t) {}
void drainNapalm(uint16_t) {}
void drainQuadDamage(uint16_t) {}
void drainDisguise(uint16_t) {}
void chargeArmourFixed(uint16_t) {}
void upkeepAmplify(uint16_t) {}
void chargeMissile(uint16_t) {}
void chargeSilo(uint16_t) {}
void chargeSilo2(uint16_t) {}
void autoNitro(uint16_t) {}
void autoFastRepeat(uint16_t) {}
void autoNapalm(uint16_t) {}
void autoInvulnerability(uint16_t) {}
void autoStealth(uint16_t) {}
void autoNova(uint16_t) {}
void autoQuadDamage(uint16_t) {}
void autoTeleportHome(uint16_t) {}
void autoAmplify(uint16_t) {}
void endDisguise(uint16_t) {}
void critterFired(uint16_t) {}
