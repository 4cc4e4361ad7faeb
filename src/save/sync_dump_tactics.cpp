// The dump's tactic records of the attack module: the records the current
// strategy keeps in its two slots, by the labels of their fields.
#include <cstring>

#include "ai/ia.h"
#include "save/sync_dump_tactics.h"

namespace {

// The slots sit unaligned in the packed block: copied out before reading.
template <class T>
T tacticIn(const tIaAttackData& a, int slot) {
    // The bytes say nothing about which record they hold, so the caller must choose T to match the
    // current strategy. memcpy needs T to be trivially copyable and no larger than a slot, since
    // it reads sizeof r bytes from the slot's start.
    T r;
    std::memcpy(&r, a.tactic[slot], sizeof r);
    return r;
}

// Compared in 64 bits before narrowing: -3 gives 0, 7 stays 7 and 40 gives 32.
int clampCount(int64_t n) { return n < 0 ? 0 : n > 32 ? 32 : int(n); }

void putBasic(cSyncText& t, const tTacticBasic& b) {
    t.put("tTacticBasic\ntipo1: %d tipo2: %d xAtual: %d yAtual: %d xDest: %d yDest: %d inDest1: %d inDest2: %d "
          "freeReq: %d ratio: %d num1: %d num2: %d numTr: %d numEnemy: %d status: %d\n",
          b.tipo1, b.tipo2, b.xAtual, b.yAtual, b.xDest, b.yDest, b.inDest1, b.inDest2, b.freeReq, b.ratio, b.num1,
          b.num2, b.numTr, b.numEnemy, b.status);
    const tAttackPos& p = b.position;
    t.put("posAttack - xMin: %d yMin: %d xMax: %d yMax:%d xMed: %d yMed: %d numConstr: %d numEntryTer: %d "
          "numEntryAer: %d\n",
          p.xMin, p.yMin, p.xMax, p.yMax, p.xMed, p.yMed, p.numConstr, p.numEntryTer, p.numEntryAer);
    t.put("entryPos - x: %d y: %d tipoAer: %d tipoTer: %d\n", b.entryX, b.entryY, b.tipoAer, b.tipoTer);
    // Both counts index one list, so num1 = 3 and num2 = 2 print entries 0 to 4. The sum is
    // widened before the addition, so two large counts cannot overflow an int on their way to the
    // clamp.
    t.put("veicReq[] - ");
    // Counts from the record itself: never past the 32 entries.
    for (int i = 0; i < clampCount(int64_t(b.num1) + b.num2); ++i) t.put("%d ", b.veicReq[i]);
    t.put("\ntrReq[] - ");
    for (int i = 0; i < clampCount(b.numTr); ++i) t.put("%d ", b.trReq[i]);
    t.put("\nreconMask - coluna X linha \n");
    // The mask is one flat array of 32 runs of 32, with x choosing the run: x = 2, y = 5 reads
    // entry 69. Each text line therefore holds one x with y growing to the right.
    for (int x = 0; x < 32; ++x) {
        t.put("x=%2d ", x);
        for (int y = 0; y < 32; ++y) t.put("%3d ", b.reconMask[x * 32 + y]);
        t.put("\n");
    }
}

void putIcbm(cSyncText& t, const tTacticIcbm& m) {
    t.put("tTacticIcbm\nxTarget: %d yTarget: %d objIcbm: %d status: %d\n", m.xTarget, m.yTarget, m.objIcbm, m.status);
}

void putLock(cSyncText& t, const tTacticLock& l) { t.put("tTacticLock\nstartTime: %d status: %d\n", l.startTime, l.status); }

void putFlag(cSyncText& t, const tTacticFlag& f) {
    t.put("tTacticFlag\npl: %d xFlag: %d yFlag: %d state: %d obj: %d nReq: %d trReq: %d status: %d\n", f.pl, f.xFlag,
          f.yFlag, f.state, f.obj, f.nReq, f.trReq, f.status);
}

}  // namespace

void writeDumpAttackTactics(cSyncText& t, const tIaAttackData& a) {
    // The strategy alone decides how each slot's bytes are read, so a case must name the record
    // types in slot order. Each copy is a temporary that lives until its put call returns, long
    // enough for the reference it is passed by.
    switch (a.curStrat) {
    case ATKSTRAT_BASIC: putBasic(t, tacticIn<tTacticBasic>(a, 0)); break;
    case ATKSTRAT_MISSILE: putIcbm(t, tacticIn<tTacticIcbm>(a, 0)); break;
    case ATKSTRAT_MISSILE_BASIC:
        putIcbm(t, tacticIn<tTacticIcbm>(a, 0));
        putBasic(t, tacticIn<tTacticBasic>(a, 1));
        break;
    case ATKSTRAT_DOUBLE:
        putBasic(t, tacticIn<tTacticBasic>(a, 0));
        putBasic(t, tacticIn<tTacticBasic>(a, 1));
        break;
    case ATKSTRAT_BASIC_LOCK:
        putBasic(t, tacticIn<tTacticBasic>(a, 0));
        putLock(t, tacticIn<tTacticLock>(a, 1));
        break;
    case ATKSTRAT_FLAG: putFlag(t, tacticIn<tTacticFlag>(a, 0)); break;
    default: break;
    }
}
