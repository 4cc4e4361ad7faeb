// The wind, fire spread and smoke drift.
#include "world/wind_fire.h"

tWind wind;

void updateWind() {}  // filled below
void spreadFire(uint16_t) {}
void driftSmoke(uint16_t) {}
