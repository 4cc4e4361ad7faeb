// Order start: the per-turn start of queued orders and the start effects per code.
#include "world/order_start.h"

void startQueuedOrders() {}  // filled below
void startOrder(uint32_t, tOrder&) {}
