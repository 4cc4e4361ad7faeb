// The command buttons of the selection: immediate orders, order modes that
// wait for a target on the map, refusals, page changes and the calls into the
// lab, market and espionage pages. Only `interf`'s pending order leaves this
// machine, through the command layer; nothing here touches the world.
#pragma once
#include <cstdint>

#include "objects/order.h"

// What the command input reaches in the panels built beside it: the interface
// modes, the side panel, the unit panel, the lab list and the order markers.
// An empty link is a panel that is not there yet: nothing happens, and no
// order changes because of it (the waypoint route reference, which does,
// reports when empty).
struct tCommandLinks {
    int (*checkModeTabClick)() = nullptr;  // 1 when a tab switched the mode this frame
    // Per-frame work of every mode: route lines, message recipients, diplomacy list.
    void (*everyFrame)() = nullptr;
    // The panel input of mode 14, 15 or 16; for 13 the unit information refresh.
    void (*modeInput)(int32_t mode) = nullptr;
    void (*updateMarkers)() = nullptr;
    // A feedback marker of `kind` for the order (kind 0 or code 0: none).
    void (*addMarker)(const tOrder& order, int32_t kind) = nullptr;
    // A feedback marker on an object.
    void (*markObject)(uint16_t object) = nullptr;
    void (*requestSidePanel)(int32_t page) = nullptr;
    int32_t (*sidePanelPage)() = nullptr;
    int32_t (*researchPage)() = nullptr;  // the lab page the research tree remembers
    // Unit panel and advanced settings controls (28, 312..317, 342..348, 350, 407..410).
    void (*unitPanelControl)(int32_t button) = nullptr;
    void (*setExit)(int32_t x, int32_t y, uint8_t route) = nullptr;
    // Lab list scrolling (324..326), the remembered lab page (432..439) and the
    // unit-kind filter and list of pages 13 and 14 (440..490); the side panel
    // page itself is requested here.
    void (*labControl)(int32_t button, uint16_t lab) = nullptr;
    // The research in a visible row of the lab's list; -1 for none.
    int32_t (*labRowResearch)(uint16_t lab, int32_t row) = nullptr;
    uint8_t (*waypointRouteRef)() = nullptr;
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
