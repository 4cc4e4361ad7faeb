// Base regions: neutral until the regions land.
#include "world/base_regions.h"

void addBaseBuilding(uint16_t, int32_t, int, int, int32_t) {}
void removeBaseBuilding(int, int, int32_t) {}
