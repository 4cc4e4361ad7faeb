// Weapons of armed objects: the reload delay and damage of each weapon, aiming
// a weapon's part at a target, one attack step, and firing the projectile.
#pragma once
#include <cstdint>

// Where a shot goes: filled by aimWeapon, read by fireWeapon.
struct tAim {
    uint8_t x = 0;      // target cell
    uint8_t y = 0;
    int16_t xPix = 0;   // target pixel
    int16_t yPix = 0;
};

// Reload delay of weapon w (0 or 1) in steps, at most 255 (the countdown is a byte).
int32_t weaponReload(uint16_t id, int w);
// Damage of weapon w with the owner's research; units scaled by their maintenance.
int32_t weaponDamage(uint16_t id, int w);
// The heading 0..15 (0 up, clockwise) of a shot along (dx, dy), dy already
// doubled for the half-height cells.
int aimHeading(int dx, int dy);
// Turns weapon w toward `target` (0: the aim record's cell). True when it points
// at it; the aim record gets the target cell and pixel, scatter included.
bool aimWeapon(uint16_t id, uint16_t target, int w, tAim& aim, bool keepHeading);
// The footprint cell of `building` that `id` shoots at; x, y stay as passed when
// no cell is in range.
void aimCellOnBuilding(uint16_t id, uint16_t building, uint8_t& x, uint8_t& y);
// One step of attacking `target` (aim, and fire when loaded).
void attackStep(uint16_t id, uint16_t target, bool keepHeading);
// Fires weapon w at `target` as aimed. Returns the created projectile's id (the
// first of a fan), 0 when none was created (also when the shot was a reload).
uint16_t fireWeapon(uint16_t id, uint16_t target, int w, const tAim& aim);
