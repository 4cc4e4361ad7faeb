// Neutral stand-ins for the per-object behaviours that later work fills in.
#include "world/unit_behaviours.h"

void deadTreeLook(uint16_t) {}
