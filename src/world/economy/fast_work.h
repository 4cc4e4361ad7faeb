// The fast-work debug switch, per player: bit p set while player p has it on.
// It speeds up only the objects of the player who set it, so every machine
// computes the same. Every timed step reads this one switch: building,
// production, self-construction, research, espionage and ability refills.
#pragma once
#include <cstdint>

extern uint8_t fastWorkPlayers;
bool fastWorkFor(int32_t player);
