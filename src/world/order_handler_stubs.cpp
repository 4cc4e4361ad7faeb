// Stub bodies of the order handlers and object operations that later work fills;
// each does the neutral thing: a handler ends its order.
#include "world/order_handlers.h"

#include "world/ability_handlers.h"
#include "world/order_dispatch.h"

int guardHandler(uint16_t) { return STEP_DONE; }
int escortHandler(uint16_t) { return STEP_DONE; }
int patrolHandler(uint16_t) { return STEP_DONE; }
int harassHandler(uint16_t) { return STEP_DONE; }
int retreatHandler(uint16_t) { return STEP_DONE; }
int scoutHandler(uint16_t) { return STEP_DONE; }
int critterHandler(uint16_t) { return STEP_DONE; }
int buildHandler(uint16_t) { return STEP_DONE; }
int repairHandler(uint16_t) { return STEP_DONE; }
int demolishHandler(uint16_t) { return STEP_DONE; }
int morphHandler(uint16_t) { return STEP_DONE; }
int energyStealHandler(uint16_t) { return STEP_DONE; }
int gatherHandler(uint16_t) { return STEP_DONE; }
int returnHandler(uint16_t) { return STEP_DONE; }
int gotoMarketHandler(uint16_t) { return STEP_DONE; }
int gotoRecycleRepairHandler(uint16_t) { return STEP_DONE; }
int loadHandler(uint16_t) { return STEP_DONE; }
int transportHandler(uint16_t) { return STEP_DONE; }
int unloadHandler(uint16_t) { return STEP_DONE; }
int loadRbHandler(uint16_t) { return STEP_DONE; }
int transportRbHandler(uint16_t) { return STEP_DONE; }
int unloadRbHandler(uint16_t) { return STEP_DONE; }

void dropBomb(uint16_t, uint16_t) {}
