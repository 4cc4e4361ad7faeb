// The local player's own unit orders before their turn runs. The moment an
// order leaves, the panels' copies on the object (the shown production list,
// research, mission, ability toggle) take it, and a counter of this
// machine's orders still in flight holds those copies back from the real
// state until the order runs here or the send road drops it. Only display
// fields change: the world checksum leaves every one of them out.
#pragma once
#include <cstdint>

#include "objects/order.h"

// Raises the counters and sets the shown fields for an order of `player`
// to the units `ids` (n of them), as the send road passes it on. Objects of
// other players are left alone.
void predictUnitOrder(const tOrder& order, const uint16_t* ids, int32_t n, int32_t player);
// Lowers what predictUnitOrder raised for the same message: when this
// machine runs its own message, or when the protocol did not take it. A
// counter already at 0 stays there.
void takeBackUnitOrder(const tOrder& order, const uint16_t* ids, int32_t n);
