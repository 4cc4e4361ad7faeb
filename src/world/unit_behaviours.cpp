// Neutral stand-ins for the per-object behaviours that later work fills in.
#include "world/unit_behaviours.h"

void intelligenceStep(uint16_t) {}
void deadTreeLook(uint16_t) {}
void marketReceives(uint16_t) {}
