// Weapons: reload and damage values, aiming, the attack step and firing.
#include "world/weapons.h"

int32_t weaponReload(uint16_t, int) { return 0; }  // filled below
int32_t weaponDamage(uint16_t, int) { return 0; }
bool aimWeapon(uint16_t, uint16_t, int, tAim&, bool) { return false; }
void aimCellOnBuilding(uint16_t, uint16_t, uint8_t&, uint8_t&) {}
void attackStep(uint16_t, uint16_t, bool) {}
uint16_t fireWeapon(uint16_t, uint16_t, int, const tAim&) { return 0; }
