// The computer player's scheduler: one player slot per tick, the requests'
// time-outs, the module dispatch, and the script module that places the
// first buildings and switches the other modules on.
#include <algorithm>

#include "ai/ia.h"
#include "objects/object.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

// Types and researches the script module names.
constexpr uint16_t kHumanBuilder = 0;
constexpr uint16_t kRobotFactory = 37;
constexpr uint16_t kRobotPlant = 47;
constexpr uint16_t kRobotPlantUpgraded = 48;
constexpr int32_t kResearchUpgradedPlant = 93;
constexpr int32_t kResearchDefenceHuman = 7;
constexpr int32_t kResearchDefenceRobot = 87;
constexpr int32_t kIntelIncome = 2501;
constexpr uint16_t kDeferTicks = 5;

// The script module's first-run values.
constexpr int32_t kScriptRunning = 100;
constexpr uint8_t kScriptPeriod = 2;
constexpr int32_t kScriptPriority = 80;

bool ownsType(const tDataIA& d, uint16_t type) { return type < IA_UNIT_TYPES && d.objType[type] != 0; }

int32_t countType(const cIA& ai, const tDataIA& d, uint16_t type) {
    int32_t n = 0;
    for (uint16_t u = d.objType[type]; u != 0 && n < IA_OBJECTS; u = ai.objList[u].next) ++n;
    return n;
}

int32_t sideOf(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return info ? info->side : 0;
}

bool researched(int32_t research, int32_t player) { return researchTree && researchTree->isCompleted(research, player); }

// The work whose step 0 serves the request is cancelled on its next run.
void cancelWorkOf(tDataIA& d, uint16_t request) {
    for (tIaWork& w : d.reqWork)
        if (w.step[0].next != 0 && w.step[0].num == request) {
            w.step[0].status = IASTEP_CANCEL;
            return;
        }
}

void ageRequest(tDataIA& d, tIaStep& r, uint16_t index) {
    if (r.status == IAREQST_WAITING || r.status == IAREQST_TAKEN) {
        if (++r.timeOut < IA_REQUEST_TIMEOUT) return;
        r.status = IAREQST_FAILED;
        r.timeOut = 0;
        cancelWorkOf(d, index);
    } else if (r.status == IAREQST_DEFERRED) {
        if (r.timeOut-- == 1) r.status = IAREQST_WAITING;
    }
}

void ageWorks(tDataIA& d) {
    for (tIaSecondaryWork& s : d.reqOrf) {
        tIaStep& head = s.step[0];
        if (head.next == 0) continue;
        if (++head.timeOut >= IA_SECONDARY_TIMEOUT) head.status = IASTEP_TIMED_OUT;
    }
    for (tIaWork& w : d.reqWork)
        for (int32_t i = 0; i < IA_STEPS && w.step[i].next != 0; ++i)
            if (w.step[i].status == IASTEP_OPEN || w.step[i].status == IASTEP_ORDERED) ++w.step[i].timeOut;
}

// A template of the script module's requests (all other fields 0).
tIaStep scriptRequest(uint8_t kind, uint16_t num, uint16_t type) {
    tIaStep r{};
    r.request = kind;
    r.num = num;
    r.tipo = type;
    return r;
}

}  // namespace

void cIA::tick() {
    curIa = curIa >= IA_PLAYERS - 1 ? 0 : curIa + 1;
    tDataIA& d = cur();
    if (d.agLev == IALEVEL_DISABLED) return;
    ageRequests();
    findMainBase(curIa);
    // A work may end or start others: the count is read again each time.
    for (int32_t i = 0; i < d.numReqWork; ++i) runWork(d.sortReqWork[i]);
    for (int32_t s = 0; s < IA_WORKS; ++s)
        if (d.reqOrf[s].step[0].next != 0) runSecondaryWork(s);
    startWork();
    ++d.contPer;
    for (int32_t k = 0; k < IA_MODULES; ++k) {
        const tIaModule& m = d.mod[k];
        // A period of 0 never comes from a checked block or a module's
        // first run; it is skipped rather than divided by.
        if (m.st != 0 && m.period != 0 && uint32_t(d.contPer) % m.period == 0) runModule(k);
    }
}

