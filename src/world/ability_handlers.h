// The per-type ability handlers that the ability dispatch calls each turn:
// upkeep of charges and toggles, and the automatic rules. Entry points only
// for now: each does nothing (its energy, charge or toggle stays as it is).
#pragma once
#include <cstdint>

// Upkeep, per turn, when the type's research is completed.
void chargeAirstrike(uint16_t id);       // type 8
void chargeArmour(uint16_t id);          // type 6
void drainNitro(uint16_t id);            // type 2
void chargeReserve(uint16_t id);         // type 2
void drainFastRepeat(uint16_t id);       // type 4
void drainInvulnerability(uint16_t id);  // type 7
void drainStealth(uint16_t id);          // type 10
void drainNapalm(uint16_t id);           // type 5
void drainQuadDamage(uint16_t id);       // type 28
void drainDisguise(uint16_t id);         // types 26, 51
void chargeArmourFixed(uint16_t id);     // type 35
void upkeepAmplify(uint16_t id);         // type 34
void chargeMissile(uint16_t id);         // building 12
void chargeSilo(uint16_t id);            // building 36, first charge
void chargeSilo2(uint16_t id);           // building 36, second charge

// Automatic rules, per turn, for units with automatic abilities on.
void autoNitro(uint16_t id);             // type 2
void autoFastRepeat(uint16_t id);        // type 4
void autoNapalm(uint16_t id);            // type 5
void autoInvulnerability(uint16_t id);   // type 7
void autoStealth(uint16_t id);           // type 10
void autoNova(uint16_t id);              // type 27
void autoQuadDamage(uint16_t id);        // type 28
void autoTeleportHome(uint16_t id);      // type 32
void autoAmplify(uint16_t id);           // type 34

// Firing hooks: a disguised type 51 shows itself; a critter (type 50) fired.
void endDisguise(uint16_t id);
void critterFired(uint16_t id);
void dropBomb(uint16_t plane, uint16_t value);  // type 8 in its airstrike
