// The handlers of the plain movement orders (guard, hold, scatter, escort,
// patrol, harass, retreat, scout, the critter order); their entry points are
// declared in order_handlers.h, this header adds what they ask of others.
#pragma once
#include <cstdint>

// Services of the sector reconnaissance that the scout order asks for; the
// player table's reconnaissance installs them. Without it every sector
// scores 0, so a scout keeps its random first pick.
struct tScoutHooks {
    int32_t (*scoutScore)(uint16_t unit, int sectorX, int sectorY, int32_t player) = nullptr;
};
extern tScoutHooks scoutHooks;
