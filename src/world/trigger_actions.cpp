// The actions of scenario triggers.
#include "world/trigger_actions.h"

#include "objects/order.h"

// An entry's position is its order index: 0 gives ORDEM_MOVE, 8 gives ORDEM_GATHER. Moving or
// inserting an entry changes the order that an existing index yields, so the sequence has to stay
// as it is.
const uint8_t TRIGGER_ORDERS[kTriggerOrderCount] = {ORDEM_MOVE,      ORDEM_ATTACK,   ORDEM_PATROL,
                                                   ORDEM_HARASS,    ORDEM_AIRSTRIKE, ORDEM_INCENDIARY,
                                                   ORDEM_SABOTAGE,  ORDEM_RADIOACTIVE_FOG, ORDEM_GATHER};
tTriggerShowHooks triggerShowHooks;

int runAction(cTriggers&, uint16_t, int32_t) { return 0; }
uint16_t createBuildingAt(int32_t, int32_t, int, int, uint8_t, uint8_t) { return 0; }
bool canPlaceFootprint(int32_t, int, int) { return false; }
void orderUnit(uint16_t, int, int, int) {}
void selectUnits(const uint16_t*, int) {}
bool boxChoiceOffered(const cTriggers&, int32_t, int) { return false; }
