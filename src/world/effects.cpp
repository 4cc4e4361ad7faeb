// Effects after their creation: attached effects, timed effects and flight.
#include "world/effects.h"

// Defines the shared effectHooks table and the bodies behind the attached, timed and flying effect
// calls. None of these bodies reads or changes an object: the void ones return at once, and the
// others answer a constant 0, 1 or true.
tEffectHooks effectHooks;

// filled below
void removeEffect(uint16_t) {}
void attachCarried(uint16_t, uint16_t, uint16_t) {}
void followCarrier(uint16_t) {}
void dropCarriedObject(uint16_t, bool) {}
int stepCarried(uint16_t) { return 1; }
void attachDomination(uint16_t, uint16_t) {}
void followVictim(uint16_t) {}
void endDomination(uint16_t) {}
int stepDomination(uint16_t) { return 1; }
bool attachShield(uint16_t, uint16_t) { return true; }
void stepShield(uint16_t) {}
void followShielded(uint16_t) {}
void removeShield(uint16_t) {}
void shieldHit(uint16_t) {}
int stepCellWait(uint16_t) { return 1; }
int stepAttachedDamage(uint16_t) { return 1; }
void followHost(uint16_t) {}
void stepReveal(uint16_t) {}
void stepSweep(uint16_t) {}
void stepAmbient(uint16_t) {}
void initFxLine(uint16_t) {}
int lineStep(uint16_t, int) { return 0; }
int flyStep(uint16_t, int) { return 0; }
void homeOnTarget(uint16_t) {}
int steerGuided(uint16_t, int) { return 0; }
// Has no rule of its own: the answer is whatever stepAttachedDamage gives for the same effect, so
// a change there changes this too.
int effectLivesOn(uint16_t fx) { return stepAttachedDamage(fx); }
int effectTurnStep(uint16_t) { return 1; }
int effectStep(uint16_t) { return 1; }
void followStep(uint16_t) {}
