// The movement grid's hooks answered by the other services of the battle
// world: research, the player table, the guard map, sight and cell searches.
// The sector survey, the orders and the weapons answer theirs where the
// application's start-up installs them.
#include "world/setup/world_services.h"

#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/movement/cell_search.h"
#include "world/movement/move_grid.h"
#include "world/player_table.h"
#include "world/sight/lista.h"

namespace {

bool researchCompleted(int research, int player) {
    return researchTree && researchTree->isCompleted(research, player) != 0;
}

int32_t researchEffect(int research) { return researchTree ? researchTree->effectValue(research) : 0; }

int totalOfType(int type, int player) {
    // Only types below the statistics' type rows are counted there.
    if (!players || type < 0 || type >= kStatTypeRows) return 0;
    return players->statistic(STAT_TOTAL, type, player);
}

int sectorThreat(int player, int sx, int sy) {
    const tPlayerState* s = players ? players->state(player) : nullptr;
    if (!s || sx < 0 || sy < 0 || sx >= kSectorsPerSide || sy >= kSectorsPerSide) return 0;
    return s->sectors[sx][sy].hostileGround;
}

// Outside a battle there is no guard map: nothing to tell.
void cellLeave(uint16_t unit, int x, int y) {
    if (lista) lista->objectLeavesCell(unit, x, y);
}
void cellEnter(uint16_t unit, int x, int y) {
    if (lista) lista->objectEntersCell(unit, x, y);
}
void cellCross(uint16_t unit, int fromX, int fromY, int toX, int toY) {
    if (lista) lista->objectCrossesCell(unit, fromX, fromY, toX, toY);
}

int sightCounts(int owner) { return lista && lista->sightCounts(owner) ? 1 : 0; }
void removeSight(int x, int y, int radius, int heading, int) {
    if (lista) lista->removeSight(x, y, radius, heading);
}
void addSight(int x, int y, int radius, int heading, int) {
    if (lista) lista->addSight(x, y, radius, heading);
}

// Danger and power radii past the largest shape take the largest one, as a
// sight source's radius does.
int discShape(int radius, const tCellOffset** cells) {
    if (!lista || radius < 0) {
        *cells = nullptr;
        return 0;
    }
    const int r = cLista::clampRadius(radius);
    *cells = lista->shape(r, kFullDisc);
    return lista->shapeCount[r][kFullDisc];
}

uint16_t searchTargetAround(uint16_t unit, int range, int minRange) {
    return lista ? lista->searchTargetAround(unit, range, minRange) : 0;
}
bool inRangeRing(uint16_t target, int x, int y, int range, int minRange) {
    return lista && lista->inRangeRing(target, x, y, range, minRange) != 0;
}

void freeGroundCell(int* x, int* y) { findFreeGroundCell(*x, *y); }

int32_t sightDisc(int32_t radius, const tCellOffset** cells) { return discShape(radius, cells); }

// Without the guard map's masks no cell is in the circle.
int inCircle(int32_t centreX, int32_t centreY, int32_t x, int32_t y, int32_t radius) {
    return lista ? lista->inCircle(centreX, centreY, x, y, radius) : 0;
}

}  // namespace

void installBattleWorldServices() {
    moveGridHooks.onCellLeave = cellLeave;
    moveGridHooks.onCellEnter = cellEnter;
    moveGridHooks.onCellCross = cellCross;
    moveGridHooks.visionShareCount = sightCounts;
    moveGridHooks.removeSight = removeSight;
    moveGridHooks.addSight = addSight;
    moveGridHooks.discShape = discShape;
    moveGridHooks.searchTargetAround = searchTargetAround;
    moveGridHooks.inRangeRing = inRangeRing;
    moveGridHooks.findFreeGroundCell = freeGroundCell;
    powerGridHooks.sightDisc = sightDisc;
    powerGridHooks.inCircle = inCircle;
    moveGridHooks.isResearchCompleted = researchCompleted;
    moveGridHooks.researchEffect = researchEffect;
    moveGridHooks.totalOfType = totalOfType;
    moveGridHooks.sectorThreat = sectorThreat;
}