// A unit request being served while a work puts up a producer of its type
// does not time out before the producer stands: timed out, it cancelled the
// work, the factory was left half built for good, and the plan that followed
// saved for another one. A producer no work holds any more is not waited for.
bool cIA::waitsForProducerGoingUp(const tIaStep& req) {
    if (req.status != IAREQST_TAKEN || (req.request != IAREQ_UNIT && req.request != IAREQ_WORKER)) return false;
    int32_t producers[2] = {-1, -1};
    const int32_t n = producersOf(req.tipo, producers);
    for (int32_t k = 0; k < n; ++k) {
        int32_t walked = 0;
        for (uint16_t u = cur().objType[producers[k]]; isObjectIdInRange(u) && walked < IA_OBJECTS;
             u = objList[u].next, ++walked)
            if (objectPool[u].state == ST_INCOMPLETE && (objList[u].make != 0 || objList[u].alloc != 0)) return true;
    }
    return false;
}

void cIA::ageRequests() {
    tDataIA& d = cur();
    for (int32_t k = 0; k < IA_MODULES; ++k) {
        cRequestWalk walk(*this, curIa, k);
        bool batchFound = false;
        uint16_t batch = 0;
        for (uint16_t r = walk.next(); r != 0; r = walk.next()) {
            tIaStep& req = reqList[r];
            if (!batchFound) {
                if (req.status == IAREQST_GRANTED) continue;
                batchFound = true;
                batch = req.num;
            } else if (req.num != batch) {
                break;
            }
            if (waitsForProducerGoingUp(req)) req.timeOut = 0;
            else ageRequest(d, req, r);
        }
    }
    ageWorks(d);
}

void cIA::runModule(int32_t k) {
    switch (k) {
    case IAMOD_SCRIPT: return runScript();
    case IAMOD_RES: return researchModule();
    case IAMOD_INTEL: return intelModule();
    case IAMOD_RECON: return reconModule();
    case IAMOD_GATHER: return gatherModule();
    case IAMOD_ENERGY: return energyModule();
    case IAMOD_DEF: return defModule();
    case IAMOD_DEF_AUX: return defAuxModule();
    case IAMOD_MAINT: return maintModule();
    case IAMOD_GARBAGE: return garbageModule();
    case IAMOD_DIPLO: return diploModule();
    case IAMOD_ATTACK: return runAttack();
    default: break;
    }
    if (k >= 0 && k < IA_MODULES) module(k).st = 0;
}

bool cIA::gatherRunning() {
    const tIaGatherData& g = cur().gather;
    auto granted = [&](uint16_t r) { return r != 0 && r < IA_REQUESTS && reqList[r].status == IAREQST_GRANTED; };
    const int32_t works = std::min<int32_t>(g.numWork, int32_t(std::size(g.workList)));
    for (int32_t i = 0; i < works; ++i) {
        const tIaGatherWork& w = g.workList[i];
        if ((w.tipoConstr == 16 || w.tipoConstr == 40) && granted(w.nReq[5])) return true;
        if ((w.tipoConstr == 17 || w.tipoConstr == 41) && granted(w.nReq[0])) return true;
    }
    return false;
}

void cIA::runScript() {
    tIaModule& script = module(IAMOD_SCRIPT);
    if (script.st == 1) {
        if (cur().agLev < IALEVEL_CONSERVATIVE) {
            script.st = 0;
            return;
        }
        script.st = kScriptRunning;
        script.period = kScriptPeriod;
        script.prior = kScriptPriority;
        script.intelMod.tipo = IA_NO_INTEL_WISH;
        script.pesqMod.pesq = 0;
        return;
    }
    if (script.st != kScriptRunning) return;
    scriptRequests();
    // Without a free site on the map and a site of its own the player can
    // never gather: it researches and fights with what it has rather than
    // waiting for an income that cannot come. The same holds for a player
    // whose gathering waits for gatherers or buildings its money and balance
    // will never pay (a site worked by fewer gatherers than the one the
    // gathering counts as under way, with an income that upkeep eats), and
    // for a player at its unit limit (the melee's armies of 256), which makes
    // no gatherer until its army has shrunk below it.
    const bool gather =
        gatherRunning() || nothingToGather() || gatherUnpayable() || atUnitLimit(curIa, sideOf(curIa));
    bool allOn = true;
    for (int32_t k = IAMOD_RES; k < IAMOD_COUNT; ++k) {
        tIaModule& m = module(k);
        if (m.st != 0) continue;
        if (k == IAMOD_RECON && cur().agLev == IALEVEL_CONSERVATIVE) continue;  // handled: stays off
        if (scriptSwitchesOn(k, gather)) m.st = 1;
        else allOn = false;
    }
    if (!allOn) return;
    while (script.ptReq != 0) removeRequest(curIa, IAMOD_SCRIPT, script.ptReq);
    script.st = 0;
}

