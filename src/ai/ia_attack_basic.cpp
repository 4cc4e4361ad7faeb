// Attack scoring and the basic attack tactic. Until they are in, no position
// scores and a basic attack fails at once, so the attack cycle only waits.
#include "ai/ia.h"

int32_t cIA::findEntryBlocks(tAttackPos& pos, tIaEntry*) {
    pos.numEntryTer = 0;
    pos.numEntryAer = 0;
    return 0;
}

void cIA::computePlayerFactors() {}

uint8_t cIA::unitRange(int32_t, int32_t) { return 0; }

int32_t cIA::scoreBasicAttack(const tAttackPos&, tTacticBasic&, int32_t*, int32_t) { return 0; }

int32_t cIA::runBasicAttack(tTacticBasic& t, int32_t) {
    t.status = TACTIC_FAILED;
    return t.status;
}

int32_t cIA::nextWaypoint(tTacticBasic&, int32_t, int32_t, int32_t) { return 0; }
