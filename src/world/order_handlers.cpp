// The routines the order handlers share and the object operations that the
// order start calls; the operations whose subsystem is not built yet do the
// neutral thing and are listed as such.
#include "world/order_handlers.h"

int isInvalidTarget(uint16_t, int32_t) { return 0; }  // filled below
int32_t abilityCost(uint16_t) { return 65535; }
void goToward(uint16_t, int, int) {}

void requeueCurrentOrder(uint16_t) {}
bool startRoute(uint16_t, tOrder&) { return false; }
bool routeExists(int32_t, int) { return false; }
void queueRepairRetreat(uint16_t) {}
void releaseHeldUnit(uint16_t, int) {}
void cloneUnit(uint16_t, uint16_t) {}
void makeHologram(uint16_t, uint16_t) {}
void teleportTo(uint16_t, int, int) {}
void novaBlast(uint16_t) {}
void raiseShield(uint16_t) {}
void setCamouflage(uint16_t, bool) {}
void releaseCarriedFlag(uint16_t) {}
uint16_t launchIcbm(uint16_t, int, int, int32_t) { return 0; }
void marketSellOffer(uint16_t, int, int, uint16_t) {}
void marketCountSale(uint16_t, int, int) {}
bool repriceMarketOrder(uint16_t, tOrder&) { return true; }
void startSpyOperation(uint16_t, int, int32_t, int, int) {}
void stealSpyResearch(uint16_t, int) {}
void cancelSpyOperation(uint16_t) {}
void queueVirus(uint16_t) {}
void cancelVirus(uint16_t, int) {}
int hasUnmarkedHostileMissile(int32_t) { return 0; }
void dropFromLocalSelection(uint16_t) {}
void withdrawLabMessages(uint16_t) {}
void showOrderMessage(uint16_t, int) {}
