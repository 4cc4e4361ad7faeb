// The command buttons of the selection: immediate orders, order modes that
// wait for a target on the map, refusals, page changes and the calls into the
// lab, market and espionage pages. Only `interf`'s pending order leaves this
// machine, through the command layer; nothing here touches the world.
#pragma once
#include <cstdint>

#include "objects/order.h"

// What the command input reaches in the panels of the unit panel, the route
// editor, the messages and diplomacy, which live in modules above this one.
// An empty link is a panel that is not there: nothing happens, and no order
// changes because of it.
struct tCommandLinks {
    // Per-frame work of every mode: route lines, message recipients, diplomacy list.
    void (*everyFrame)() = nullptr;
    // The panel input of mode 14, 15 or 16; for 13 the unit information refresh.
    void (*modeInput)(int32_t mode) = nullptr;
    // Unit panel and advanced settings controls (28, 312..317, 342..348, 350, 407..410).
    void (*unitPanelControl)(int32_t button) = nullptr;
    void (*setExit)(int32_t x, int32_t y, uint8_t route) = nullptr;
};
extern tCommandLinks commandLinks;

// Once per frame in the unit panel mode: a completed button click, or the
// target click of a waiting order mode.
void handleCommandPanel();

// The unit type a factory button makes; 0 for any other id.
int32_t productionTypeForButton(int32_t hotspot);
// A refusal on the message line with the refusal sound, for the local
// player's object or for none (0); another player's object shows nothing.
void showCommandRefusal(int32_t text, uint16_t object);
// Living units of the player that count against the unit limit.
int32_t unitCountForLimit(int32_t player);
void playRefusalClick();
// The sound that a constant names, at the interface volume.
void playConstSound(int32_t constant);
// Marks dirty the rectangle of two packed constants (x, y) and (w, h).
void markConstRect(int32_t position, int32_t size);
// Whether the attacker's weapons reach the target's layer (4 building,
// 1 ground unit, 2 air unit), or a type's.
bool canObjectAttack(uint16_t attacker, uint16_t target);
bool canObjectAttackType(uint16_t attacker, int32_t targetType);
// 2 not explored by the local player, 1 explored but out of sight, 0 in sight.
int32_t cellSightState(int32_t x, int32_t y);

// Order modes that place a building or a mine.
bool isPlacementMode(int32_t mode);
