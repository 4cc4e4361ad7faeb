// The actions of scenario triggers: one function per family of codes, all
// called from runAction. Actions on what one player sees act only on the
// machine whose local player that is; every other action acts alike on every
// machine.
#include "world/rules/trigger_actions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/app_state.h"
#include "base/random.h"
#include "base/saturate.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/map/battle_map.h"
#include "world/map/locations.h"
#include "world/life/map_presence.h"
#include "world/life/object_creation.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/orders/order_validation.h"
#include "world/player_table.h"
#include "world/rules/trigger_state.h"
#include "world/sight/lista.h"
#include "world/map/max_hit_points.h"

const uint8_t TRIGGER_ORDERS[kTriggerOrderCount] = {ORDEM_MOVE,      ORDEM_ATTACK,   ORDEM_PATROL,
                                                   ORDEM_HARASS,    ORDEM_AIRSTRIKE, ORDEM_INCENDIARY,
                                                   ORDEM_SABOTAGE,  ORDEM_RADIOACTIVE_FOG, ORDEM_GATHER};
tTriggerShowHooks triggerShowHooks;

namespace {

constexpr int kMaxSelected = 256;
constexpr int32_t kTurnsPerMinute = 60 * kTurnsPerSecond;
constexpr int kMarketWords = 13;
constexpr int32_t kResultTextSize = 384;

// One action being run: the item, its fields, and players p, A and B.
struct tActionRun {
    cTriggers& triggers;
    uint16_t item;
    tItemFields f;
    int32_t p, a, b;
    bool hasA() const { return a != kNoTriggerPlayer; }
    bool localA() const { return hasA() && isLocalPlayer(a); }
    const char* text() const { return triggers.itemText(item); }
    int32_t turns() const { return f.minutes * kTurnsPerMinute + f.seconds * kTurnsPerSecond; }
    // Counter index of codes 7, 31, 44, 45: the index, plus p when per player.
    int counterIndex() const { return f.index + (f.perPlayer ? p : 0); }
};

bool isHeroSelector(uint16_t s) { return s >= SEL_HERO && s < SEL_HERO + kHeroRecords; }

// The hero's unit when it lives, else 0.
uint16_t heroUnit(const cTriggers& t, uint16_t selector) {
    const uint16_t id = t.heroes[selector - SEL_HERO].unitId;
    return objectLists && objectLists->isUnit(id) ? id : 0;
}

// Calls `visit` (id, matched) for every object of the item's location that
// matches the selector for player `who`.
template <class Visit>
void forMatching(const tActionRun& r, int32_t who, Visit visit) {
    if (!locations) return;
    locations->beginObjects(r.f.location);
    for (uint16_t id = locations->nextObject(r.f.location); id != 0; id = locations->nextObject(r.f.location))
        if (const uint16_t m = r.triggers.matchesSelector(id, r.f.selector, who)) visit(id, m);
}

// Every object of the whole map matching for player `who`, into `out` (at most
// the pool), so the walk is over before the objects change.
int collectMapMatches(const cTriggers& t, uint16_t selector, int32_t who, uint16_t* out) {
    int n = 0;
    if (!objectLists) return 0;
    objectLists->beginUnitWalk();
    for (uint16_t id = objectLists->nextUnit(); id != 0 && n < kObjectPoolSize; id = objectLists->nextUnit())
        if (t.matchesSelector(id, selector, who)) out[n++] = id;
    return n;
}

void copyBounded(char* dst, size_t size, const char* src) {
    std::strncpy(dst, src, size - 1);
    dst[size - 1] = 0;
}

// --- scenario state -----------------------------------------------------------------

void setResult(tActionRun& r, uint8_t result) {
    if (!r.hasA() || !players || !players->state(r.a)) return;
    if (r.triggers.result[r.a] == BAT_CONTINUE) r.triggers.result[r.a] = result;
    tPlayerState* s = players->state(r.a);
    copyBounded(s->resultText, kResultTextSize, r.text());
    s->resultCode = r.f.op;
}

void setCounter(const tActionRun& r) {
    const int i = r.counterIndex();
    if (!tTriggerState::counterIndex(i)) return;
    int32_t& c = r.triggers.counter[i];
    // Counters wrap as 32-bit words do, the same on every machine.
    if (r.f.op == 0) c = int32_t(uint32_t(c) + uint32_t(r.f.value));
    else if (r.f.op == 1) c = int32_t(uint32_t(c) - uint32_t(r.f.value));
    else if (r.f.op == 2) c = r.f.value;
}

void storeCounter(const tActionRun& r, int32_t value) {
    if (tTriggerState::counterIndex(r.counterIndex())) r.triggers.counter[r.counterIndex()] = value;
}

void setCredits(const tActionRun& r) {
    if (!r.hasA() || !economy) return;
    const int32_t v = r.f.value;
    if (r.f.op == 0) economy->credit(r.a, v, CRED_NONE);
    else if (r.f.op == 1) economy->debit(r.a, v, CRED_NONE);
    else if (r.f.op == 2) {
        // The difference of two map values may not fit 32 bits.
        const int64_t now = economy->available(r.a);
        if (now > v) economy->debit(r.a, saturateToInt32(now - v), CRED_NONE);
        else if (now < v) economy->credit(r.a, saturateToInt32(v - now), CRED_NONE);
    }
}

void setObjective(const tActionRun& r, bool text) {
    const int64_t slot = int64_t(r.f.value) - 1;  // the map's value may be INT32_MIN
    if (!r.hasA() || !players || slot < 0 || slot >= kObjectives) return;
    if (text) players->setObjectiveText(r.text(), int32_t(slot), r.a);
    else players->setObjectiveStatus(r.f.valueByte, int32_t(slot), r.a);
}

// The next map is opened by name under the maps folder only: anything but a
// plain file name is refused.
void setNextMap(const tActionRun& r) {
    const char* name = r.text();
    if (name[0] && !plat::isPlainName(name)) return;
    if (std::strlen(name) >= sizeof appState.nextMapName) return;
    copyBounded(appState.nextMapName, sizeof appState.nextMapName, name);
}

void storePlayerStat(const tActionRun& r) {
    if (!r.hasA() || !players || r.f.valueByte >= kCreditKinds) return;
    storeCounter(r, players->state(r.a)->creditStats[r.f.valueByte]);
}

void storeStat(const tActionRun& r) {
    if (!r.hasA() || !players || r.f.valueByte > STAT_TOTAL || r.f.selector >= kStatRows) return;
    storeCounter(r, players->statistic(r.f.valueByte, r.f.selector, r.a));
}

void storeCountAt(const tActionRun& r) {
    if (!r.hasA()) return;
    if (locations) storeCounter(r, locations->countUnits(r.f.location, r.f.selector, r.a));
}

void setPlayerOption(const tActionRun& r) {
    if (!r.hasA() || !players) return;
    tPlayerState* s = players->state(r.a);
    const int32_t off = r.f.valueByte == 0;
    switch (r.f.code()) {
    case TRIGACT_PLAYER_OPTION_A: s->diplomacyLocked = off; break;
    case TRIGACT_PLAYER_OPTION_B: s->finished = off; break;
    case TRIGACT_PLAYER_OPTION_C: s->controlMode = off; break;
    case TRIGACT_PLAYER_OPTION_D: s->noScrap = off; break;
    case TRIGACT_PLAYER_OPTION_E: {
        const int32_t was = s->boxesMuted;
        s->boxesMuted = off;
        if (was && !off && r.localA() && triggerShowHooks.postUnmutedBox) triggerShowHooks.postUnmutedBox();
        break;
    }
    default: break;
    }
}

}  // namespace

