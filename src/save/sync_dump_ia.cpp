// The dump's module sections of a computer player's block: each module's own
// working data, by the labels of its fields.
#include <cstddef>
#include <cstring>

#include "ai/ia.h"
#include "save/sync_dump.h"
#include "save/sync_dump_tactics.h"

namespace {

// The tables sit unaligned in the packed block: read as bytes.
void putIntList(cSyncText& t, const char* label, const void* values, int count) {
    // Prints the label, then `count` 32-bit values with a space before each, and ends the line.
    // The memcpy into `v` is what allows `values` to have any alignment; reading through an
    // int32_t pointer would need an aligned address. The stride is fixed at 4 bytes, so the table
    // must hold 32-bit integers.
    t.put("%s", label);
    const auto* bytes = static_cast<const uint8_t*>(values);
    for (int i = 0; i < count; ++i) {
        int32_t v;
        std::memcpy(&v, bytes + 4 * size_t(i), sizeof v);
        t.put(" %d", v);
    }
    t.put("\n");
}

// Takes the whole block because it prints two modules, `res` and `intel`, under one call. The
// first text leaves the line open after "plFreeze: ", and putIntList adds the eight values and the
// line end.
void putResearchAndIntel(cSyncText& t, const tDataIA& d) {
    t.put("Modulo de Pesquisa\ntickSteal: %d priorSteal: %d plFreeze: ", d.res.tickSteal, d.res.priorSteal);
    putIntList(t, "", d.res.plFreeze, 8);
    const tIaIntelData& i = d.intel;
    t.put("Modulo de Inteligencia\nregMod: %d prior: %d st: %d: tipo: %d x: %d y: %d plAlvo: %d\n", i.regMod,
          i.wish.prior, i.wish.st, i.wish.tipo, i.wish.x, i.wish.y, i.wish.plAlvo);
}

// One line of single values, then a table with one row for each of the eight player places,
// whatever the number of players in the battle. The widths in the row format follow the heading's
// words, so a change to one needs the same change to the other.
void putRecon(cSyncText& t, const tIaReconData& r) {
    t.put("Modulo de Reconhecimento\nfreezeScout: %d freezeQuad: %d objScout: %d stScout: %d\n", r.freezeScout,
          r.freezeQuad, r.objScout, r.stScout);
    t.put("pl damTer  damAer  hpTer  hpAer  damTerTer damTerAer damAerTer damAerAer hpTerTer hpTerAer hpAerTer "
          "hpAerAer plUpdate\n");
    for (int p = 0; p < 8; ++p)
        t.put("%2d %7d %7d %6d %6d %9d %9d %9d %9d %8d %8d %8d %8d %8d\n", p, r.damTer[p], r.damAer[p], r.hpTer[p],
              r.hpAer[p], r.damTerTer[p], r.damTerAer[p], r.damAerTer[p], r.damAerAer[p], r.hpTerTer[p],
              r.hpTerAer[p], r.hpAerTer[p], r.hpAerAer[p], r.plUpdate[p]);
}

// The counts are printed as stored, while the row loops also stop at the size of their tables. A
// numWork of 50 therefore shows as 50 but gives 48 gather rows, and a negative count gives none.
void putGatherAndEnergy(cSyncText& t, const tDataIA& d) {
    const tIaGatherData& g = d.gather;
    t.put("Modulo de Coleta\nwreckFreeze: %d wreckReq: %d wreckTransp: %d wreckState: %d wreckX: %d wreckY: %d "
          "numWork: %d\nworkList tipoConstr x   y   nReq[]\n",
          g.wreckFreeze, g.wreckReq, g.wreckTransp, g.wreckState, g.wreckX, g.wreckY, g.numWork);
    for (int w = 0; w < g.numWork && w < 48; ++w) {
        const tIaGatherWork& k = g.workList[w];
        // This leaves the line open: the nReq values follow one by one, as many as the record's
        // array holds, and the line end comes after them.
        t.put("%8d %10d %3d %3d", w, k.tipoConstr, k.x, k.y);
        // Indexed: the record is packed, so a reference to the whole array
        // would be misaligned.
        for (size_t r = 0; r < sizeof k.nReq / sizeof k.nReq[0]; ++r) t.put(" %4d", int(k.nReq[r]));
        t.put("\n");
    }
    const tIaEnergyData& e = d.energy;
    t.put("Modulo de Energia\nobjDemolish: %d demolishReq: %d demolishState: %d freezeDemolish: %d numWork %d\n",
          e.objDemolish, e.demolishReq, e.demolishState, e.freezeDemolish, e.numWork);
    putIntList(t, "baseFree[]: ", e.baseFree, 100);
    t.put("work[] nReq state base\n");
    // Same double limit as for the gather list: the stored count decides, but no more than the
    // three records of `work` are read.
    for (int w = 0; w < e.numWork && w < 3; ++w)
        t.put("%6d %4d %5d %4d\n", w, e.work[w].nReq, e.work[w].state, e.work[w].base);
}

// Covers two modules, `def` and `defAux`. The counts stand in the first line, ahead of the
// records, so a reader can tell an empty list from one that was cut at its table size.
void putDefence(cSyncText& t, const tDataIA& d) {
    const tIaDefData& f = d.def;
    t.put("Modulo de Defesa\nsumEnemyHpTer: %d sumEnemyHpAer: %d sumEnemyDamTer: %d sumEnemyDamAer: %d "
          "sumEnemyTurret: %d aboClean: %d numTurretWork: %d numMineWork: %d underAttack: %d xAttack: %d yAttack: %d\n",
          f.sumEnemyHpTer, f.sumEnemyHpAer, f.sumEnemyDamTer, f.sumEnemyDamAer, f.sumEnemyTurret, f.aboClean,
          f.numTurretWork, f.numMineWork, f.underAttack, f.xAttack, f.yAttack);
    // Both troop records are printed without a count to limit them; the turret and mine records
    // below depend on theirs.
    for (int w = 0; w < 2; ++w)
        t.put("troopWork[%d] state: %2d xTarget: %3d yTarget: %3d freeze: %d\n", w, f.troopWork[w].state,
              f.troopWork[w].xTarget, f.troopWork[w].yTarget, f.troopWork[w].freeze);
    for (int w = 0; w < f.numTurretWork && w < 3; ++w)
        t.put("turretWork[%d] nReq: %4d state: %2d freeze: %d\n", w, f.turretWork[w].nReq, f.turretWork[w].state,
              f.turretWork[w].freeze);
    for (int w = 0; w < f.numMineWork && w < 2; ++w)
        t.put("mineWork[%d] nReq: %4d nReqCred: %6d state: %2d freeze: %d\n", w, f.mineWork[w].nReq,
              f.mineWork[w].nReqCred, f.mineWork[w].state, f.mineWork[w].freeze);
    const tIaDefAuxData& a = d.defAux;
    t.put("Modulo de Defesa Auxiliar\nnumQueueUnit: %d queueUnit[]: ", a.numQueueUnit);
    for (int i = 0; i < a.numQueueUnit && i < 32; ++i) t.put("%d ", a.queueUnit[i]);
    t.put("\nquadTimeOut - coluna X linha (ter-aer)\n");
    // One line for each x, with 32 pairs along y; the two numbers of a pair are the last index 0
    // and 1, ground before air as the heading says. That makes 1024 pairs for a computer player, a
    // large share of the text buffer.
    for (int x = 0; x < 32; ++x) {
        t.put("x=%2d ", x);
        for (int y = 0; y < 32; ++y) t.put("%3d-%3d ", a.quadTimeOut[x][y][0], a.quadTimeOut[x][y][1]);
        t.put("\n");
    }
}

// Copies each packed record into a local one before reading it, for the same alignment reason as
// putIntList. `count` must already be limited to the table, since the function cannot know its
// size; zero or less prints the label and an empty line end.
void putStateReqs(cSyncText& t, const char* label, const void* works, int count) {
    t.put("%s", label);
    const auto* bytes = static_cast<const uint8_t*>(works);
    for (int i = 0; i < count; ++i) {
        tIaStateReq w;
        std::memcpy(&w, bytes + sizeof w * size_t(i), sizeof w);
        t.put("(%d-%d) ", w.state, w.nReq);
    }
    t.put("\n");
}

void putUpkeep(cSyncText& t, const tDataIA& d) {
    const tIaGarbageData& g = d.garbage;
    t.put("Modulo de Coleta de Lixo\ntickRes: %d reqConstr: %d numWorkConstr: %d numWorkVeic: %d\n", g.tickRes,
          g.reqConstr, g.numWorkConstr, g.numWorkVeic);
    // The limit is applied here, on behalf of putStateReqs: with numWorkConstr 5 the line above
    // shows 5, but three records are passed on. The limits 3 and 6 belong to this module;
    // maintenance below uses 4 and 6.
    putStateReqs(t, "workConstr[] (state-nReq): ", g.workConstr, g.numWorkConstr < 3 ? g.numWorkConstr : 3);
    putStateReqs(t, "workVeic[] (state-nReq): ", g.workVeic, g.numWorkVeic < 6 ? g.numWorkVeic : 6);
    const tIaMaintData& m = d.maint;
    t.put("Modulo de Manutencao\nstSlider: %d numWorkConstr: %d numWorkVeic: %d\n", m.stSlider, m.numWorkConstr,
          m.numWorkVeic);
    putStateReqs(t, "workConstr[] (state-nReq): ", m.workConstr, m.numWorkConstr < 4 ? m.numWorkConstr : 4);
    putStateReqs(t, "workVeic[] (state-nReq): ", m.workVeic, m.numWorkVeic < 6 ? m.numWorkVeic : 6);
    t.put("Modulo de Diplomacia\ncredFreeze: %d credReq: %d credSt: %d credPl: ", d.diplo.credFreeze, d.diplo.credReq,
          d.diplo.credSt);
    // Finishes the line that the diplomacy text left open after "credPl: ".
    putIntList(t, "", d.diplo.credPl, 8);
}

// Prints the module's single values, the factors, the attack positions and last the tactics. The
// whole record goes on to writeDumpAttackTactics, so the number of the current strategy stands
// right before the tactics' own data.
void putAttack(cSyncText& t, const tIaAttackData& a) {
    t.put("Modulo de Ataque\nstate: %d freeze: %d numPos: %d curPos: %d curStrat: %d bestStrat: %d bestNota: %d "
          "mineState: %d mineFreeze: %d mineReq: %d mineReqTr: %d mineX: %d mineY: %d\nplFactor: ",
          a.state, a.freeze, a.numPos, a.curPos, a.curStrat, a.bestStrat, a.bestNota, a.mineState, a.mineFreeze,
          a.mineReq, a.mineReqTr, a.mineX, a.mineY);
    // The address is built from the record's start and the field's offset, so no float pointer or
    // reference to a possibly misaligned array is formed. The bytes are then copied out one float
    // at a time.
    const auto* factors = reinterpret_cast<const uint8_t*>(&a) + offsetof(tIaAttackData, plFactor);
    for (size_t p = 0; p < sizeof a.plFactor / sizeof(float); ++p) {
        float f;
        std::memcpy(&f, factors + sizeof f * p, sizeof f);
        // Two decimals are printed, so 1.254 reads as 1.25. The decimal point depends on the C
        // locale that writeSyncDumpText sets before the dump begins.
        t.put("%.2f ", double(f));
    }
    t.put("\nposAttack xMin yMin xMax yMax xMed yMed numConstr numEntryTer numEntryAer\n");
    // Bounded by the 32 positions of the table as well as by numPos, which the module's first line
    // has already shown unbounded.
    for (int i = 0; i < a.numPos && i < 32; ++i) {
        const tAttackPos& p = a.posAttack[i];
        t.put("%9d %4d %4d %4d %4d %4d %4d %9d %11d %11d\n", i, p.xMin, p.yMin, p.xMax, p.yMax, p.xMed, p.yMed,
              p.numConstr, p.numEntryTer, p.numEntryAer);
    }
    t.put("Tatica de Ataque: %d\n", a.curStrat);
    writeDumpAttackTactics(t, a);
}

}  // namespace

// Called by putPlayerBlock once for each computer player it dumps. The order of the calls is part
// of the text: two machines must print the modules alike for their dumps to compare. Once the
// buffer is full, `t` ignores further text, so the later modules are the first to be lost.
void writeDumpIaModules(cSyncText& t, const tDataIA& d) {
    putResearchAndIntel(t, d);
    putRecon(t, d.recon);
    putGatherAndEnergy(t, d);
    putDefence(t, d);
    putUpkeep(t, d);
    putAttack(t, d.attack);
}
