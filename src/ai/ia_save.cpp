// The computer player's saved block: the tail, the active player blocks, the
// unit table and the requests of the active players' lists. A block from a
// file is outside input: it is checked whole before any of it is used.
#include <cstring>
#include <iterator>
#include <memory>

#include "ai/ia.h"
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
};

bool refuse(const char* why) {
    logLine("Computer player: saved block refused: %s", why);
    return false;
}

// The walk order of a player's requests: module by module, each list from
// its head along `next`.
template <class Visit>
void forEachRequest(const tDataIA& d, const tIaStep* reqs, Visit visit) {
    for (const tIaModule& m : d.mod)
        for (uint16_t r = m.ptReq; r != 0; r = reqs[r].next) visit(r);
}

bool stepsFit(const tIaStep* steps, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (steps[i].numTransp > IA_MAX_TRANSP) return false;
    return true;
}

// The upkeep modules' work counts bound their loops, and their request
// indexes and base numbers index the pool and the player's bases.
bool requestIndexFits(uint16_t r) { return r < IA_REQUESTS; }
template <size_t N>
bool worksFit(const tIaStateReq (&works)[N], uint8_t count) {
    if (count > N) return false;
    for (const tIaStateReq& w : works)
        if (!requestIndexFits(w.nReq)) return false;
    return true;
}

bool upkeepDataFits(const tDataIA& d) {
    const tIaEnergyData& e = d.energy;
    if (e.numWork > 3) return refuse("more than 3 energy works");
    for (const tIaEnergyWork& w : e.work) {
        if (w.base >= kBases && w.base != 0xFFFF) return refuse("an energy work on a base of 100 or more");
        if (!requestIndexFits(w.nReq)) return refuse("an energy work with a request outside the pool");
    }
    if (!requestIndexFits(e.demolishReq)) return refuse("a demolition request outside the pool");
    if (!worksFit(d.maint.workConstr, d.maint.numWorkConstr) || !worksFit(d.maint.workVeic, d.maint.numWorkVeic))
        return refuse("maintenance works beyond 4 buildings or 6 vehicles");
    if (!worksFit(d.garbage.workConstr, d.garbage.numWorkConstr) || !worksFit(d.garbage.workVeic, d.garbage.numWorkVeic))
        return refuse("garbage works beyond 3 buildings or 6 units");
    if (!requestIndexFits(d.garbage.reqConstr)) return refuse("a disposal building request outside the pool");
    if (!requestIndexFits(d.diplo.credReq)) return refuse("a tribute request outside the pool");
    return true;
}

// The reconnaissance and gathering modules' counts and the requests and
// objects they name.
bool reconAndGatherFit(const tDataIA& d) {
    if (d.recon.stScout > 2) return refuse("a scout state above 2");
    if (d.recon.objScout >= IA_OBJECTS) return refuse("a scout id of 4096 or more");
    const tIaGatherData& g = d.gather;
    if (g.numWork > std::size(g.workList)) return refuse("more than 48 site works");
    if (g.wreckState > 5) return refuse("a salvage state above 5");
    if (g.wreckReq >= IA_REQUESTS || g.wreckTransp >= IA_REQUESTS) return refuse("a salvage request outside the pool");
    for (const tIaGatherWork& w : g.workList)
        for (int32_t k = 0; k < 8; ++k)
            if (w.nReq[k] >= IA_REQUESTS) return refuse("a site work request outside the pool");
    return true;
}

// A basic attack's counts bound its request lists (32 entries each), and the
// request indexes it holds index the pool.
bool basicTacticFits(const uint8_t* slot) {
    tTacticBasic t;
    std::memcpy(&t, slot, sizeof t);
    if (t.num1 < 0 || t.num2 < 0 || t.num1 + t.num2 > 32) return refuse("a basic attack with more than 32 units");
    if (t.numTr < 0 || t.numTr > 32) return refuse("a basic attack with more than 32 group moves");
    for (int32_t i = 0; i < 32; ++i)
        if (t.veicReq[i] >= IA_REQUESTS || t.trReq[i] >= IA_REQUESTS)
            return refuse("a basic attack request outside the pool");
    return true;
}