// --- objects ------------------------------------------------------------------------

namespace {

// The limits of code 2: at most 100 buildings below type 52, 150 units of
// the human side, 100 of the robot side.
bool buildingRoom(int32_t player) { return players->statistic(STAT_TOTAL, STATROW_BUILDINGS, player) < 100; }

// A scripted unit is given: it stands for the player, who neither made nor
// paid for it (no money moves), so the results count it as neither.
void unitGiven(uint16_t id, int32_t player) {
    players->countEvent(STATEV_GIVEN, id, player);
    if (triggerShowHooks.aiEvent) triggerShowHooks.aiEvent(player, IAEVENT_UNIT_GIVEN, id);
}

// Code 2's selector, as a type id the kind tests allow: boxes, the flag, or a
// unit or building type below 52. 0xFFFF for anything else.
int32_t createdType(uint16_t selector) {
    if (selector >= SEL_BOX && selector < SEL_FLAG) return selector - 18;
    if (selector == SEL_FLAG) return 62;
    if (selector >= kStatTypeRows || !typeInfoTable) return -1;
    const uint8_t kind = typeInfoTable[selector].kind;
    return kind == TYPEKIND_UNIT || kind == TYPEKIND_BUILDING ? selector : -1;
}

void createOne(const tActionRun& r, int32_t type, int32_t j, int x, int y) {
    const tTypeInfo& t = typeInfoTable[type];
    if (type != 62 && r.f.selector >= SEL_BOX) {
        tUnitSpawn box{type, PLAYER_NEUTRAL, x, y, kNoHero};
        createUnit(box);
    } else if (type == 62) {
        tUnitSpawn flag{type, j, x, y, kNoHero};
        createUnit(flag);
    } else if (t.kind == TYPEKIND_BUILDING) {
        if (!buildingRoom(j)) return;
        const uint16_t id = createBuildingAt(type, j, x, y, r.f.valueByte, r.f.index);
        if (id && triggerShowHooks.aiEvent) triggerShowHooks.aiEvent(j, IAEVENT_UNIT_GIVEN, id);
    } else {
        if (t.side > 1 || atUnitLimit(j, t.side)) return;
        tUnitSpawn unit{type, j, x, y, kNoHero};
        if (const uint16_t id = createUnit(unit)) unitGiven(id, j);
    }
}

void createUnits(const tActionRun& r) {
    if (!locations || !players || !typeInfoTable) return;
    int x = 0, y = 0;
    locations->randomCell(r.f.location, x, y);  // drawn before anything is created
    const int32_t type = createdType(r.f.selector);
    if (type < 0) return;
    bool set[8];
    r.triggers.playerSet(r.f.playersA, r.p, set);
    for (int32_t j = 0; j < 8; ++j)
        // No more objects than the pool holds, and none once it is full (each
        // refused building would search the whole map): a huge count cannot stall the turn.
        for (int32_t k = 0; set[j] && k < r.f.value && k < kObjectPoolSize; ++k) {
            if (objectLists && !objectLists->hasRoom()) return;
            createOne(r, type, j, x, y);
        }
}

void killUnits(const tActionRun& r) {
    bool set[8];
    r.triggers.playerSet(r.f.playersA, r.p, set);
    const bool carried = r.f.selector >= SEL_BOX && r.f.selector <= SEL_FLAG;
    for (int32_t i = 0; i < 8; ++i) {
        if (!set[i]) continue;
        forMatching(r, i, [&](uint16_t id, uint16_t m) {
            if (carried) dropCarriedObject(m, false);
            else destroyObject(id, PLAYER_NEUTRAL, 1);
        });
    }
}

void giveUnits(const tActionRun& r) {
    if (!r.hasA() || r.b == kNoTriggerPlayer) return;
    forMatching(r, r.a, [&](uint16_t id, uint16_t) { changeOwner(id, r.b, -1); });
}

// Codes 27 and 28: the hero's unit for selectors 64..71, else every object of
// the whole map matching for p.
int heroOrMapMatches(const tActionRun& r, uint16_t* out) {
    if (!isHeroSelector(r.f.selector)) return collectMapMatches(r.triggers, r.f.selector, r.p, out);
    const uint16_t id = heroUnit(r.triggers, r.f.selector);
    out[0] = id;
    return id ? 1 : 0;
}

void removeUnits(const tActionRun& r) {
    static uint16_t ids[kObjectPoolSize];
    const int n = heroOrMapMatches(r, ids);
    for (int k = 0; k < n; ++k)
        if (!(objectPool[ids[k]].flags & OBJF_OFF_MAP)) removeFromMap(ids[k], true);
}

// Only objects that code 27 took off the map come back: putOnMap refuses
// the others (on the map already, or inside a transport).
void putUnitsBack(const tActionRun& r) {
    int x = 0, y = 0;
    if (locations) locations->randomCell(r.f.location, x, y);  // drawn even when nothing matches
    static uint16_t ids[kObjectPoolSize];
    const int n = heroOrMapMatches(r, ids);
    for (int k = 0; k < n; ++k) {
        const tObject& o = objectPool[ids[k]];
        if (r.f.location == 0) putOnMap(ids[k], o.xCel, o.yCel, true);
        else putOnMap(ids[k], x, y, true);
    }
}

void orderUnits(const tActionRun& r) {
    if (!r.hasA() || r.f.value < 0 || r.f.value >= kTriggerOrderCount) return;
    int x = 0, y = 0;
    if (r.f.code() == TRIGACT_ORDER_UNITS_TO && locations) locations->centre(r.f.location2, x, y);
    forMatching(r, r.a, [&](uint16_t id, uint16_t) { orderUnit(id, r.f.value, x, y); });
}

}  // namespace

