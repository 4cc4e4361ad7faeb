// The wild creatures of the map (types 50 and 51): their spawning, the
// three-state behaviour (wander, fight, flee), provocation, the idle look,
// the birth animation and the incubation chain that turns a critter into a
// unit of the incubating player. Also the approach cell of an airstrike.
#pragma once
#include <cstdint>

struct tOrder;

// Wild critters born per turn by chance inside the map's critter area.
void spawnCritter();
// Moves an airstrike's cell to the approach point two rows north of the
// target (the target object's cell when the order names one).
void airstrikeCell(tOrder& order);

// Per step in ST_CRITTER, ST_ABOMINABLE and ST_ESCAPING.
void stepCritter(uint16_t id);
// A short wander (with `wander`, while guarding) or an idle animation.
void critterIdle(uint16_t id, bool wander);
// Stores the provocation mark; a change picks a new best target.
void provokeCritter(uint16_t id, int value);
// The critter to stay near: the nearest type 51 in sight, else the nearest
// other type 50; 0 when none.
uint16_t nearestCritter(uint16_t id);
// Per turn for type 50: the provocation ends once the fight is over.
void checkProvoked(uint16_t id);
// Per turn for type 50: the countdown of an incubated critter.
void stepIncubated(uint16_t id);
// Per step in ST_ABO_BIRTH.
void stepBirth(uint16_t id);
// Per step in ST_MORPH_ABOMINABLE: the incubator's new unit replaces it.
void stepMorphAbominable(uint16_t id);

// Calls above the world: what the local player is told.
struct tCritterHooks {
    // Text `text` on the message line with the message sound.
    void (*tellLocal)(int32_t text) = nullptr;
};
extern tCritterHooks critterHooks;