// The slots that hold a basic attack by strategy (slot 0, slot 1); the other
// strategies keep other tactic records there.
bool attackTacticsFit(const tDataIA& d) {
    const int32_t strat = d.attack.curStrat;
    const bool basic0 = strat == ATKSTRAT_BASIC || strat == ATKSTRAT_DOUBLE || strat == ATKSTRAT_BASIC_LOCK;
    const bool basic1 = strat == ATKSTRAT_MISSILE_BASIC || strat == ATKSTRAT_DOUBLE;
    return (!basic0 || basicTacticFits(d.attack.tactic[0])) && (!basic1 || basicTacticFits(d.attack.tactic[1]));
}

// The attack module's position count and cursor index its 32 positions; its
// strategy picks a row of the strategy table; the strike's requests index the pool.
bool attackDataFits(const tIaAttackData& a) {
    if (a.numPos < 0 || a.numPos > 32 || a.curPos < 0 || a.curPos > 32) return refuse("attack positions beyond 32");
    if (a.curStrat < 0 || a.curStrat > 5) return refuse("an attack strategy outside 0..5");
    if (!requestIndexFits(a.mineReq) || !requestIndexFits(a.mineReqTr)) return refuse("a strike request outside the pool");
    return true;
}

// The defence modules' work counts bound their loops; their request indexes,
// queued units and attack block index the pool, the objects and the blocks.
bool defenceDataFits(const tDataIA& d) {
    const tIaDefData& def = d.def;
    if (def.numTurretWork > 3) return refuse("more than 3 tower works");
    if (def.numMineWork > 2) return refuse("more than 2 mine works");
    for (const tIaTurretWork& w : def.turretWork)
        if (!requestIndexFits(w.nReq)) return refuse("a tower work with a request outside the pool");
    for (const tIaMineWork& w : def.mineWork)
        if (!requestIndexFits(w.nReq) || !requestIndexFits(w.nReqCred))
            return refuse("a mine work with a request outside the pool");
    if (def.xAttack >= 32 || def.yAttack >= 32) return refuse("an attacked block outside the 32 x 32 blocks");
    const tIaDefAuxData& aux = d.defAux;
    if (aux.numQueueUnit < 0 || aux.numQueueUnit > 32) return refuse("more than 32 units waiting for a post");
    for (int32_t i = 0; i < aux.numQueueUnit; ++i)
        if (aux.queueUnit[i] >= IA_OBJECTS) return refuse("a unit waiting for a post with an id of 4096 or more");
    return true;
}

// Every field of a player block that indexes something or sets a loop count.
bool playerBlockFits(const tDataIA& d) {
    if (d.agLev == IALEVEL_DISABLED || d.agLev > IALEVEL_MAX) return refuse("a level outside 1..5");
    if (d.numReqWork > IA_WORKS) return refuse("more than 16 works in use");
    for (int32_t i = 0; i < d.numReqWork; ++i)
        if (d.sortReqWork[i] >= IA_WORKS) return refuse("a work order entry of 16 or more");
    for (const tIaModule& m : d.mod) {
        if (m.period == 0) return refuse("a module period of 0");
        if (m.numReq < 0 || m.numReq >= IA_REQUESTS) return refuse("a module request count out of range");
    }
    for (const tIaWork& w : d.reqWork) {
        if (!stepsFit(w.step, IA_STEPS)) return refuse("a step with more than 6 passengers");
        // A work in use serves a request of the pool.
        if (w.step[0].next != 0 && (w.step[0].num == 0 || w.step[0].num >= IA_REQUESTS))
            return refuse("a work serving a request outside the pool");
    }
    for (int32_t s = 0; s < IA_WORKS; ++s) {
        const tIaSecondaryWork& w = d.reqOrf[s];
        if (!stepsFit(w.step, IA_SECONDARY_STEPS)) return refuse("a step with more than 6 passengers");
        if (w.step[0].next != 0 && w.step[0].num != IA_SECONDARY_BASE + s)
            return refuse("a secondary work that names another slot");
    }
    for (uint16_t head : d.objType)
        if (head >= IA_OBJECTS) return refuse("a unit list head of 4096 or more");
    // The espionage module answers the module record its mission came from.
    if (d.intel.regMod >= IA_MODULES) return refuse("an espionage wish of a module 16 or more");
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
    for (const tIaObjEntry& e : s.objList) {
        if (e.next >= IA_OBJECTS) return refuse("a unit list link of 4096 or more");
        if (!holderFits(e.make) || !holderFits(e.alloc)) return refuse("a unit held by something outside the pool");
    }
    std::unique_ptr<bool[]> seen(new bool[IA_OBJECTS]());
    for (const tDataIA& d : s.dataIA) {
        if (d.agLev == IALEVEL_DISABLED) continue;
        for (uint16_t head : d.objType)
            for (uint16_t u = head; u != 0; u = s.objList[u].next) {
                if (seen[u]) return refuse("a unit list that loops or shares an entry");
                seen[u] = true;
            }
    }
    return true;
}

