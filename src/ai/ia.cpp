// The computer player's object: construction, battle start, the unit lists
// filled from the map's objects, and release.
#include "ai/ia.h"

#include <cstring>

#include "battle/commands/multi.h"
#include "base/app_state.h"
#include "objects/object.h"
#include "objects/object_lists.h"

cIA* ia = nullptr;

namespace {

int32_t currentTick() { return multi ? multi->tickObjAtual : 0; }

void resetModules(tDataIA& d) {
    for (tIaModule& m : d.mod) {
        m.st = m.prior = m.numReq = 0;
        m.hist = 0.0f;
        m.ptReq = 0;
        m.period = 1;
        m.pesqMod.pesq = 0;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
    }
    // Must follow the loop, which zeroes st in every module; the script module alone starts at 1.
    d.mod[IAMOD_SCRIPT].st = 1;
}

}  // namespace

// Only zeroes the tables; the chain of free requests and the player levels come from init(), which
// must run before the object is used.
cIA::cIA() {
    std::memset(dataIA, 0, sizeof dataIA);
    std::memset(reqList, 0, sizeof reqList);
    std::memset(objList, 0, sizeof objList);
    std::memset(workCandidates, 0, sizeof workCandidates);
    std::memset(blockPathQueue, 0, sizeof blockPathQueue);
    std::memset(baseDist, 0, sizeof baseDist);
    std::memset(blockPathGrid, 0, sizeof blockPathGrid);
    std::memset(quadBase, 0, sizeof quadBase);
    std::memset(baseQueue, 0, sizeof baseQueue);
    for (tIaObjEntry& e : objList) e.lastUp = -1;
}

// Run this before initUnitLists(): it clears the list heads and links that enterUnit() fills.
int32_t cIA::init() {
    std::memset(dataIA, 0, sizeof dataIA);
    numIa = 0;
    const int32_t count = players ? players->count() : 0;
    for (int32_t i = 0; i < IA_PLAYERS; ++i) {
        tDataIA& d = dataIA[i];
        // The count test comes first, so kind() is not reached when players is null or the slot is
        // past the last player; such slots end up disabled.
        const bool computer = i < count && players->kind(i) == PLKIND_COMPUTER;
        d.agLev = computer ? IALEVEL_AGGRESSIVE_EXP : IALEVEL_DISABLED;
        if (computer) ++numIa;
        resetModules(d);
    }
    // Chains the free requests 1, 2, 3 and so on up to the last, whose 0 ends the chain. Index 0
    // is therefore never handed out as a request.
    reqList[0].next = 0;
    for (int32_t i = 1; i < IA_REQUESTS - 1; ++i) reqList[i].next = uint16_t(i + 1);
    reqList[IA_REQUESTS - 1].next = 0;
    reqFreeHead = 1;
    totalReq = 0;
    curReq = 0;
    // The first tick serves slot 0.
    curIa = IA_PLAYERS - 1;
    difficulty = clampDifficulty(appState.gameSetup.aiDifficulty);
    std::memset(dangerRefusals, 0, sizeof dangerRefusals);
    std::memset(dangerPlace, 0, sizeof dangerPlace);
    std::memset(claimWait, 0, sizeof claimWait);
    std::memset(objList, 0, sizeof objList);
    for (tIaObjEntry& e : objList) e.lastUp = -1;
    return 1;
}

// Pushes the unit at the head of its type's list: if the head is 12 and unit 30 enters, 30 links
// to 12 and becomes the head. The caller checks player and type, and a unit must not enter twice,
// or its link could point back to itself.
void cIA::enterUnit(uint16_t unit, int32_t player, int16_t mark) {
    tDataIA& d = dataIA[player];
    tIaObjEntry& e = objList[unit];
    const uint16_t type = objectPool[unit].tipo;
    e.make = e.alloc = mark;
    e.lastUp = currentTick();
    e.next = d.objType[type];
    d.objType[type] = unit;
    ++d.numObj;
}

// Walks the list by its links, so the list's own walk cursor stays where it was.
void cIA::initUnitLists(int32_t player) {
    if (!objectLists || player < 0 || player >= IA_PLAYERS) return;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        // The type test also guards the objType index used in enterUnit().
        if (o.player != player || o.tipo >= IA_UNIT_TYPES) continue;
        // Variant 15 is marked 0, any other variant -1, in both make and alloc.
        enterUnit(id, player, o.variant != 15 ? int16_t(-1) : int16_t(0));
    }
}

void cIA::release() {}

uint8_t cIA::level(int32_t player) const {
    return player >= 0 && player < IA_PLAYERS ? dataIA[player].agLev : IALEVEL_DISABLED;
}

// Returns false when multi is null. The coordinates are cut to one byte each, so callers must keep
// them within 0..255; 300 would become 44.
bool cIA::giveOrder(uint16_t unit, uint8_t code, int32_t x, int32_t y, uint16_t target) {
    const tOrder order{code, uint8_t(x), uint8_t(y), target, 255};
    return multi && multi->queueOrder(unit, order);
}
