// A player's base regions: his buildings grouped by connected sectors (eight
// neighbours), each region with its building list in the player table's node
// pool, the sums and means of its cells.
#pragma once
#include <cstdint>

constexpr uint8_t REGION_NONE = 255;
constexpr uint8_t REGION_MARK = 254;

// A building (or site, or decoration) of the player is placed at (x, y).
// Refused (logged once) when a 101st region is needed or the node pool is empty.
void addBaseBuilding(uint16_t id, int32_t type, int x, int y, int32_t player);
// The building at (x, y) is gone; nothing changes when the cell has no region
// or the region holds no node at that cell.
void removeBaseBuilding(int x, int y, int32_t player);
// A refused building is logged once per battle; a new battle logs again.
void resetBaseRegionLogs();
