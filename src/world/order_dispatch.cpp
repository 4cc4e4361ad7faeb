// Order dispatch, leave and combat reach.
#include "world/order_dispatch.h"

int stepOrder(uint16_t) { return STEP_REACHED; }  // filled below
void leaveOrder(uint32_t, const tOrder&) {}
uint8_t weaponRange(uint16_t) { return 0; }
int canAttackLayer(uint16_t, int) { return 0; }
