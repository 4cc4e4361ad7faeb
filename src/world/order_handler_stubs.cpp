// Stub bodies of the order handlers and object operations that later work fills;
// each does the neutral thing: a handler ends its order.
#include "world/order_handlers.h"

#include "world/ability_handlers.h"
#include "world/order_dispatch.h"

int buildHandler(uint16_t) { return STEP_DONE; }
int repairHandler(uint16_t) { return STEP_DONE; }
int demolishHandler(uint16_t) { return STEP_DONE; }
int morphHandler(uint16_t) { return STEP_DONE; }
int energyStealHandler(uint16_t) { return STEP_DONE; }
int gatherHandler(uint16_t) { return STEP_DONE; }
int returnHandler(uint16_t) { return STEP_DONE; }
int gotoMarketHandler(uint16_t) { return STEP_DONE; }
int gotoRecycleRepairHandler(uint16_t) { return STEP_DONE; }

void dropBomb(uint16_t, uint16_t) {}