// --- moving, hurting and showing objects ----------------------------------------------

namespace {

// A teleport flash at the object's sprite.
void teleportFlash(const tObject& o) {
    const tTypeInfo* t = o.info();
    if (!t) return;
    tFxSpawn s;
    s.type = 144;
    s.xPix = s.dxPix = int16_t(o.xPix - t->originX + 24);
    s.yPix = s.dyPix = int16_t(o.yPix - t->originY + 12);
    s.x = o.xCel;
    s.y = o.yCel;
    s.player = o.player;
    createFx(s);
}

void teleportOne(uint16_t id, int x, int y) {
    tObject& o = objectPool[id];
    if (o.flags & OBJF_OFF_MAP) return;  // inside a transport or building
    const bool selected = o.flags & OBJF_SELECTED, partner = o.flags & OBJF_PARTNER_SELECTED;
    teleportFlash(o);
    removeFromMap(id, true);
    putOnMap(id, x, y, true);
    o.flags |= OBJF_UNTARGETABLE;
    if ((selected || partner) && triggerShowHooks.reselect) triggerShowHooks.reselect(id, selected, partner);
    teleportFlash(o);
}

// The scan goes on from where it was: an object moved into a part of the
// location not yet scanned may be moved again.
void teleport(const tActionRun& r) {
    if (!r.hasA() || !locations) return;
    int x = 0, y = 0;
    locations->centre(r.f.location2, x, y);
    forMatching(r, r.a, [&](uint16_t id, uint16_t) { teleportOne(id, x, y); });
}

// Code 47 never wraps: results stay within 1 and the maximum, and a loss
// goes through damageObject.
void setHitPoints(const tActionRun& r) {
    if (!r.hasA()) return;
    forMatching(r, r.a, [&](uint16_t id, uint16_t) {
        tObject& o = objectPool[id];
        const int64_t max = maxHpOf(o), v = r.f.value;
        int64_t hp = o.hp;
        if (r.f.op == 1) {
            if (v > 0) damageObject(id, saturateToInt32(v), 0);
        } else if (r.f.op == 0 || r.f.op == 2) {
            hp = r.f.op == 0 ? hp + v : v;
            o.hp = uint16_t(hp < 1 ? 1 : hp > max ? max : hp);
        }
        o.flags |= OBJF_REDRAW;
    });
}

// Code 48 takes the first 256 matches in walk order.
void selectMatching(const tActionRun& r) {
    if (!r.localA()) return;
    uint16_t ids[kMaxSelected];
    int n = 0;
    forMatching(r, r.a, [&](uint16_t id, uint16_t) {
        if (n < kMaxSelected) ids[n++] = id;
    });
    selectUnits(ids, n);
}

void blinkUnits(const tActionRun& r) {
    if (!r.hasA()) return;
    forMatching(r, r.a, [&](uint16_t id, uint16_t) {
        if (triggerShowHooks.blinkObject) triggerShowHooks.blinkObject(id);
    });
}

void moveLocation(const tActionRun& r) {
    if (r.f.location == 0 || !locations) return;
    if (isHeroSelector(r.f.selector)) {
        const uint16_t id = heroUnit(r.triggers, r.f.selector);
        if (id) locations->moveTo(r.f.location, objectPool[id].xCel, objectPool[id].yCel);
        return;
    }
    int64_t sx = 0, sy = 0, n = 0;
    if (!objectLists) return;
    objectLists->beginUnitWalk();
    for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit())
        if (r.triggers.matchesSelector(id, r.f.selector, r.p)) {
            sx += objectPool[id].xCel;
            sy += objectPool[id].yCel;
            ++n;
        }
    if (n) locations->moveTo(r.f.location, int(sx / n), int(sy / n));
}

