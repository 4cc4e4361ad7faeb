// The fast-work debug switch, per player.
#include "world/economy/fast_work.h"

uint8_t fastWorkPlayers = 0;

bool fastWorkFor(int32_t player) { return player >= 0 && player < 8 && (fastWorkPlayers >> player & 1) != 0; }
