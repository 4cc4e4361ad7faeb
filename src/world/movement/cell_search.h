// Searches for a cell near a wanted one where something can be put: free air
// or ground, a drop cell under a transport, a clear patch for a placement mask,
// the cell beside a building's entrance. Each tests the wanted cell first and
// then walks square rings around it, taking the first acceptable cell. They read
// cellGrid and the objects and change only the coordinates they are given;
// every accepted cell lies inside the map.
#pragma once
#include <cstdint>

struct tOrder;

// Placement masks 0..2 (3 x 3, 5 x 5 without corners, 7 x 7 without corners),
// [x offset 0..7][y offset 0..7] over x - 4 .. x + 3, y - 4 .. y + 3.
extern const uint8_t kPlacementMasks[3][8][8];

// The walk order of ring k around (x, y): the first cell after `index` cells.
// Rings start at (x - k, y - k), go along +x, then +y, -x and -y.
void ringCell(int x, int y, int k, int index, int& outX, int& outY);

bool isFreeGroundCell(int x, int y);
// Whether a free ground cell lies beside (x, y), in one of the eight directions.
bool hasFreeGroundCellAround(int x, int y);
// A free ground cell beside (x, y) two or more cells off (offX, offY), the
// first in the fixed order of the eight directions: where a unit standing at
// (x, y) steps to make way for one shut in at (offX, offY). False, with
// (outX, outY) unchanged, when there is none.
bool findFreeGroundCellAside(int x, int y, int offX, int offY, int& outX, int& outY);
bool isAreaClear(int mask, int x, int y);

// The searches below return whether they found a cell; (x, y) is left as it
// was when none was found.
bool findFreeAirCell(int& x, int& y);
bool findFreeGroundCell(int& x, int& y);
bool findFreeGroundCellNearOpen(int& x, int& y);
void findClearCellNear(int& x, int& y);
bool findAirDropCell(uint16_t unit, int& x, int& y);
void findAirDropCellUpgraded(uint16_t unit, int& x, int& y);
void findCellWithFreeAirAbove(uint16_t unit, int& x, int& y);
int findClearArea(int mask, int& x, int& y, int rings);
int findBuildingEntranceCell(tOrder& order, uint16_t unit);
