// Transport orders: the meeting of a transport and its passenger, the fit
// test and the drop cell of an unload (handlers declared in order_handlers.h).
#pragma once
#include <cstdint>

// The transport's capacity with its capacity research (type 8: 32, type 32: 109).
int32_t transportCapacity(uint16_t transport);
// The weight a passenger adds to a transport's load: 3000 for a building,
// else its type's carried weight.
int32_t passengerWeight(uint16_t passenger);
// The passenger still fits: the transport's passenger limit is not reached and
// its load plus the passenger's weight stays within its capacity.
bool passengerFits(uint16_t transport, uint16_t passenger);
// The meeting cells: above the passenger (the transport hovers there) and
// below the transport (the passenger waits there), rows kept inside the map.
void cellAbove(uint16_t passenger, int& x, int& y);
void cellBelow(uint16_t transport, int& x, int& y);
