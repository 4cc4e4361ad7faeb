// The computer player's saved block: the tail, the active player blocks, the
// unit table and the requests of the active players' lists. A block from a
// file is outside input: it is checked whole before any of it is used.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "base/byte_codec.h"
#include "base/log_file.h"

namespace {

// What a saved block fills; copied into the object only once it passed.
struct tLoadedIa {
    tDataIA dataIA[IA_PLAYERS];
    tIaStep reqList[IA_REQUESTS];
    tIaObjEntry objList[IA_OBJECTS];
    int32_t totalReq;
    uint16_t curReq;
    int32_t curIa;
    int32_t numIa;
    int32_t difficulty;
    uint8_t dangerRefusals[IA_PLAYERS];
    uint8_t dangerPlace[IA_PLAYERS][2];
    tIaClaimWait claimWait[IA_PLAYERS];
    // Which records the lists hold; the free records in their chain's order
    // (none saved: in index order).
    bool used[IA_REQUESTS];
    uint16_t freeChain[IA_REQUESTS];
    int32_t freeCount;
};

// Why the last parse on this thread refused its block, and the record it was
// reading then ("player 2's block", "request 17"): the save's error names both.
struct tRefusal {
    std::string record;
    std::string why;
};
tRefusal& refusal() {
    static thread_local tRefusal r;
    return r;
}

bool refuse(const std::string& why) {
    tRefusal& r = refusal();
    r.why = r.record.empty() ? why : r.record + ": " + why;
    logLine("Computer player: saved block refused: %s", r.why.c_str());
    return false;
}

// Names the record the refusals that follow are about.
void reading(std::string record) { refusal().record = std::move(record); }

std::string item(const char* field, size_t index) { return std::string(field) + "[" + std::to_string(index) + "]"; }

// The walk order of a player's requests: module by module, each list from
// its head along `next`.
template <class Visit>
void forEachRequest(const tDataIA& d, const tIaStep* reqs, Visit visit) {
    for (const tIaModule& m : d.mod)
        for (uint16_t r = m.ptReq; r != 0; r = reqs[r].next) visit(r);
}

// The index of the first step with more than 6 passengers, -1 when none has.
int32_t overfullStep(const tIaStep* steps, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (steps[i].numTransp > IA_MAX_TRANSP) return i;
    return -1;
}

// The upkeep modules' work counts bound their loops, and their request
// indexes and base numbers index the pool and the player's bases.
bool requestIndexFits(uint16_t r) { return r < IA_REQUESTS; }
const char* const kOutsidePool = " names a request outside the pool";

template <size_t N>
bool worksFit(const tIaStateReq (&works)[N], uint8_t count, const char* countName, const char* listName) {
    if (count > N) return refuse(std::string("its field ") + countName + " " + std::to_string(count) + " lies above " + std::to_string(N));
    for (size_t k = 0; k < N; ++k)
        if (!requestIndexFits(works[k].nReq)) return refuse("its field " + item(listName, k) + ".nReq" + kOutsidePool);
    return true;
}

bool upkeepDataFits(const tDataIA& d) {
    const tIaEnergyData& e = d.energy;
    if (e.numWork > 3) return refuse("its field energy.numWork " + std::to_string(e.numWork) + " lies above 3");
    for (size_t k = 0; k < std::size(e.work); ++k) {
        const tIaEnergyWork& w = e.work[k];
        if (w.base >= kBases && w.base != 0xFFFF) return refuse("its field " + item("energy.work", k) + ".base lies outside 0 .. 99");
        if (!requestIndexFits(w.nReq)) return refuse("its field " + item("energy.work", k) + ".nReq" + kOutsidePool);
    }
    if (!requestIndexFits(e.demolishReq)) return refuse(std::string("its field energy.demolishReq") + kOutsidePool);
    if (!worksFit(d.maint.workConstr, d.maint.numWorkConstr, "maint.numWorkConstr", "maint.workConstr") ||
        !worksFit(d.maint.workVeic, d.maint.numWorkVeic, "maint.numWorkVeic", "maint.workVeic") ||
        !worksFit(d.garbage.workConstr, d.garbage.numWorkConstr, "garbage.numWorkConstr", "garbage.workConstr") ||
        !worksFit(d.garbage.workVeic, d.garbage.numWorkVeic, "garbage.numWorkVeic", "garbage.workVeic"))
        return false;
    if (!requestIndexFits(d.garbage.reqConstr)) return refuse(std::string("its field garbage.reqConstr") + kOutsidePool);
    if (!requestIndexFits(d.diplo.credReq)) return refuse(std::string("its field diplo.credReq") + kOutsidePool);
    return true;
}

// The reconnaissance and gathering modules' counts and the requests and
// objects they name.
bool reconAndGatherFit(const tDataIA& d) {
    if (d.recon.stScout > 2) return refuse("its field recon.stScout " + std::to_string(d.recon.stScout) + " lies above 2");
    if (d.recon.objScout >= IA_OBJECTS) return refuse("its field recon.objScout " + std::to_string(d.recon.objScout) + " lies at 4096 or above");
    const tIaGatherData& g = d.gather;
    if (g.numWork > std::size(g.workList)) return refuse("its field gather.numWork " + std::to_string(g.numWork) + " lies above 48");
    if (g.wreckState > 5) return refuse("its field gather.wreckState " + std::to_string(g.wreckState) + " lies above 5");
    if (g.wreckReq >= IA_REQUESTS) return refuse(std::string("its field gather.wreckReq") + kOutsidePool);
    if (g.wreckTransp >= IA_REQUESTS) return refuse(std::string("its field gather.wreckTransp") + kOutsidePool);
    for (size_t i = 0; i < std::size(g.workList); ++i)
        for (size_t k = 0; k < 8; ++k)
            if (g.workList[i].nReq[k] >= IA_REQUESTS)
                return refuse("its field " + item("gather.workList", i) + "." + item("nReq", k) + kOutsidePool);
    return true;
}

// A basic attack's counts bound its request lists (32 entries each), and the
// request indexes it holds index the pool.
bool basicTacticFits(const uint8_t* slot, size_t index) {
    tTacticBasic t;
    std::memcpy(&t, slot, sizeof t);
    const std::string field = "its field " + item("attack.tactic", index) + " (a basic attack) ";
    // Each count is bounded before they are added, so the sum cannot overflow.
    if (t.num1 < 0 || t.num2 < 0 || t.num1 > 32 || t.num2 > 32 || t.num1 + t.num2 > 32)
        return refuse(field + "holds num1 + num2 outside 0 .. 32");
    if (t.numTr < 0 || t.numTr > 32) return refuse(field + "holds numTr " + std::to_string(t.numTr) + " outside 0 .. 32");
    for (size_t i = 0; i < 32; ++i) {
        if (t.veicReq[i] >= IA_REQUESTS) return refuse(field + "holds " + item("veicReq", i) + kOutsidePool);
        if (t.trReq[i] >= IA_REQUESTS) return refuse(field + "holds " + item("trReq", i) + kOutsidePool);
    }
    return true;
}

// The slots that hold a basic attack by strategy (slot 0, slot 1); the other
// strategies keep other tactic records there.
bool attackTacticsFit(const tDataIA& d) {
    const int32_t strat = d.attack.curStrat;
    const bool basic0 = strat == ATKSTRAT_BASIC || strat == ATKSTRAT_DOUBLE || strat == ATKSTRAT_BASIC_LOCK;
    const bool basic1 = strat == ATKSTRAT_MISSILE_BASIC || strat == ATKSTRAT_DOUBLE;
    return (!basic0 || basicTacticFits(d.attack.tactic[0], 0)) && (!basic1 || basicTacticFits(d.attack.tactic[1], 1));
}

// The attack module's position count and cursor index its 32 positions; its
// strategy picks a row of the strategy table; the strike's requests index the pool.
bool attackDataFits(const tIaAttackData& a) {
    if (a.numPos < 0 || a.numPos > 32) return refuse("its field attack.numPos " + std::to_string(a.numPos) + " lies outside 0 .. 32");
    if (a.curPos < 0 || a.curPos > 32) return refuse("its field attack.curPos " + std::to_string(a.curPos) + " lies outside 0 .. 32");
    if (a.curStrat < 0 || a.curStrat > 5) return refuse("its field attack.curStrat " + std::to_string(a.curStrat) + " lies outside 0 .. 5");
    if (!requestIndexFits(a.mineReq)) return refuse(std::string("its field attack.mineReq") + kOutsidePool);
    if (!requestIndexFits(a.mineReqTr)) return refuse(std::string("its field attack.mineReqTr") + kOutsidePool);
    return true;
}

// The defence modules' work counts bound their loops; their request indexes,
// queued units and attack block index the pool, the objects and the blocks.
bool defenceDataFits(const tDataIA& d) {
    const tIaDefData& def = d.def;
    if (def.numTurretWork > 3) return refuse("its field def.numTurretWork " + std::to_string(def.numTurretWork) + " lies above 3");
    if (def.numMineWork > 2) return refuse("its field def.numMineWork " + std::to_string(def.numMineWork) + " lies above 2");
    for (size_t k = 0; k < std::size(def.turretWork); ++k)
        if (!requestIndexFits(def.turretWork[k].nReq)) return refuse("its field " + item("def.turretWork", k) + ".nReq" + kOutsidePool);
    for (size_t k = 0; k < std::size(def.mineWork); ++k) {
        if (!requestIndexFits(def.mineWork[k].nReq)) return refuse("its field " + item("def.mineWork", k) + ".nReq" + kOutsidePool);
        if (!requestIndexFits(def.mineWork[k].nReqCred))
            return refuse("its field " + item("def.mineWork", k) + ".nReqCred" + kOutsidePool);
    }
    if (def.xAttack >= 32) return refuse("its field def.xAttack " + std::to_string(def.xAttack) + " lies outside the 32 blocks");
    if (def.yAttack >= 32) return refuse("its field def.yAttack " + std::to_string(def.yAttack) + " lies outside the 32 blocks");
    const tIaDefAuxData& aux = d.defAux;
    if (aux.numQueueUnit < 0 || aux.numQueueUnit > 32)
        return refuse("its field defAux.numQueueUnit " + std::to_string(aux.numQueueUnit) + " lies outside 0 .. 32");
    for (int32_t i = 0; i < aux.numQueueUnit; ++i)
        if (aux.queueUnit[i] >= IA_OBJECTS) return refuse("its field " + item("defAux.queueUnit", size_t(i)) + " lies at 4096 or above");
    return true;
}

// The works' steps: their passengers, and the request or slot each serves.
bool worksSound(const tDataIA& d) {
    for (size_t k = 0; k < IA_WORKS; ++k) {
        const tIaWork& w = d.reqWork[k];
        if (const int32_t s = overfullStep(w.step, IA_STEPS); s >= 0)
            return refuse("its field " + item("reqWork", k) + "." + item("step", size_t(s)) + ".numTransp lies above 6");
        // A work in use serves a request of the pool.
        if (w.step[0].next != 0 && (w.step[0].num == 0 || w.step[0].num >= IA_REQUESTS))
            return refuse("its field " + item("reqWork", k) + ".step[0].num" + kOutsidePool);
    }
    for (size_t k = 0; k < IA_WORKS; ++k) {
        const tIaSecondaryWork& w = d.reqOrf[k];
        if (const int32_t s = overfullStep(w.step, IA_SECONDARY_STEPS); s >= 0)
            return refuse("its field " + item("reqOrf", k) + "." + item("step", size_t(s)) + ".numTransp lies above 6");
        if (w.step[0].next != 0 && w.step[0].num != IA_SECONDARY_BASE + k)
            return refuse("its field " + item("reqOrf", k) + ".step[0].num names another slot");
    }
    return true;
}

// Every field of a player block that indexes something or sets a loop count.
bool playerBlockFits(const tDataIA& d) {
    if (d.agLev == IALEVEL_DISABLED || d.agLev > IALEVEL_MAX)
        return refuse("its field agLev " + std::to_string(d.agLev) + " lies outside 1 .. 5");
    if (d.numReqWork > IA_WORKS) return refuse("its field numReqWork " + std::to_string(d.numReqWork) + " lies above 16");
    for (size_t i = 0; i < d.numReqWork; ++i)
        if (d.sortReqWork[i] >= IA_WORKS) return refuse("its field " + item("sortReqWork", i) + " lies at 16 or above");
    for (size_t k = 0; k < IA_MODULES; ++k) {
        const tIaModule& m = d.mod[k];
        if (m.period == 0) return refuse("its field " + item("mod", k) + ".period is 0");
        if (m.numReq < 0 || m.numReq >= IA_REQUESTS)
            return refuse("its field " + item("mod", k) + ".numReq " + std::to_string(m.numReq) + " lies outside 0 .. 4095");
    }
    if (!worksSound(d)) return false;
    for (size_t k = 0; k < std::size(d.objType); ++k)
        if (d.objType[k] >= IA_OBJECTS) return refuse("its field " + item("objType", k) + " lies at 4096 or above");
    // The espionage module answers the module record its mission came from.
    if (d.intel.regMod >= IA_MODULES) return refuse("its field intel.regMod " + std::to_string(d.intel.regMod) + " lies at 16 or above");
    return upkeepDataFits(d) && reconAndGatherFit(d) && attackDataFits(d.attack) && attackTacticsFit(d) &&
           defenceDataFits(d);
}

// Each unit list ends, stays inside the table and shares no entry.
// A unit's holder: none (0), never (-1), a request of the pool, or a
// secondary work slot (0x8000 + slot, negative as a signed 16-bit field).
bool holderFits(int16_t holder) {
    const uint16_t h = uint16_t(holder);
    return holder == -1 || h < IA_REQUESTS || (h >= IA_SECONDARY_BASE && h < IA_SECONDARY_BASE + IA_WORKS);
}

bool unitListsFit(const tLoadedIa& s) {
    for (size_t u = 0; u < IA_OBJECTS; ++u) {
        const tIaObjEntry& e = s.objList[u];
        reading("the unit table's entry " + std::to_string(u));
        if (e.next >= IA_OBJECTS) return refuse("its field next " + std::to_string(e.next) + " lies at 4096 or above");
        if (!holderFits(e.make)) return refuse("its field make is held by something outside the pool");
        if (!holderFits(e.alloc)) return refuse("its field alloc is held by something outside the pool");
    }
    std::unique_ptr<bool[]> seen(new bool[IA_OBJECTS]());
    for (size_t p = 0; p < IA_PLAYERS; ++p) {
        const tDataIA& d = s.dataIA[p];
        if (d.agLev == IALEVEL_DISABLED) continue;
        for (size_t k = 0; k < std::size(d.objType); ++k) {
            reading("player " + std::to_string(p) + "'s unit list " + std::to_string(k));
            for (uint16_t u = d.objType[k]; u != 0; u = s.objList[u].next) {
                if (seen[u]) return refuse("its entry " + std::to_string(u) + " comes a second time: a loop, or an entry of another list");
                seen[u] = true;
            }
        }
    }
    return true;
}

bool readTail(ByteReader& in, tLoadedIa& s) {
    reading("its tail");
    s.totalReq = in.i32(0);
    s.curReq = in.u16(4);
    s.curIa = in.i32(6);
    s.numIa = in.i32(10);
    s.difficulty = in.i32(14);
    if (!in.ok()) return refuse("it is cut short");
    if (s.curIa < 0 || s.curIa >= IA_PLAYERS) return refuse("its field curIa " + std::to_string(s.curIa) + " lies outside 0 .. 7");
    if (s.numIa < 0 || s.numIa > IA_PLAYERS) return refuse("its field numIa " + std::to_string(s.numIa) + " lies outside 0 .. 8");
    if (s.difficulty < 0 || s.difficulty > 2)
        return refuse("its field difficulty " + std::to_string(s.difficulty) + " lies outside 0 .. 2");
    if (s.totalReq < 0 || s.totalReq >= IA_REQUESTS)
        return refuse("its field totalReq " + std::to_string(s.totalReq) + " lies outside 0 .. 4095");
    if (s.curReq >= IA_REQUESTS) return refuse("its field curReq " + std::to_string(s.curReq) + " lies at 4096 or above");
    return true;
}

bool readPlayers(ByteReader& in, size_t& at, tLoadedIa& s) {
    bool loaded[IA_PLAYERS] = {};
    for (int32_t n = 0; n < s.numIa; ++n) {
        reading("its player block " + std::to_string(n));
        const int32_t slot = in.i32(at);
        if (!in.ok()) return refuse("it is cut short");
        if (slot < 0 || slot >= IA_PLAYERS) return refuse("its slot " + std::to_string(slot) + " lies outside 0 .. 7");
        if (loaded[slot]) return refuse("its slot " + std::to_string(slot) + " is given twice");
        loaded[slot] = true;
        reading("player " + std::to_string(slot) + "'s block");
        if (!in.record(at + 4, s.dataIA[slot])) return refuse("it is cut short");
        if (!playerBlockFits(s.dataIA[slot])) return false;
        at += cIA::kSavedPlayerBytes;
    }
    return true;
}

// The requests come in the walk order of the lists they rebuild: each index
// read must be the one its list names next, so a link out of range, a loop
// or a request given twice is refused before anything follows it.
bool readRequests(ByteReader& in, size_t& at, tLoadedIa& s) {
    bool* used = s.used;
    std::fill(used, used + IA_REQUESTS, false);
    int32_t total = 0;
    for (size_t p = 0; p < IA_PLAYERS; ++p) {
        tDataIA& d = s.dataIA[p];
        if (d.agLev == IALEVEL_DISABLED) continue;
        for (size_t k = 0; k < IA_MODULES; ++k) {
            tIaModule& m = d.mod[k];
            const std::string list = "player " + std::to_string(p) + "'s module " + std::to_string(k) + " list";
            int32_t count = 0;
            for (uint16_t r = m.ptReq; r != 0; r = s.reqList[r].next) {
                reading(list + ", request " + std::to_string(r));
                if (r >= IA_REQUESTS) return refuse("the link to it lies at 4096 or above");
                if (used[r]) return refuse("its list comes to it a second time: a loop, or a request of another list");
                const uint16_t index = in.u16(at);
                if (!in.record(at + 2, s.reqList[r])) return refuse("it is cut short");
                if (index != r) return refuse("its index " + std::to_string(index) + " is not the one its list links next");
                if (s.reqList[r].numTransp > IA_MAX_TRANSP)
                    return refuse("its field numTransp " + std::to_string(s.reqList[r].numTransp) + " lies above 6");
                used[r] = true;
                ++count;
                at += cIA::kSavedRequestBytes;
            }
            reading("player " + std::to_string(p) + "'s block");
            if (count != m.numReq)
                return refuse("its field " + item("mod", k) + ".numReq " + std::to_string(m.numReq) + " differs from the " +
                              std::to_string(count) + " requests of its list");
            total += count;
        }
    }
    reading("its tail");
    if (total != s.totalReq)
        return refuse("its field totalReq " + std::to_string(s.totalReq) + " differs from the " + std::to_string(total) +
                      " requests of the lists");
    // A walk's cursor stands on a listed request (removing one moves it on).
    if (s.curReq != 0 && !used[s.curReq]) return refuse("its field curReq " + std::to_string(s.curReq) + " stands on a free request");
    return true;
}

// The free chain of revision 2, in the order a removal left it: every record
// no list holds, each once, so the next requests take the records the unbroken
// battle would. Without it the chain runs in index order.
bool readFreeChain(ByteReader& in, size_t at, size_t size, tLoadedIa& s) {
    reading("its free request chain");
    const int32_t expected = IA_REQUESTS - 1 - s.totalReq;
    const uint16_t count = in.u16(at);
    if (!in.ok()) return refuse("it is cut short");
    if (count != expected)
        return refuse("its count " + std::to_string(count) + " is not the " + std::to_string(expected) + " free requests");
    if (size - at != 2 + 2 * size_t(count)) return refuse("it is cut short, or bytes follow it");
    std::unique_ptr<bool[]> listed(new bool[IA_REQUESTS]());
    for (int32_t k = 0; k < count; ++k) {
        const uint16_t r = in.u16(at + 2 + 2 * size_t(k));
        if (r == 0 || r >= IA_REQUESTS) return refuse("its entry " + std::to_string(k) + " (" + std::to_string(r) + ") lies outside 1 .. 4095");
        if (s.used[r]) return refuse("its entry " + std::to_string(k) + " (" + std::to_string(r) + ") is a request a list holds");
        if (listed[r]) return refuse("its entry " + std::to_string(k) + " (" + std::to_string(r) + ") comes a second time");
        listed[r] = true;
        s.freeChain[k] = r;
    }
    s.freeCount = count;
    return true;
}

// The free records in index order: the chain a block without its own rebuilds.
void freeChainInIndexOrder(tLoadedIa& s) {
    s.freeCount = 0;
    for (int32_t r = 1; r < IA_REQUESTS; ++r)
        if (!s.used[r]) s.freeChain[s.freeCount++] = uint16_t(r);
}

// After the requests: nothing (a block of revision 0, its counts 0), or the
// revision byte and, per active player in slot order, its danger refusal
// count, from revision 3 the cell it last refused (before: none, 0, 0), and
// its wait for free sites (the tick it began, the sites owned then); from
// revision 2 on, the free request chain.
bool readRevisionTail(ByteReader& in, size_t at, size_t size, tLoadedIa& s) {
    for (uint8_t& n : s.dangerRefusals) n = 0;
    std::memset(s.dangerPlace, 0, sizeof s.dangerPlace);
    for (tIaClaimWait& w : s.claimWait) w = {};
    freeChainInIndexOrder(s);
    if (at == size) return true;
    reading("its revision tail");
    // Without a computer player the writer stops at the tail.
    if (s.numIa == 0) return refuse("it follows a tail with no computer player");
    const uint8_t revision = in.u8(at);
    if (!in.ok() || revision < cIA::kSavedRevisionCounters || revision > cIA::kSavedRevision)
        return refuse("its revision " + std::to_string(revision) + " lies outside " +
                      std::to_string(cIA::kSavedRevisionCounters) + " .. " + std::to_string(cIA::kSavedRevision));
    const bool placed = revision >= cIA::kSavedRevision;
    const size_t perPlayer = placed ? cIA::kSavedRevisionPlayerBytes : cIA::kSavedRevisionUnplacedPlayerBytes;
    const size_t counters = 1 + size_t(s.numIa) * perPlayer;
    const bool last = revision == cIA::kSavedRevisionCounters;  // nothing follows the counters
    if (size - at < counters || (last && size - at != counters)) {
        const char* fields = placed ? "dangerRefusals, dangerPlace or claimWait" : "dangerRefusals or claimWait";
        return refuse(std::string("a player's ") + fields + " is missing" + (last ? ", or bytes follow them" : ""));
    }
    size_t next = at + 1;
    for (int32_t p = 0; p < IA_PLAYERS; ++p) {
        if (s.dataIA[p].agLev == IALEVEL_DISABLED) continue;
        reading("its revision tail, player " + std::to_string(p));
        s.dangerRefusals[p] = in.u8(next++);
        // Any cell fits: the place is only ever measured through the map's
        // bounded block lookup.
        if (placed) {
            s.dangerPlace[p][0] = in.u8(next++);
            s.dangerPlace[p][1] = in.u8(next++);
        }
        s.claimWait[p].since = in.i32(next);
        s.claimWait[p].owned = in.i32(next + 4);
        next += sizeof(tIaClaimWait);
        if (s.dangerRefusals[p] > cIA::kDangerRefusalBound)
            return refuse("its field dangerRefusals " + std::to_string(s.dangerRefusals[p]) + " lies above 3");
        if (s.claimWait[p].since < 0) return refuse("its field claimWait.since " + std::to_string(s.claimWait[p].since) + " lies below 0");
        if (s.claimWait[p].owned < 0 || s.claimWait[p].owned > kOreSites)
            return refuse("its field claimWait.owned " + std::to_string(s.claimWait[p].owned) +
                          " counts more sites than a player remembers");
    }
    if (!in.ok()) return refuse("it is cut short");
    return last || readFreeChain(in, next, size, s);
}

// Fills `s`, which may still hold an earlier block: every field it reads it
// writes first, and a slot the block leaves out is marked unused.
bool parse(const uint8_t* data, size_t size, tLoadedIa& s) {
    for (tDataIA& d : s.dataIA) d.agLev = IALEVEL_DISABLED;
    refusal() = {};
    ByteReader in(data, size);
    if (!readTail(in, s)) return false;
    size_t at = cIA::kSavedTailBytes;
    if (!readPlayers(in, at, s)) return false;
    if (s.numIa > 0) {
        const uint8_t* table = in.at(at, cIA::kSavedObjListBytes);
        reading("its unit table");
        if (!table) return refuse("it is cut short");
        std::memcpy(s.objList, table, cIA::kSavedObjListBytes);
        at += cIA::kSavedObjListBytes;
        if (!unitListsFit(s)) return false;
    } else {
        for (tIaObjEntry& e : s.objList) e = tIaObjEntry{0, 0, 0, -1};
    }
    if (!readRequests(in, at, s)) return false;
    return readRevisionTail(in, at, size, s);
}

// The free chain from its head, after its length: a removal puts a record at
// the head, so the order is the battle's history, which a load must keep.
void writeFreeChain(const cIA& ia, ByteBuffer& b) {
    auto walk = [&](auto visit) {
        int32_t n = 0;
        for (uint16_t r = ia.reqFreeHead; iasupport::isRequest(r) && n < IA_REQUESTS - 1; r = ia.reqList[r].next, ++n) visit(r);
        return n;
    };
    b.u16(uint16_t(walk([](uint16_t) {})));
    walk([&](uint16_t r) { b.u16(r); });
}

// The parse's state, kept for the thread: made afresh for every block, its
// 300 KB cost the allocator new pages on each check and each load.
tLoadedIa& scratch() {
    static thread_local const std::unique_ptr<tLoadedIa> s = std::make_unique<tLoadedIa>();
    return *s;
}

}  // namespace