// With its switch set, the local player sees the disc for a moment only;
// otherwise a lasting sight effect, an object, the same on every machine.
void reveal(const tActionRun& r) {
    if (!r.hasA() || !locations) return;
    int x = 0, y = 0;
    locations->centre(r.f.location, x, y);
    const int radius = r.f.location != 0 ? r.f.perPlayer : 255;
    const uint8_t sw = uint8_t(r.f.value & 0xFF);
    if (r.f.value != 0 && r.triggers.sw[sw] != 0) {
        if (!r.localA() || !lista) return;
        lista->addSight(x, y, radius, kFullDisc);
        lista->invalidateVisibilityAround(x, y, radius);
        if (triggerShowHooks.refreshRemembered) triggerShowHooks.refreshRemembered();
        lista->removeSight(x, y, radius, kFullDisc);
        return;
    }
    tFxSpawn s;
    s.type = 84;
    s.player = uint8_t(r.a);
    s.area = uint16_t(radius);
    s.paramC = uint8_t(x);
    s.paramD = uint8_t(y);
    s.paramE = sw;
    s.timer = 25;
    createFx(s);
}

void mapSweep(const tActionRun& r) {
    if (!r.hasA()) return;
    tFxSpawn s;
    s.type = 188;
    s.player = uint8_t(r.a);
    s.paramB = r.f.perPlayer;
    createFx(s);
}