bool readTail(ByteReader& in, tLoadedIa& s) {
    s.totalReq = in.i32(0);
    s.curReq = in.u16(4);
    s.curIa = in.i32(6);
    s.numIa = in.i32(10);
    s.difficulty = in.i32(14);
    if (!in.ok()) return refuse("shorter than its tail");
    if (s.curIa < 0 || s.curIa >= IA_PLAYERS) return refuse("a current player outside 0..7");
    if (s.numIa < 0 || s.numIa > IA_PLAYERS) return refuse("a player count outside 0..8");
    if (s.difficulty < 0 || s.difficulty > 2) return refuse("a difficulty outside 0..2");
    if (s.totalReq < 0 || s.totalReq >= IA_REQUESTS) return refuse("a request count out of range");
    return true;
}

bool readPlayers(ByteReader& in, size_t& at, tLoadedIa& s) {
    bool loaded[IA_PLAYERS] = {};
    for (int32_t n = 0; n < s.numIa; ++n) {
        const int32_t slot = in.i32(at);
        if (!in.ok()) return refuse("shorter than its player blocks");
        if (slot < 0 || slot >= IA_PLAYERS) return refuse("a player slot outside 0..7");
        if (loaded[slot]) return refuse("a player slot given twice");
        loaded[slot] = true;
        if (!in.record(at + 4, s.dataIA[slot])) return refuse("shorter than its player blocks");
        if (!playerBlockFits(s.dataIA[slot])) return false;
        at += cIA::kSavedPlayerBytes;
    }
    return true;
}

// The requests come in the walk order of the lists they rebuild: each index
// read must be the one its list names next, so a link out of range, a loop
// or a request given twice is refused before anything follows it.
bool readRequests(ByteReader& in, size_t& at, tLoadedIa& s) {
    std::unique_ptr<bool[]> used(new bool[IA_REQUESTS]());
    int32_t total = 0;
    for (tDataIA& d : s.dataIA) {
        if (d.agLev == IALEVEL_DISABLED) continue;
        for (tIaModule& m : d.mod) {
            int32_t count = 0;
            for (uint16_t r = m.ptReq; r != 0; r = s.reqList[r].next) {
                if (r >= IA_REQUESTS) return refuse("a request link of 4096 or more");
                if (used[r]) return refuse("a request list that loops or shares a request");
                const uint16_t index = in.u16(at);
                if (!in.record(at + 2, s.reqList[r])) return refuse("shorter than its requests");
                if (index != r) return refuse("a request out of its list's order");
                if (s.reqList[r].numTransp > IA_MAX_TRANSP) return refuse("a request with more than 6 entries");
                used[r] = true;
                ++count;
                at += cIA::kSavedRequestBytes;
            }
            if (count != m.numReq) return refuse("a module whose request count differs from its list");
            total += count;
        }
    }
    if (total != s.totalReq) return refuse("a request count that differs from its lists");
    // A walk's cursor stands on a listed request (removing one moves it on).
    if (s.curReq != 0 && !used[s.curReq]) return refuse("a request cursor on a free record");
    return true;
}

