// Who may attack whom and who counts as friendly, from a fixed matrix over
// target classes and the stance relation of the two owners; and the damage
// levels that slow and weaken damaged objects.
//
// Every function answers for any id: an id outside the object pool may attack
// nothing, is attacked by nothing and is nobody's friend.
#pragma once
#include <cstdint>

// Target classes.
constexpr int TCLASS_HOSTILE_WILD = 0;   // provoked critter of the neutral owner
constexpr int TCLASS_UNUSED = 1;         // no object has this class
constexpr int TCLASS_TAME = 2;           // calm owned critter; every type 51
constexpr int TCLASS_HOSTILE_OWNED = 3;  // provoked critter of a player
constexpr int TCLASS_NEUTRAL = 4;        // the flag, calm wild critters, the neutral owner's objects
constexpr int TCLASS_PLAYER = 5;         // every other object of a player
constexpr int kTargetClasses = 6;

// The weapon layers that tObject::canAttackLayer is asked about. They are
// numbered apart from the cell grid's layers (LAYER_AIR 0, LAYER_GROUND 1):
// weapon 0 is the ground weapon, weapon 1 the air weapon.
constexpr int WEAPON_LAYER_GROUND = 0;
constexpr int WEAPON_LAYER_AIR = 1;

constexpr int kDamageLevels = 5;

int targetClass(uint16_t id);
// 1 when object a may attack object b.
int canAttack(uint16_t a, uint16_t b);
// 1 when an object of player p (-1 the local player) may attack b.
int canPlayerAttack(int32_t p, uint16_t b);
// 1 when b counts as friendly to a.
int isAllied(uint16_t a, uint16_t b);
// 1 when b counts as friendly to player p (-1 the local player).
int isAlliedToPlayer(int32_t p, uint16_t b);

// The matrix itself, for the tests and for callers that hold classes already.
int ruleValue(int actorClass, int otherClass);
int ruleMayAttack(int value, uint8_t relation);
int ruleAllied(int value, uint8_t relation);

// hp x 4 / maximum hit points (the hero record's when the object names one),
// 0..4; a level above 4 (hit points over the maximum) reads as 4, and so does
// an object whose maximum is 0.
int damageLevel(uint16_t id);
uint16_t scaleByDamage(uint16_t id, uint16_t value);
// A work rate in 1/256 (256 = full speed).
void clampRateByDamage(uint16_t id, int32_t& rate);
void clampPercentByDamage(uint16_t id, int32_t& percent);
