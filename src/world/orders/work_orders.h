// The per-step handlers of the building-work orders: build, repair, demolish,
// energy steal, gather and return, the trips to the market and to the
// recycler, and morph. Each walks its unit to an access cell of the building
// or site and answers STEP_REACHED once the unit stands there, so that the
// unit's state does the work. The handlers themselves are declared in
// order_handlers.h; this header adds the hook toward the computer player.
#pragma once
#include <cstdint>

// AI events of the building-work orders.
constexpr int32_t AIEV_BUILD_SITE_TAKEN = 5;  // a builder found its site occupied
constexpr int32_t AIEV_MORPH_SITE_TAKEN = 9;  // a unit found its morph site occupied

// Calls above the world. An empty hook does nothing: the computer player is
// not told, and nothing in the simulation depends on it.
struct tWorkOrderHooks {
    void (*aiEvent)(int32_t player, int32_t event, int32_t type, int x, int y) = nullptr;
};
extern tWorkOrderHooks workOrderHooks;