void cIA::save(std::vector<uint8_t>& out) {
    ByteBuffer b(std::move(out));
    b.i32(totalReq);
    b.u16(curReq);
    b.i32(curIa);
    b.i32(numIa);
    b.i32(difficulty);
    for (int32_t p = 0; p < IA_PLAYERS; ++p) {
        if (dataIA[p].agLev == IALEVEL_DISABLED) continue;
        b.i32(p);
        b.record(dataIA[p]);
    }
    if (numIa > 0) b.bytes(objList, sizeof objList);
    for (const tDataIA& d : dataIA) {
        if (d.agLev == IALEVEL_DISABLED) continue;
        forEachRequest(d, reqList, [&](uint16_t r) {
            b.u16(r);
            b.record(reqList[r]);
        });
    }
    // Without a computer player the block stays its bare tail.
    if (numIa > 0) {
        b.u8(kSavedRevision);
        for (int32_t p = 0; p < IA_PLAYERS; ++p)
            if (dataIA[p].agLev != IALEVEL_DISABLED) {
                b.u8(dangerRefusals[p]);
                b.u8(dangerPlace[p][0]);
                b.u8(dangerPlace[p][1]);
                b.i32(claimWait[p].since);
                b.i32(claimWait[p].owned);
            }
        writeFreeChain(*this, b);
    }
    out = std::move(b.data());
}