void launchMissile(const tActionRun& r) {
    if (!r.hasA() || !locations) return;
    int x = 0, y = 0;
    locations->centre(r.f.location, x, y);
    launchIcbm(0, x, y, r.a);
}

void critterArea(const tActionRun& r) {
    if (!battleMap || !locations || r.f.valueByte >= kCritterRateCount) return;
    const tLocationRect rect = locations->rect(r.f.location, battleMapSize.width, battleMapSize.height);
    battleMap->perAbo = kSpawnRates[r.f.valueByte];
    battleMap->xAbo = rect.left;
    battleMap->yAbo = rect.top;
    battleMap->wAbo = rect.right - rect.left;
    battleMap->hAbo = rect.bottom - rect.top;
}

void critterRevolt(const tActionRun& r) {
    if (battleMap && r.f.valueByte < kCritterRateCount) battleMap->revoltAbo = kRevoltRates[r.f.valueByte];
}

}  // namespace

// --- what the local player sees, and calls above the world --------------------------

namespace {

void localView(const tActionRun& r) {
    if (!r.localA() || !locations) return;
    int x = 0, y = 0;
    locations->centre(r.f.location, x, y);
    if (r.f.code() == TRIGACT_CENTER_VIEW && triggerShowHooks.centreView) triggerShowHooks.centreView(x, y);
    if (r.f.code() == TRIGACT_PING && triggerShowHooks.ping) triggerShowHooks.ping(x, y);
}

void statusBox(const tActionRun& r) {
    if (!r.localA()) return;
    const tTriggerShowHooks& h = triggerShowHooks;
    switch (r.f.code()) {
    case TRIGACT_MESSAGE:
        if (h.message) h.message(r.text());
        break;
    case TRIGACT_STATUS_OBJECTIVE:
        if (h.statusObjective) h.statusObjective(r.text());
        break;
    case TRIGACT_STATUS_TIMER:
        if (h.statusTimer && tTriggerState::timerIndex(r.f.value)) h.statusTimer(r.f.value);
        break;
    case TRIGACT_STATUS_COUNTER: {
        bool set[8];
        r.triggers.playerSet(r.triggers.triggerPool[r.triggers.itemPool[r.item].trigger].players, r.p, set);
        if (h.statusCounter && tTriggerState::counterIndex(r.f.index)) h.statusCounter(r.text(), r.f.index, r.f.perPlayer, set);
        break;
    }
    case TRIGACT_STATUS_CLEAR:
        if (h.statusClear) h.statusClear();
        break;
    default:
        break;
    }
}

void scriptBox(const tActionRun& r) {
    if (!r.localA() || !triggerShowHooks.postScriptBox) return;
    const int first = tTriggerState::switchIndex(r.f.value) ? r.f.value : 0;
    triggerShowHooks.postScriptBox(r.f.op, r.text(), r.turns(), first, r.f.index);
}

void setStance(const tActionRun& r) {
    if (!r.hasA() || r.b == kNoTriggerPlayer || r.a == r.b || r.f.valueByte > STATUS_ALLY) return;
    if (triggerShowHooks.applyStance) triggerShowHooks.applyStance(r.a, r.b, r.f.valueByte);
}

void marketWord(const tActionRun& r) {
    int word = 0;
    int32_t value = r.f.value;
    if (r.f.code() == TRIGACT_MARKET_A) value = r.f.valueByte;
    else if (r.f.code() == TRIGACT_MARKET_B) word = 1;
    else word = 2 + r.f.selector;
    if (word < kMarketWords && triggerShowHooks.setMarketWord) triggerShowHooks.setMarketWord(word, value);
}

void setFlagArea(const tActionRun& r) {
    if (!r.hasA()) return;
    r.triggers.flagArea[r.a] = tFlagArea{r.f.location, uint8_t(r.f.value & 0xFF)};
}

void setTimer(const tActionRun& r) {
    if (tTriggerState::timerIndex(r.f.value)) r.triggers.cdTimer[r.f.value] = r.turns();
}

void setSwitch(const tActionRun& r) {
    if (tTriggerState::switchIndex(r.f.value)) r.triggers.sw[r.f.value] = r.f.valueByte;
}

void setAppText(const tActionRun& r) {
    if (r.f.code() == TRIGACT_NEXT_MAP) setNextMap(r);
    else copyBounded(appState.afterBattleText, sizeof appState.afterBattleText, r.text());
}

// A voice is played by its clip name only; the sound layer looks it up.
void playVoice(const tActionRun& r) {
    if (isLocalPlayer(r.p) && triggerShowHooks.playVoice) triggerShowHooks.playVoice(r.text());
}

void aiLevel(const tActionRun& r) {
    if (r.hasA() && triggerShowHooks.aiEvent) triggerShowHooks.aiEvent(r.a, IAEVENT_SET_LEVEL, r.f.valueByte);
}

void researchState(const tActionRun& r) {
    if (r.hasA() && researchTree) researchTree->setResearchState(r.f.research, r.f.valueByte, r.a);
}

}  // namespace

