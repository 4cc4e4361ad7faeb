// The work of buildings beyond production: the cloning building's copies and
// holograms of a unit next to it, and a research lab's turn.
#pragma once
#include <cstdint>

// One copy costs this much of the building's 16.16 charge.
constexpr int32_t kCopyCharge = 100 << 16;

// The cloning building next to `unit` makes a copy of it, or a hologram;
// both return the new unit or 0. Starting an order calls them.
uint16_t cloneUnit(uint16_t building, uint16_t unit);
uint16_t makeHologram(uint16_t building, uint16_t unit);

// One turn of a lab in ST_RESEARCH (the object pass calls it researchStep).
void researchTurn(uint16_t lab);

// Calls above the world: what the local player is told about its labs.
struct tBuildingWorkHooks {
    // The lab stopped: the interface sound of constant 239, a message box of
    // kind 1 about the lab and the research, "%s: %s" (string 299 and the
    // research's name) in the message history.
    void (*labStopped)(uint16_t lab, int32_t research) = nullptr;
    // The lab completed `research` and goes on: "%s: %s" with string 299 and
    // the research's name on the message line (colour of constant 239) and in
    // the history; the last-event cell at the lab.
    void (*researchCompleted)(uint16_t lab, int32_t research, bool goesOn) = nullptr;
};
extern tBuildingWorkHooks buildingWorkHooks;
