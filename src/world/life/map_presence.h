// Moving an object between the states in which the rest of the world sees it:
// giving it to another player, taking it off the map and putting it back, and
// the explosion and debris effects of its death.
#pragma once
#include <cstdint>

// Gives the object to `newPlayer`; `techPlayer` (-1: the new owner) becomes
// the player whose research applies. Players are 0..8; anything else is
// refused. True when the owner changed.
bool changeOwner(uint16_t id, int32_t newPlayer, int32_t techPlayer = -1);

// Takes a unit off the map (boarding a transport, entering a building).
// `canReturn` allows a later putOnMap with onlyIfReturnable.
void removeFromMap(uint16_t id, bool canReturn);

// Puts an object that is off the map back at the free cell nearest to (x, y).
// False when it stays off the map: it was on the map already, it may not
// return, or no free cell was found (the carrier or bay keeps it then).
bool putOnMap(uint16_t id, int x, int y, bool onlyIfReturnable = false);

// The explosion and debris effects of a dying object; spawnDeathEffect
// (unit_behaviours.h) is the same operation.
void deathEffects(uint16_t id);

// Calls above the world. Empty hooks do nothing; neither changes a
// synchronised result.
struct tPresenceHooks {
    // A building died and its death effect `fx` was made: the screen forgets
    // the building's remembered look when the local player sees the effect.
    void (*ghostRemoveIfSeen)(uint16_t building, uint16_t fx) = nullptr;
    // Sets trigger switch `index` (a scenario's switch table).
    void (*setTriggerSwitch)(int index, int value) = nullptr;
};
extern tPresenceHooks presenceHooks;
// Trigger switches a decoration may name.
constexpr int kTriggerSwitches = 256;