// After the requests: nothing (a block of revision 0, its counts 0), or the
// revision byte and, per active player in slot order, its danger refusal
// count, from revision 2 the cell last refused (revision 1: none, 0, 0), and
// its wait for free sites (the tick it began, the sites owned then).
bool readRevisionTail(ByteReader& in, size_t at, size_t size, tLoadedIa& s) {
    for (uint8_t& n : s.dangerRefusals) n = 0;
    std::memset(s.dangerPlace, 0, sizeof s.dangerPlace);
    for (tIaClaimWait& w : s.claimWait) w = {};
    if (at == size) return true;
    // Without a computer player the writer stops at the tail.
    if (s.numIa == 0) return refuse("bytes after its tail with no computer player");
    const uint8_t revision = in.u8(at);
    if (!in.ok() || revision == 0 || revision > cIA::kSavedRevision)
        return refuse("an unknown revision after its last request");
    const bool placed = revision >= 2;
    const size_t perPlayer = placed ? cIA::kSavedRevisionPlayerBytes : cIA::kSavedRevisionOnePlayerBytes;
    if (size - at != 1 + size_t(s.numIa) * perPlayer)
        return refuse("a player's danger refusal count or site wait missing, or bytes after them");
    size_t next = at + 1;
    for (int32_t p = 0; p < IA_PLAYERS; ++p) {
        if (s.dataIA[p].agLev == IALEVEL_DISABLED) continue;
        s.dangerRefusals[p] = in.u8(next++);
        if (placed) {
            s.dangerPlace[p][0] = in.u8(next++);
            s.dangerPlace[p][1] = in.u8(next++);
        }
        s.claimWait[p].since = in.i32(next);
        s.claimWait[p].owned = in.i32(next + 4);
        next += sizeof(tIaClaimWait);
        if (s.dangerRefusals[p] > cIA::kDangerRefusalBound) return refuse("a danger refusal count above its bound");
        if (s.claimWait[p].since < 0) return refuse("a site wait that began before the battle");
        if (s.claimWait[p].owned < 0 || s.claimWait[p].owned > kOreSites)
            return refuse("a site wait counting more sites than a player remembers");
    }
    return in.ok() || refuse("shorter than its danger refusal counts and site waits");
}

// Fills `s`, which may still hold an earlier block: every field it reads it
// writes first, and a slot the block leaves out is marked unused.
bool parse(const uint8_t* data, size_t size, tLoadedIa& s) {
    for (tDataIA& d : s.dataIA) d.agLev = IALEVEL_DISABLED;
    ByteReader in(data, size);
    if (!readTail(in, s)) return false;
    size_t at = cIA::kSavedTailBytes;
    if (!readPlayers(in, at, s)) return false;
    if (s.numIa > 0) {
        const uint8_t* table = in.at(at, cIA::kSavedObjListBytes);
        if (!table) return refuse("shorter than its unit table");
        std::memcpy(s.objList, table, cIA::kSavedObjListBytes);
        at += cIA::kSavedObjListBytes;
        if (!unitListsFit(s)) return false;
    } else {
        for (tIaObjEntry& e : s.objList) e = tIaObjEntry{0, 0, 0, -1};
    }
    if (s.curReq >= IA_REQUESTS) return refuse("a request cursor of 4096 or more");
    if (!readRequests(in, at, s)) return false;
    return readRevisionTail(in, at, size, s);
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
    }
    out = std::move(b.data());
}

bool cIA::checkSaved(const uint8_t* data, size_t size) {
    return parse(data, size, scratch());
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
    // Records in no list are free, chained in index order.
    std::unique_ptr<bool[]> used(new bool[IA_REQUESTS]());
    for (const tDataIA& d : s.dataIA)
        if (d.agLev != IALEVEL_DISABLED) forEachRequest(d, s.reqList, [&](uint16_t r) { used[r] = true; });
    reqFreeHead = 0;
    uint16_t last = 0;
    for (int32_t r = 1; r < IA_REQUESTS; ++r) {
        if (used[r]) {
            reqList[r] = s.reqList[r];
            continue;
        }
        reqList[r] = tIaStep{};
        if (last == 0) reqFreeHead = uint16_t(r);
        else reqList[last].next = uint16_t(r);
        last = uint16_t(r);
    }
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
