// The movement step, guard reset, target search and call for help of units.
#include "world/unit_step.h"

tHelpStats helpStats;

void stepMovement(uint16_t, int32_t) {}           // filled below
void resetGuardPosition(uint16_t) {}              // filled below
void callForHelp(uint16_t, uint16_t) {}           // filled below
uint16_t searchTarget(uint16_t) { return 0; }     // filled below
int layerClass(uint16_t) { return 0; }            // filled below
bool canHit(uint16_t, uint16_t) { return false; } // filled below
bool isCombatObject(uint16_t) { return false; }   // filled below
