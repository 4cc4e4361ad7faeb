// Effects after their creation: the effect states, the effects that ride on
// another object (carried markers, domination, shields, attached damage), the
// timed effects (reveal discs, map sweeps, ambient creatures, debris) and the
// flight of projectiles along integer lines.
#pragma once
#include <cstdint>

#include "objects/object.h"

// The state byte of an effect.
enum : uint8_t {
    FXST_IMPACT = 128,
    FXST_FLIGHT = 129,
    FXST_HOMING = 130,
    FXST_SMOKE = 131,
    FXST_ANIMATION = 132,
    FXST_ATTACHED = 133,
    FXST_REVEAL = 134,
    FXST_MINE = 135,
    FXST_DOMINATION = 136,
    FXST_CLOUD = 137,
    FXST_CLOUD_END = 138,
    FXST_MISSILE_WAIT = 139,
    FXST_MOUNTED = 140,
    FXST_LAUNCH_WAIT = 141,
    FXST_FOLLOW_SOURCE = 142,
    FXST_TIMED = 143,
    FXST_SHIELD = 144,
    FXST_SHARD = 145,
    FXST_BEAM = 146,
    FXST_GUIDED = 147,
    FXST_LINE = 148,
    FXST_DELAYED_IMPACT = 149,
    FXST_CARRIED = 150,
    FXST_SWEEP = 151,
    FXST_SWEEP_HOLD = 152,
    FXST_SWEEP_CLEAR = 153,
    FXST_REVEAL_WAIT = 154,
    FXST_CELL_WAIT = 155,
    FXST_FADE = 156,
    FXST_AMBIENT = 157,
    FXST_AMBIENT_ANIM = 158,
    FXST_FREEZE_FIELD = 159,
};

// Effect fields beyond the ones object.h names (OFS_FX_*). The flight line
// walks its start point toward the end point; the area word at 107 sits in
// the middle of the line-walk bytes, so the line length moved out to 135 and
// a missile that flies and then strikes keeps its area.
enum : uint16_t {
    OFS_FX_CELL_X = 82,          // uint8: reveal, sweep and ambient cell
    OFS_FX_CELL_Y = 83,          // uint8
    OFS_FX_RADIUS = 81,          // uint8: reveal radius
    OFS_FX_TURNS = 85,           // uint16: attached damage turns left, debris turns
    OFS_FX_DAMAGE = 83,          // uint16: attached damage per turn
    OFS_FX_START_X = 90,         // int16: current point of the line walk
    OFS_FX_START_Y = 92,         // int16
    OFS_FX_END_X = 94,           // int16
    OFS_FX_END_Y = 96,           // int16
    OFS_FX_HEADING = 98,         // uint8: 16 headings (32 for guided missiles); sweep direction
    OFS_FX_DIR_DIAG = 99,        // uint8: direction of a diagonal step
    OFS_FX_DIR_STRAIGHT = 100,   // uint8: direction of a straight step
    OFS_FX_ERROR = 101,          // int16: line-walk error term
    OFS_FX_INC_DIAG = 103,       // int16: error change after a diagonal step
    OFS_FX_INC_STRAIGHT = 105,   // int16: error change after a straight step
    OFS_FX_LINE_LENGTH = 135,    // uint16: straight lines (shards, lines)
    OFS_FX_TRAVEL = 137,         // uint8: pixels walked since the last trail effect
};

// Calls into Parts built later or into layers above the world. Each neutral
// answer is named in the report of the issue that fills it.
struct tEffectHooks {
    // Give an object to a new owner (credit: player credited, or -1).
    void (*changeOwner)(uint16_t id, int32_t player, int32_t credited) = nullptr;
    // Put an object back on the map at the nearest free cell to (x, y).
    void (*putOnMap)(uint16_t id, int x, int y) = nullptr;
    void (*endDisguise)(uint16_t id) = nullptr;
    void (*leaveUnitGroups)(uint16_t id) = nullptr;
    void (*markObjectCells)(uint16_t id) = nullptr;  // the screen's dirty cells
};
extern tEffectHooks effectHooks;

// The effect ends: its screen cells are marked and its id is freed.
void removeEffect(uint16_t fx);

// Carried box and flag markers (effect types 178..186).
void attachCarried(uint16_t fx, uint16_t carrier, uint16_t carried);
void followCarrier(uint16_t fx);
void dropCarriedObject(uint16_t fx, bool putBack);
// The per-step checks of a carried marker (carrier dying, flag of a non-enemy,
// carried object dying): 0 when the marker ended.
int stepCarried(uint16_t fx);

// Domination markers (effect types 89, 90).
void attachDomination(uint16_t fx, uint16_t victim);
void followVictim(uint16_t fx);
void endDomination(uint16_t fx);
// The per-step checks of a domination marker: 0 when it ended.
int stepDomination(uint16_t fx);

// Shields (effect types 146, 147). attachShield returns false when the unit
// already had a shield and the new effect was freed.
bool attachShield(uint16_t fx, uint16_t unit);
void stepShield(uint16_t fx);
void followShielded(uint16_t fx);
// Takes the shield effect, or a unit whose shield it removes.
void removeShield(uint16_t id);
void shieldHit(uint16_t fx);

// Per-turn handlers; those returning int give 0 when the effect ended.
int stepCellWait(uint16_t fx);
int stepAttachedDamage(uint16_t fx);
void followHost(uint16_t fx);
void stepReveal(uint16_t fx);
void stepSweep(uint16_t fx);
void stepAmbient(uint16_t fx);

// Flight. flyStep and steerGuided take the speed in half-steps; they and
// lineStep return 1 on arrival.
void initFxLine(uint16_t fx);
int lineStep(uint16_t fx, int speed);
// The step of a straight line or shard at its type's speed: a type without
// one (a type file that leaves it 0) would never reach the end of its line,
// so it covers the whole line in one step.
int lineSpeed(uint16_t fx, int typeSpeed);
int flyStep(uint16_t fx, int speed);
void homeOnTarget(uint16_t fx);
int steerGuided(uint16_t fx, int speed);
// The drawn facing of a guided missile on heading 0..31.
int guidedFacing(int heading);

// The groups the object passes call (one routine per state group):
// effectLivesOn is stepAttachedDamage; effectTurnStep runs the per-turn
// states 134, 151..153, 155, 157; effectStep the per-step states 130, 135,
// 136, 144, 150, 159; followStep the ride of states 133, 136, 144, 150 after
// the unit pass. Each returns 0 when the effect ended and was removed.
int effectLivesOn(uint16_t fx);
int effectTurnStep(uint16_t fx);
int effectStep(uint16_t fx);
void followStep(uint16_t fx);
// The three kinds of flight by state: the line walk (129, 130), straight
// lines (145, 148) and the guided missile (147); 1 on arrival.
int flightStep(uint16_t fx, int speed);
// The first row or column of a map sweep in direction 0..3.
int sweepStartLine(int dir);
