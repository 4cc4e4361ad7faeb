// Stub bodies of the order handlers and object operations that later work fills;
// each does the neutral thing: a handler ends its order.
#include "world/order_handlers.h"

#include "world/order_dispatch.h"

int airstrikeHandler(uint16_t) { return STEP_DONE; }
int sabotageHandler(uint16_t) { return STEP_DONE; }
int kamikazeHandler(uint16_t) { return STEP_DONE; }
int installMineHandler(uint16_t) { return STEP_DONE; }
int installFreezeHandler(uint16_t) { return STEP_DONE; }
int morphVampireHandler(uint16_t) { return STEP_DONE; }
int dominationHandler(uint16_t) { return STEP_DONE; }
int incubationHandler(uint16_t) { return STEP_DONE; }
int incendiaryHandler(uint16_t) { return STEP_DONE; }
int radioactiveFogHandler(uint16_t) { return STEP_DONE; }
int incinerateHandler(uint16_t) { return STEP_DONE; }

