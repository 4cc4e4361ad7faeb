// The panels take the local player's own orders at once; the counters of
// orders in flight keep the behaviours from writing the real state back over
// them until the order runs.
#include "battle/commands/order_prediction.h"

#include <algorithm>

#include "battle/panels/side_panel.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/works/market.h"
#include "world/economy/research_tree.h"
#include "world/map/max_hit_points.h"
#include "world/orders/order_handlers.h"      // abilityCost, energyOf, OFS_AMPLIFY_CHARGE
#include "world/sight/lista.h"

namespace {

constexpr int32_t kShownListEntries = 6;
constexpr int32_t kOneWholeCharge = 1 << 16;
constexpr uint16_t kAmplifierType = 34;

bool isFactoryBuilding(uint16_t t) { return (t >= 12 && t <= 14) || (t >= 36 && t <= 38); }
bool isRecyclerBuilding(uint16_t t) { return t == 45; }
bool isLabBuilding(uint16_t t) { return t == 19 || t == 44; }
bool isIntelligenceBuilding(uint16_t t) { return t == 21 || t == 46; }

tObject* liveObject(uint16_t id) { return objectLists && objectLists->isLive(id) ? &objectPool[id] : nullptr; }

// The building whose panel copies a first-unit code speaks to: the first
// unit of the selection when it is of the kind the code is for. Prediction
// and take-back ask the same question, so a counter is never raised on one
// object and lowered on another, and no byte of another kind's fields (a
// unit's movement state lies where a factory keeps its shown list) is ever
// written.
tObject* panelBuilding(uint8_t code, const uint16_t* ids, int32_t n) {
    tObject* o = n > 0 && ids ? liveObject(ids[0]) : nullptr;
    if (!o) return nullptr;
    switch (code) {
    case ORDEM_MAKE:
    case ORDEM_CANCEL_MAKE: return isFactoryBuilding(o->tipo) ? o : nullptr;
    case ORDEM_CANCEL_REPAIR_RB: return isRecyclerBuilding(o->tipo) ? o : nullptr;
    case ORDEM_RESEARCH:
    case ORDEM_STOP_RESEARCH:
    case ORDEM_AUTO_RESEARCH: return isLabBuilding(o->tipo) ? o : nullptr;
    default:
        return code >= ORDEM_SPY_INFO && code <= ORDEM_CANCEL_VIRUS && isIntelligenceBuilding(o->tipo) ? o : nullptr;
    }
}

// Units and buildings: the kinds whose toggle bytes are display fields.
tObject* toggleHolder(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return nullptr;
    const uint8_t kind = typeInfoOrEmpty(o->tipo).kind;
    return kind == TYPEKIND_UNIT || kind == TYPEKIND_BUILDING ? o : nullptr;
}

// Codes that switch an ability of every selected unit.
bool isEveryUnitToggle(uint8_t code) {
    switch (code) {
    case ORDEM_NITRO: case ORDEM_FAST_REPEAT: case ORDEM_INVULNERABILITY: case ORDEM_STEALTH: case ORDEM_NAPALM:
    case ORDEM_CAMOUFLAGE: case ORDEM_SHIELD: case ORDEM_QUAD_DAMAGE: case ORDEM_AMPLIFY:
        return true;
    default:
        return false;
    }
}

// At most one raise per object per message, and at most 126 messages in
// flight: the saturation only guards the byte.
void raise(uint8_t& counter) {
    if (counter < 255) ++counter;
}
void lower(uint8_t& counter) {
    if (counter > 0) --counter;
}
void raiseByte(tObject& o, uint16_t ofs) {
    uint8_t v = o.get<uint8_t>(ofs);
    raise(v);
    o.set<uint8_t>(ofs, v);
}
void lowerByte(tObject& o, uint16_t ofs) {
    uint8_t v = o.get<uint8_t>(ofs);
    lower(v);
    o.set<uint8_t>(ofs, v);
}

uint16_t idOf(const tObject& o) { return uint16_t(&o - objectPool); }

// Enough energy for the ability, the way the panels judge it.
bool affordable(const tObject& o) { return energyOf(o) >= abilityCost(idOf(o)) / 100; }
bool fullEnergy(const tObject& o) { return energyOf(o) == abilityCost(idOf(o)); }
bool targetInSight(const tObject& o) {
    const uint16_t id = idOf(o);
    return lista && lista->findTargetAround(id, cLista::sightRadiusOf(id)) != 0;
}
int32_t amplifierCharge(const tObject& o) { return o.tipo == kAmplifierType ? o.get<int32_t>(OFS_AMPLIFY_CHARGE) : 0; }

void predictToggle(tObject& o, const tOrder& order, uint8_t code) {
    raise(o.abilityBytes[0]);
    uint8_t& shown = o.abilityBytes[1];
    uint8_t& secondShown = o.abilityBytes[2];
    const bool on = order.x != 0;
    switch (code) {
    case ORDEM_NITRO:
    case ORDEM_STEALTH:
        if (!on) shown = 0;
        else if (affordable(o)) shown = 1;
        break;
    case ORDEM_FAST_REPEAT:
    case ORDEM_INVULNERABILITY:
    case ORDEM_QUAD_DAMAGE:
        if (fullEnergy(o)) shown = 1;
        break;
    case ORDEM_NAPALM:
        if (affordable(o)) shown = 1;
        break;
    case ORDEM_CAMOUFLAGE:
        if (!on) shown = 0;
        else if (affordable(o) && !targetInSight(o)) shown = 1;
        break;
    case ORDEM_SHIELD:
        if (!on) secondShown = 0;
        else if (affordable(o)) secondShown = 1;
        break;
    case ORDEM_AMPLIFY:
        if (amplifierCharge(o) > kOneWholeCharge) shown = 1;
        break;
    case ORDEM_REPAIR_RB:
        if (!on) secondShown = 0;
        else if (o.hp < maxHpOf(o)) secondShown = 1;
        break;
    default:
        break;
    }
}

void requestPage(int32_t page) {
    if (sidePanel) sidePanel->request(page);
}

int32_t stepToward(int32_t research, const tObject& lab) {
    return researchTree ? researchTree->nextStepToward(research, lab.techOwner) : research;
}

void showResearch(tObject& lab, int32_t research) {
    lab.set<int32_t>(OFS_LAB_GOAL_SHOWN, research);
    lab.set<int32_t>(OFS_LAB_STEP_SHOWN, stepToward(research, lab));
}

void appendShown(tObject& f, uint16_t type) {
    const int32_t count = f.get<uint8_t>(OFS_PROD_SHOWN_COUNT);
    if (count >= kShownListEntries) return;
    f.set<uint16_t>(uint16_t(OFS_PROD_SHOWN + 2 * count), type);
    f.set<uint8_t>(OFS_PROD_SHOWN_COUNT, uint8_t(count + 1));
}

void removeShown(tObject& f, int32_t index) {
    const int32_t count = std::min<int32_t>(f.get<uint8_t>(OFS_PROD_SHOWN_COUNT), kShownListEntries);
    if (index < 0 || index >= count) return;
    for (int32_t i = index; i + 1 < count; ++i)
        f.set<uint16_t>(uint16_t(OFS_PROD_SHOWN + 2 * i), f.get<uint16_t>(uint16_t(OFS_PROD_SHOWN + 2 * (i + 1))));
    f.set<uint16_t>(uint16_t(OFS_PROD_SHOWN + 2 * (count - 1)), 0);
    f.set<uint8_t>(OFS_PROD_SHOWN_COUNT, uint8_t(count - 1));
}

void predictLab(tObject& lab, const tOrder& order, uint8_t code) {
    raiseByte(lab, OFS_PROD_PENDING);
    if (code == ORDEM_RESEARCH) {
        showResearch(lab, order.obj);
        return requestPage(SIDEPAGE_LAB_BUSY);
    }
    raise(lab.abilityBytes[0]);
    if (code == ORDEM_STOP_RESEARCH) {
        lab.abilityBytes[1] = 0;
        lab.set<int32_t>(OFS_LAB_GOAL_SHOWN, 0);
        lab.set<int32_t>(OFS_LAB_STEP_SHOWN, 0);
        return requestPage(SIDEPAGE_LAB_FIRST);
    }
    if (order.x == 0) {
        lab.abilityBytes[1] = 0;
        return;
    }
    lab.abilityBytes[1] = 1;
    if (lab.get<int32_t>(OFS_LAB_STEP_SHOWN) == 0) showResearch(lab, order.obj);
    requestPage(SIDEPAGE_LAB_BUSY);
}

void predictIntelligence(tObject& centre, const tOrder& order, uint8_t code) {
    if (code == ORDEM_MAKE_VIRUS || code == ORDEM_CANCEL_VIRUS) {
        uint8_t queued = centre.get<uint8_t>(OFS_VIRUS_QUEUED_SHOWN);
        if (code == ORDEM_MAKE_VIRUS) raise(queued);
        else lower(queued);
        centre.set<uint8_t>(OFS_VIRUS_QUEUED_SHOWN, queued);
        return raiseByte(centre, OFS_VIRUS_PENDING);
    }
    raiseByte(centre, OFS_PROD_PENDING);
    if (code == ORDEM_SPY_RESEARCH_STEAL || code == ORDEM_CANCEL_ESPIONAGE) {
        centre.set<uint8_t>(OFS_SPY_SHOWN, 0);
        return requestPage(SIDEPAGE_DEFAULT);
    }
    centre.set<uint8_t>(OFS_SPY_SHOWN, 1);
    centre.set<uint8_t>(OFS_SPY_SHOWN + 1, uint8_t(code - ORDEM_SPY_INFO));
    centre.set<uint8_t>(OFS_SPY_SHOWN + 2, uint8_t(order.obj & 0xFF));
    requestPage(SIDEPAGE_SPY_BUSY);
}

void predictFirstUnit(tObject& o, const tOrder& order, uint8_t code) {
    switch (code) {
    case ORDEM_MAKE:
        appendShown(o, order.obj);
        return raiseByte(o, OFS_PROD_PENDING);
    case ORDEM_CANCEL_MAKE:
    case ORDEM_CANCEL_REPAIR_RB:
        removeShown(o, order.obj);
        return raiseByte(o, OFS_PROD_PENDING);
    case ORDEM_RESEARCH:
    case ORDEM_STOP_RESEARCH:
    case ORDEM_AUTO_RESEARCH:
        return predictLab(o, order, code);
    default:
        return predictIntelligence(o, order, code);
    }
}

}  // namespace

