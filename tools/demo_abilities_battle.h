// The abilities demo: a scenario map where every unit ability of the demo
// shows itself, and its order stream for veskarn-sim.
#pragma once
#include "map_writer.h"

// "Abilities.MAP" and its order stream (Maps/Abilities.orders).
MapFileParts abilitiesMap();
const char* abilitiesOrders();

// Ids of the map's objects, in the order the map places them.
enum : uint16_t {
    ABIL_MINE_LAYER = 1, ABIL_FREEZE_INSTALLER, ABIL_MINE_VICTIM, ABIL_FREEZE_VICTIM, ABIL_TELEPORTER,
    ABIL_PULSAR, ABIL_VOLLEY_GUN, ABIL_TARGET_A, ABIL_TARGET_B, ABIL_TARGET_C, ABIL_DOMINATOR, ABIL_INCUBATOR,
    ABIL_CRITTER, ABIL_BARRIER, ABIL_BARRIER_VICTIM,
};
// The barrier's cell, the trigger switch that opens it, and the turns at
// which the map's triggers open and close it again.
constexpr int kAbilBarrierX = 14, kAbilBarrierY = 20, kAbilSwitch = 5;
constexpr int kAbilOpenTurn = 50, kAbilCloseTurn = 200;