bool cIA::checkSaved(const uint8_t* data, size_t size, std::string* why) {
    const bool fits = parse(data, size, scratch());
    if (!fits && why) *why = refusal().why;
    return fits;
}

int32_t cIA::load(const uint8_t* data, size_t size) {
    tLoadedIa& s = scratch();
    if (!parse(data, size, s)) return 0;
    // Slots the block leaves out, and records in no list, start empty.
    for (int32_t p = 0; p < IA_PLAYERS; ++p) {
        if (s.dataIA[p].agLev != IALEVEL_DISABLED) dataIA[p] = s.dataIA[p];
        else std::memset(&dataIA[p], 0, sizeof dataIA[p]);
    }
    std::memcpy(objList, s.objList, sizeof objList);
    // Records in no list are free, chained in the saved order.
    for (int32_t r = 1; r < IA_REQUESTS; ++r) reqList[r] = s.used[r] ? s.reqList[r] : tIaStep{};
    reqFreeHead = s.freeCount > 0 ? s.freeChain[0] : 0;
    for (int32_t k = 0; k + 1 < s.freeCount; ++k) reqList[s.freeChain[k]].next = s.freeChain[k + 1];
    reqList[0] = tIaStep{};
    totalReq = s.totalReq;
    curReq = s.curReq;
    curIa = s.curIa;
    numIa = s.numIa;
    difficulty = s.difficulty;
    std::memcpy(dangerRefusals, s.dangerRefusals, sizeof dangerRefusals);
    std::memcpy(dangerPlace, s.dangerPlace, sizeof dangerPlace);
    std::memcpy(claimWait, s.claimWait, sizeof claimWait);
    sectorCacheX = sectorCacheY = -1;
    return 1;
}

uint64_t computerPlayerChecksum() {
    if (!ia) return 0;
    // Measured every turn: the block is written into storage kept from the
    // last turn rather than grown again from nothing.
    static thread_local std::vector<uint8_t> bytes;
    ia->save(bytes);
    // FNV-1a: a fixed function of the bytes on every machine and build.
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}
