// Following the routes players draw (checking that a route still is the one a
// unit was given, the next waypoint, queueing the rest of a route and the
// follow-up of a route order), the harass cycle, and the pickup of a dropped
// flag or a box by a transport standing next to it.
//
// The route reference byte (an order's path, a home or rally route): 255 none,
// 254 lost; otherwise bits 0..3 the route 0..11 of the owner, bits 4..6 its
// version when given, bit 7 set = walked from the last waypoint backward.
// The version has 3 bits: after 8 edits a stale reference looks current again;
// orders and saved games carry the byte, so it stays as it is.
#pragma once
#include <cstdint>

// The path byte names no route of the unit's owner as it is now (a route of
// 12..15, an empty route or another version); false for 255.
bool routeChanged(uint16_t unit, uint8_t path);
// The unit reached its current waypoint, or stands next to it while it is blocked.
bool atWaypoint(uint16_t unit);
// Per turn: a home route that changed becomes 254; a building's rally route
// that changed becomes 255 and its rally cell the exit cell.
void checkRoutes(uint16_t id);
// Queues the rest of the unit's route in front of its queue: each waypoint as
// `waypointOrder`, and in modes 1 and 2 the turnaround `turnOrder`.
void queueRouteRest(uint16_t unit, uint8_t waypointOrder, uint8_t turnOrder, int mode0, int mode1, int mode2);
// Queues what a restarted route order goes on with (the object pass calls it
// requeueCurrentOrder).
void queueRouteFollowUp(uint16_t unit);
// Sends the unit to its owner's recycler standing on its home cell or route end.
bool goHome(uint16_t unit);
// Per step in ST_HARASS_ATTACK and ST_HARASS_RETREAT.
void harassPhaseStart(uint16_t unit);
// Per turn in ST_HARASS_ATTACKING and ST_HARASS_WAIT.
void harassTurnStep(uint16_t unit);
// Per turn in ST_FLAG and ST_BOX.
void flagPickup(uint16_t flag);
void boxPickup(uint16_t box);

// Calls above the world.
struct tRouteHooks {
    // The flag of `flag`'s owner was taken by `carrier`: the message line
    // (colour of constant 256 for the local player's flag, 257 otherwise) and
    // the message history.
    void (*flagTaken)(uint16_t flag, uint16_t carrier) = nullptr;
};
extern tRouteHooks routeHooks;