void predictUnitOrder(const tOrder& order, const uint16_t* ids, int32_t n, int32_t player) {
    const uint8_t code = orderCode(order.order);
    if (code == ORDEM_SELL_UNIT) {
        if (market) market->removeCommand(MARKETCMD_OFFER + order.y);
        return;
    }
    if (tObject* b = panelBuilding(code, ids, n)) {
        if (b->player == player) predictFirstUnit(*b, order, code);
        return;
    }
    if (code == ORDEM_REPAIR_RB) {
        // The order reaches the first unit alone, and so does its counter.
        tObject* o = n > 0 && ids ? toggleHolder(ids[0]) : nullptr;
        if (o && o->player == player) predictToggle(*o, order, code);
        return;
    }
    if (!isEveryUnitToggle(code) || !ids) return;
    for (int32_t i = 0; i < n; ++i) {
        tObject* o = toggleHolder(ids[i]);
        if (o && o->player == player) predictToggle(*o, order, code);
    }
}

void takeBackUnitOrder(const tOrder& order, const uint16_t* ids, int32_t n) {
    const uint8_t code = orderCode(order.order);
    if (tObject* b = panelBuilding(code, ids, n)) {
        if (code == ORDEM_MAKE_VIRUS || code == ORDEM_CANCEL_VIRUS) return lowerByte(*b, OFS_VIRUS_PENDING);
        lowerByte(*b, OFS_PROD_PENDING);
        if (code == ORDEM_STOP_RESEARCH || code == ORDEM_AUTO_RESEARCH) lower(b->abilityBytes[0]);
        return;
    }
    if (code == ORDEM_REPAIR_RB) {
        if (tObject* o = n > 0 && ids ? toggleHolder(ids[0]) : nullptr) lower(o->abilityBytes[0]);
        return;
    }
    if (!isEveryUnitToggle(code) || !ids) return;
    // Every unit of the message, whoever owns it now: a unit that changed
    // hands in flight keeps no counter raised.
    for (int32_t i = 0; i < n; ++i)
        if (tObject* o = toggleHolder(ids[i])) lower(o->abilityBytes[0]);
}
