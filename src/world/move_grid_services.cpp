// The movement grid's hooks answered by the research tree and the player table.
#include "world/move_grid_services.h"

#include "world/move_grid.h"
#include "world/player_table.h"
#include "world/research_tree.h"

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

}  // namespace

void installMoveGridWorldServices() {
    moveGridHooks.isResearchCompleted = researchCompleted;
    moveGridHooks.researchEffect = researchEffect;
    moveGridHooks.totalOfType = totalOfType;
    moveGridHooks.sectorThreat = sectorThreat;
}