// --- the dispatch ---------------------------------------------------------------------

namespace {

using tActionFn = void (*)(tActionRun&);

// One action code and its family; a null function does nothing.
struct tActionEntry {
    int code;
    tActionFn fn;
};

constexpr int kNoActionCode = 46;
constexpr int kActionCodes = 57;

constexpr tActionEntry kActions[] = {
    {0, nullptr},
    {TRIGACT_CENTER_VIEW, [](tActionRun& r) { localView(r); }},
    {TRIGACT_CREATE_UNITS, [](tActionRun& r) { createUnits(r); }},
    {TRIGACT_DEFEAT, [](tActionRun& r) { setResult(r, BAT_DERROTA); }},
    {TRIGACT_SET_TIMER, [](tActionRun& r) { setTimer(r); }},
    {TRIGACT_KILL_UNITS, [](tActionRun& r) { killUnits(r); }},
    {TRIGACT_PING, [](tActionRun& r) { localView(r); }},
    {TRIGACT_COUNTER, [](tActionRun& r) { setCounter(r); }},
    {TRIGACT_CREDITS, [](tActionRun& r) { setCredits(r); }},
    {TRIGACT_OBJECTIVE_TEXT, [](tActionRun& r) { setObjective(r, true); }},
    {TRIGACT_OBJECTIVE_STATE, [](tActionRun& r) { setObjective(r, false); }},
    {TRIGACT_NEXT_MAP, [](tActionRun& r) { setAppText(r); }},
    {TRIGACT_SET_SWITCH, [](tActionRun& r) { setSwitch(r); }},
    {TRIGACT_MESSAGE, [](tActionRun& r) { statusBox(r); }},
    {TRIGACT_RESEARCH_STATE, [](tActionRun& r) { researchState(r); }},
    {TRIGACT_PRESERVE, nullptr},  // only its answer
    {TRIGACT_MAP_SWEEP, [](tActionRun& r) { mapSweep(r); }},
    {TRIGACT_SET_MENU_TEXT, [](tActionRun& r) { setAppText(r); }},
    {TRIGACT_PLAY_VOICE, [](tActionRun& r) { playVoice(r); }},
    {TRIGACT_VICTORY, [](tActionRun& r) { setResult(r, BAT_VITORIA); }},
    {TRIGACT_STATUS_OBJECTIVE, [](tActionRun& r) { statusBox(r); }},
    {TRIGACT_STATUS_TIMER, [](tActionRun& r) { statusBox(r); }},
    {TRIGACT_STATUS_COUNTER, [](tActionRun& r) { statusBox(r); }},
    {TRIGACT_STATUS_CLEAR, [](tActionRun& r) { statusBox(r); }},
    {TRIGACT_SCRIPT_BOX, [](tActionRun& r) { scriptBox(r); }},
    {TRIGACT_SCRIPT_BOX_2, [](tActionRun& r) { scriptBox(r); }},
    {TRIGACT_GIVE_UNITS, [](tActionRun& r) { giveUnits(r); }},
    {TRIGACT_REMOVE_FROM_MAP, [](tActionRun& r) { removeUnits(r); }},
    {TRIGACT_PUT_ON_MAP, [](tActionRun& r) { putUnitsBack(r); }},
    {TRIGACT_ORDER_UNITS, [](tActionRun& r) { orderUnits(r); }},
    {TRIGACT_ORDER_UNITS_TO, [](tActionRun& r) { orderUnits(r); }},
    {TRIGACT_STORE_PLAYER_STAT, [](tActionRun& r) { storePlayerStat(r); }},
    {TRIGACT_LAUNCH_ICBM, [](tActionRun& r) { launchMissile(r); }},
    {TRIGACT_TELEPORT, [](tActionRun& r) { teleport(r); }},
    {TRIGACT_ABO_AREA, [](tActionRun& r) { critterArea(r); }},
    {TRIGACT_ABO_REVOLT, [](tActionRun& r) { critterRevolt(r); }},
    // A cap below zero spawns no critter, as zero does: kept at zero so every
    // battle's critter fields stay in the range a saved game's check accepts.
    {TRIGACT_ABO_MAX, [](tActionRun& r) { if (battleMap) battleMap->maxAbo = std::max(0, r.f.value); }},
    {TRIGACT_SET_STANCE, [](tActionRun& r) { setStance(r); }},
    {TRIGACT_AI_EVENT, [](tActionRun& r) { aiLevel(r); }},
    {TRIGACT_PLAYER_OPTION_A, [](tActionRun& r) { setPlayerOption(r); }},
    {TRIGACT_FLAG_AREA, [](tActionRun& r) { setFlagArea(r); }},
    {TRIGACT_MOVE_LOCATION, [](tActionRun& r) { moveLocation(r); }},
    {TRIGACT_REVEAL, [](tActionRun& r) { reveal(r); }},
    {TRIGACT_PLAYER_OPTION_B, [](tActionRun& r) { setPlayerOption(r); }},
    {TRIGACT_STORE_STAT, [](tActionRun& r) { storeStat(r); }},
    {TRIGACT_STORE_COUNT_AT, [](tActionRun& r) { storeCountAt(r); }},
    {kNoActionCode, nullptr},
    {TRIGACT_SET_HIT_POINTS, [](tActionRun& r) { setHitPoints(r); }},
    {TRIGACT_SELECT_UNITS, [](tActionRun& r) { selectMatching(r); }},
    {TRIGACT_PLAYER_OPTION_C, [](tActionRun& r) { setPlayerOption(r); }},
    {TRIGACT_SCRIPT_TITLE,
     [](tActionRun& r) {
         if (triggerShowHooks.setScriptTitle) triggerShowHooks.setScriptTitle(r.text(), r.f.valueByte);
     }},
    {TRIGACT_BLINK_UNITS, [](tActionRun& r) { blinkUnits(r); }},
    {TRIGACT_PLAYER_OPTION_D, [](tActionRun& r) { setPlayerOption(r); }},
    {TRIGACT_MARKET_A, [](tActionRun& r) { marketWord(r); }},
    {TRIGACT_MARKET_B, [](tActionRun& r) { marketWord(r); }},
    {TRIGACT_MARKET_PRICE, [](tActionRun& r) { marketWord(r); }},
    {TRIGACT_PLAYER_OPTION_E, [](tActionRun& r) { setPlayerOption(r); }},
};

// The table is looked up by position: every code must sit at its own index,
// so a row added, dropped or moved fails the build instead of shifting codes.
constexpr bool everyCodeAtItsIndex() {
    for (int i = 0; i < int(std::size(kActions)); ++i)
        if (kActions[i].code != i) return false;
    return true;
}
static_assert(std::size(kActions) == kActionCodes, "one row per action code 0..56");
static_assert(everyCodeAtItsIndex(), "action rows out of code order");

tActionFn actionFor(int code) { return code >= 0 && code < kActionCodes ? kActions[code].fn : nullptr; }

}  // namespace