bool cIA::scriptSwitchesOn(int32_t k, bool gather) {
    const tDataIA& d = cur();
    const bool robot = sideOf(curIa) == 1;
    switch (k) {
    case IAMOD_RES:
        if (gather) return true;
        for (const tIaModule& m : d.mod)
            if (m.st != 0 && m.pesqMod.pesq != 0) return true;
        return false;
    case IAMOD_INTEL: return gather && economy && economy->averageIncome(curIa) >= kIntelIncome;
    case IAMOD_RECON: return gather || !knowsFreeOreSite();
    case IAMOD_GATHER: return !(robot && difficulty != 0 && !ownsType(d, kRobotFactory));
    case IAMOD_DEF:
    case IAMOD_DEF_AUX: return gather && researched(robot ? kResearchDefenceRobot : kResearchDefenceHuman, curIa);
    case IAMOD_ATTACK:
    case IAMOD_GARBAGE: return gather;
    default: return true;  // energy, maintenance, diplomacy: at once
    }
}

// Whether one of the player's remembered resource sites is nobody's or its own.
bool cIA::knowsFreeOreSite() const {
    const tPlayerState* s = players ? players->state(curIa) : nullptr;
    if (!s) return false;
    const int32_t n = std::min<int32_t>(s->numOreList, kOreSites);
    for (int32_t i = 0; i < n; ++i)
        if (s->oreList[i].owner == PLAYER_NEUTRAL || s->oreList[i].owner == curIa) return true;
    return false;
}

void cIA::scriptRequests() {
    if (difficulty == 0) return;
    tIaModule& script = module(IAMOD_SCRIPT);
    const bool robot = sideOf(curIa) == 1;
    if (script.ptReq != 0) {
        {
            cRequestWalk walk(*this, curIa, IAMOD_SCRIPT);
            for (uint16_t r = walk.next(); r != 0; r = walk.next()) {
                tIaStep& req = reqList[r];
                if (req.status == IAREQST_WAITING || req.status == IAREQST_TAKEN) return;  // under way
                if (req.status != IAREQST_FAILED) continue;
                if (robot) req.x = req.y = 0;  // another site
                req.status = IAREQST_DEFERRED;
                req.timeOut = kDeferTicks;
                return;
            }
        }
        while (script.ptReq != 0) removeRequest(curIa, IAMOD_SCRIPT, script.ptReq);
        return;
    }
    tDataIA& d = cur();
    if (robot) {
        if (!ownsType(d, kRobotPlantUpgraded) && !ownsType(d, kRobotPlant)) {
            const uint16_t plant = researched(kResearchUpgradedPlant, curIa) ? kRobotPlantUpgraded : kRobotPlant;
            addRequest(curIa, IAMOD_SCRIPT, scriptRequest(IAREQ_BUILD, 1, plant));
        }
        if (!ownsType(d, kRobotFactory)) addRequest(curIa, IAMOD_SCRIPT, scriptRequest(IAREQ_BUILD, 2, kRobotFactory));
        return;
    }
    const int32_t wanted = difficulty + 1;
    if (countType(*this, d, kHumanBuilder) >= wanted) return;
    for (int32_t i = 0; i < wanted; ++i) addRequest(curIa, IAMOD_SCRIPT, scriptRequest(IAREQ_UNIT, 1, kHumanBuilder));
}
