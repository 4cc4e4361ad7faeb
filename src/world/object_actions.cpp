// The per-step pass over the battle's objects and the per-unit order step.
#include "world/object_actions.h"

tPassPhases passPhases;

tPhaseWraps advanceStepPhases(tPassPhases&) { return {}; }  // filled below
void updateObjectActions() {}                                // filled below
int stepUnitOrder(uint16_t, bool, int32_t, int32_t) { return 0; }  // filled below
bool canStrikeBack(uint16_t, uint16_t) { return false; }     // filled below