int runAction(cTriggers& triggers, uint16_t item, int32_t player) {
    if (item == 0 || item >= triggers.itemPool.size()) return 0;
    tActionRun r{triggers, item, triggers.fields(item), player, 0, 0};
    r.a = triggers.firstPlayer(r.f.playersA, player);
    r.b = triggers.firstPlayer(r.f.playersB, player);
    const int code = r.f.code();
    if (code == TRIGACT_PRESERVE) return 1;
    if (const tActionFn fn = actionFor(code)) fn(r);
    return 0;
}

// --- helpers the actions share with other callers --------------------------------------

void orderUnit(uint16_t id, int orderIndex, int x, int y) {
    if (orderIndex < 0 || orderIndex >= kTriggerOrderCount || !objectLists || !objectLists->isUnit(id)) return;
    tOrder order{TRIGGER_ORDERS[orderIndex], uint8_t(x), uint8_t(y), 0, PATH_NONE};
    tObject& o = objectPool[id];
    tOrder probe = order;
    if ((o.flags & OBJF_COMMANDABLE) && isOrderValid(id, probe)) {
        if (orderQueue) orderQueue->clearOrders(id);
        leaveOrder(id, probe);
        startOrder(id, probe);
        return;
    }
    if (orderQueue) orderQueue->queueOrder(id, order);
}

