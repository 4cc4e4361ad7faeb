// Transport states: the lift cycle and the beam of the two transport families,
// emptying a transport at once, and carried units following it. The entry
// points the passes call are declared in unit_behaviours.h (loadStep,
// unloadStep, loadRbStep, unloadRbStep, ejectPassengers, moveCarried).
#pragma once
#include <cstdint>

// The lift moves 4 a step between 0 and this height.
constexpr uint8_t kLiftTop = 24;
// Carried ids in the transport record.
constexpr int kMaxPassengers = 6;

// True when the unit is on the transport's carried list.
bool isCarriedBy(uint16_t transport, uint16_t unit);
// A transport leaving the lowering half of an unload gives back the landing
// cell it reserved two rows below it.
void releaseLandingCell(uint16_t transport);
