// Where scripted buildings go: the footprint test and the ring walk of
// createBuildingAt.
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/rules/trigger_actions.h"

namespace {

constexpr int kMaxRing = 254;

// Sites that keep their two kind bytes, and the one that has none.
bool isKindSite(int32_t type) { return type == 16 || type == 17 || type == 40 || type == 41; }
constexpr int32_t kPlainSite = 45;

uint16_t createPlaced(int32_t type, int32_t player, int x, int y, uint8_t kind1, uint8_t kind2) {
    if (isKindSite(type)) return createSite(type, player, x, y, 0, kind1, kind2, true);
    if (type == kPlainSite) return createSite(type, player, x, y, 0, 0, 0, true);
    return createBuilding(type, player, x, y, true);
}

// Ring r around (x, y): from (x - r, y - r) clockwise, +x, +y, -x, -y, 8r cells.
bool findInRing(int32_t type, int x, int y, int r, int& outX, int& outY) {
    static constexpr int kStep[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    int cx = x - r, cy = y - r;
    for (const auto& step : kStep)
        for (int k = 0; k < 2 * r; ++k) {
            if (canPlaceFootprint(type, cx, cy)) {
                outX = cx;
                outY = cy;
                return true;
            }
            cx += step[0];
            cy += step[1];
        }
    return false;
}

}  // namespace

bool canPlaceFootprint(int32_t type, int x, int y) {
    if (!typeInfoTable || !cellGrid || !isTypeId(type)) return false;
    const tTypeInfo& t = typeInfoTable[type];
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i) {
            if (t.footprint[k][i] != 1) continue;
            const int cx = x - 3 + k, cy = y - 4 + i;
            if (!battleMapSize.onMap(cx, cy) || !cellGrid->freeForPlacement(cx, cy)) return false;
        }
    return true;
}

uint16_t createBuildingAt(int32_t type, int32_t player, int x, int y, uint8_t kind1, uint8_t kind2) {
    if (!typeInfoTable || !isTypeId(type)) return 0;
    int cx = x, cy = y;
    bool found = canPlaceFootprint(type, x, y);
    for (int r = 1; !found && r <= kMaxRing; ++r) found = findInRing(type, x, y, r, cx, cy);
    if (!found) return 0;
    const uint16_t id = createPlaced(type, player, cx, cy, kind1, kind2);
    if (id == 0 || !players) return id;
    // Given by the script: it stands, but was neither built nor paid for.
    players->countEvent(STATEV_GIVEN, id, player);
    return id;
}