void selectUnits(const uint16_t* ids, int count) {
    if (count > kMaxSelected) count = kMaxSelected;
    if (count >= 0 && triggerShowHooks.selectUnits) triggerShowHooks.selectUnits(ids, count);
}

namespace {

// Whether a script box of action `f` in trigger `t` can be shown to `player`:
// its mask names him, or names the evaluated player and the trigger runs for him.
bool boxReaches(const tItemFields& f, const tTrigger& t, int32_t player) {
    if (f.playersA >> player & 1) return true;
    if (!(f.playersA & TRIGPL_EVENT_PLAYER)) return false;
    return (t.players >> player & 1) || (t.players & TRIGPL_ALL) || ((t.players & TRIGPL_EVENT_PLAYER) && player == 0);
}

}  // namespace

// Scans the loaded set's script-box actions, so the answer needs no state of
// its own: it holds after a saved game is loaded as well.
bool boxChoiceOffered(const cTriggers& triggers, int32_t player, int index) {
    if (player < 0 || player >= kTriggerPlayers || index <= 0 || index >= kTriggerSwitchCount) return false;
    for (uint16_t t = triggers.firstTrigger, n = 0; t != 0 && t < triggers.triggerPool.size() && n < 0xFFFF;
         t = triggers.triggerPool[t].next, ++n) {
        const tTrigger trigger = triggers.triggerPool[t];
        for (uint16_t i = trigger.firstAction, k = 0; i != 0 && i < triggers.itemPool.size() && k < 0xFFFF;
             i = triggers.itemPool[i].next, ++k) {
            const tItemFields f = triggers.fields(i);
            if (f.code() != TRIGACT_SCRIPT_BOX && f.code() != TRIGACT_SCRIPT_BOX_2) continue;
            if ((f.value == index || f.index == index) && boxReaches(f, trigger, player)) return true;
        }
    }
    return false;
}
