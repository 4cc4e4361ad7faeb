// Espionage outcomes: what each operation does when it resolves, the LOCK
// area, research theft and the steal lists, cancellation and viruses.
#include <algorithm>
#include <vector>

#include "base/empty_hook.h"
#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/effects.h"
#include "world/combat/impact.h"
#include "world/economy/economy.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/intel/intelligence_internal.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/sight_spy.h"
#include "world/sight/targeting.h"

namespace {

// Asks for a's relation to b, in that order. With no player table nobody counts as allied, so the
// checks built on this treat everyone as a stranger.
bool allied(int32_t a, int32_t b) { return players && players->relation(a, b) == STATUS_ALLY; }

void ping(int32_t player, int x, int y) {
    if (isLocalPlayer(player) && intelligenceHooks.minimapPing) intelligenceHooks.minimapPing(x, y);
}

// The message box kind that tells the spy of each credit operation's outcome.
constexpr int kBoxOfOp[6] = {5, 6, 7, 8, 9, 10};

}  // namespace

// --- common pieces ---------------------------------------------------------------------

void cIntelligence::notifySpy(uint16_t centre, int op, bool success, int32_t value) {
    // Shown on the spy's own machine only. Op numbers from 6 up are the virus forms of the credit
    // operations, so op % 6 gives both forms the same box: op 8 has kind 2 and posts box 7, as op
    // 2 does, but without sound 240.
    const tObject& c = objectPool[centre];
    const int32_t s = c.player;
    if (!isLocalPlayer(s)) return;
    const int kind = op % 6;
    // Fog and LOCK set the last event to the centre only when they fail; when they succeed,
    // revealArea has already pinged the target cell for the spy.
    const bool eventOnFailureOnly = kind == SPYOP_FOG || kind == SPYOP_LOCK;
    if ((!eventOnFailureOnly || !success) && intelligenceHooks.setLastEvent)
        intelligenceHooks.setLastEvent(c.xCel, c.yCel);
    if (op < 6 && intelligenceHooks.playSound) intelligenceHooks.playSound(240);
    if (intelligenceHooks.postBox) intelligenceHooks.postBox(kBoxOfOp[kind], centre, value, 0);
}

void cIntelligence::reportVictim(int32_t victim, int op, bool success, bool identified, int32_t spyPlayer,
                                 bool stolen) {
    // victimReportText decides whether the victim learns anything at all: an empty text means no
    // report. It also fills in the sound, which otherwise stays 0.
    if (!isLocalPlayer(victim) || !intelligenceHooks.victimReport) return;
    int32_t sound = 0;
    const std::string text =
        victimReportText(op, success, identified, spyPlayer, stolen, allied(spyPlayer, victim), &sound);
    if (!text.empty()) intelligenceHooks.victimReport(text, sound);
}

void cIntelligence::countStats(int32_t spyPlayer, int32_t target, bool success) {
    // Either side may be -1 to leave its half uncounted. resolveLock relies on this: a successful
    // LOCK against three players adds one success for the spy and one enemySuccess for each of the
    // three, not three successes for the spy.
    if (spyPlayer >= 0 && spyPlayer < kSpyPlayers) (success ? stats_[spyPlayer].success : stats_[spyPlayer].fail)++;
    if (target >= 0 && target < kSpyPlayers)
        (success ? stats_[target].enemySuccess : stats_[target].enemyFail)++;
}

// Clears the progress and picks the next phase. Only a credit operation whose spy was identified
// goes on to the follow-up; a virus goes straight to idle, identified or not.
void cIntelligence::followUp(uint16_t centre, int op) {
    tObject& c = objectPool[centre];
    const bool identified = c.get<uint8_t>(OFS_SPY_IDENTIFIED) != 0;
    c.set<uint16_t>(OFS_SPY_PROGRESS, 0);
    c.set<uint8_t>(OFS_SPY_PHASE, op < 6 && identified ? SPYPHASE_FOLLOW_UP : SPYPHASE_IDLE);
}

// Runs after the centre's new phase has been set, so the AI listener sees the final state.
// stealable is the length of the research list, or -1 for operations that have none.
void cIntelligence::finishMission(uint16_t centre, int, bool success, int32_t stealable) {
    spy::redraw(centre);
    if (hookInstalled(intelligenceHooks.aiEvent, "intelligence.aiEvent"))
        intelligenceHooks.aiEvent(spy::ownerOf(centre), IAEVENT_SPY_RESULT, success ? 1 : 0, stealable, centre);
}

// A reveal for the spy at the cell: a sight effect, the sectors around it, a
// re-evaluation of what stands in the disc and the remembered buildings.
void cIntelligence::revealArea(int32_t spyPlayer, int x, int y, int sightRadius, int discRadius) {
    // The two radii do different work: sightRadius goes into the sight effect, while discRadius
    // bounds the area whose visibility is evaluated again. Fog passes the same value for both;
    // LOCK lets the sight reach 2 further than its disc.
    tFxSpawn sight;
    sight.type = 84;
    sight.player = uint8_t(spyPlayer);
    sight.paramC = uint8_t(x);
    sight.paramD = uint8_t(y);
    // Clamped before the narrowing cast, so a tuning value beyond the range cannot wrap round to a
    // small or huge radius.
    sight.area = uint16_t(std::clamp(sightRadius, 0, 255));
    sight.timer = 50;
    createFx(sight);
    if (impactHooks.seeCell) impactHooks.seeCell(x, y, spyPlayer);
    if (lista) lista->invalidateVisibilityAround(x, y, cLista::clampRadius(discRadius));
    if (isLocalPlayer(spyPlayer) && intelligenceHooks.refreshRemembered) intelligenceHooks.refreshRemembered();
    ping(spyPlayer, x, y);
}

// --- resolution by operation -----------------------------------------------------------

void cIntelligence::resolveMission(uint16_t centre) {
    // The stored operation is first folded into the valid range, then op % 6 sends the credit and
    // virus forms to the same handler. Research and the ICBM return early because they call
    // finishMission themselves; falling through would report the result to the AI twice.
    if (!spy::liveCentre(centre)) return;
    tObject& c = objectPool[centre];
    const int op = c.get<uint8_t>(OFS_SPY_OP) % kSpyOps;
    const bool success = c.get<uint8_t>(OFS_SPY_SUCCESS) != 0;
    const int32_t s = c.player;
    const int32_t t = c.get<uint8_t>(OFS_SPY_TARGET);
    switch (op % 6) {
    case SPYOP_INFO:
        notifySpy(centre, op, success, 0);
        reportVictim(t, op, success, c.get<uint8_t>(OFS_SPY_IDENTIFIED) != 0, s, false);
        // Information gathered on an ally leaves both players' statistics alone.
        if (!allied(s, t)) countStats(s, t, success);
        followUp(centre, op);
        break;
    case SPYOP_FOG: resolveFog(centre, op, success); break;
    case SPYOP_RESEARCH: resolveResearch(centre, op, success); return;
    case SPYOP_SIGHT: resolveSight(centre, op, success); break;
    case SPYOP_LOCK: resolveLock(centre, op, success); break;
    default: resolveIcbm(centre, op, success); return;
    }
    finishMission(centre, op, success, -1);
}

// Fog is aimed at a cell and not at a player, so no victim is told and no statistics are counted.
void cIntelligence::resolveFog(uint16_t centre, int op, bool success) {
    tObject& c = objectPool[centre];
    const int x = c.get<uint8_t>(OFS_SPY_X), y = c.get<uint8_t>(OFS_SPY_Y);
    if (success) {
        revealArea(c.player, x, y, tuning_.fogRadius, tuning_.fogRadius);
        tFxSpawn marker;
        marker.type = 204;
        marker.player = c.player;
        marker.x = uint8_t(x);
        marker.y = uint8_t(y);
        // The pixel centre of the cell, with cells 48 wide and 24 high: cell (10, 5) gives (504,
        // 132).
        marker.xPix = int16_t(x * 48 + 24);
        marker.yPix = int16_t(y * 24 + 12);
        createFx(marker);
    }
    notifySpy(centre, op, success, 0);
    followUp(centre, op);
}

void cIntelligence::resolveResearch(uint16_t centre, int op, bool success) {
    tObject& c = objectPool[centre];
    const int32_t s = c.player & 7, t = c.get<uint8_t>(OFS_SPY_TARGET);
    const int32_t side = spy::sideOf(centre) & 1;
    // Each player has two consecutive lists, one per side, of kStealListSize entries: player 3
    // with side 1 uses list 3 * 2 + 1 = 7. stealCount_ uses the same numbering without the list
    // size.
    uint8_t* list = &stealList_[(size_t(s) * 2 + size_t(side)) * kStealListSize];
    // The list is rebuilt on failure too, because its length goes to the spy's notice and to the
    // AI in either case. Without a research tree it is empty.
    const int32_t n = researchTree ? researchTree->listStealableResearch(s, t, side, list, kStealListSize) : 0;
    stealCount_[s * 2 + side] = std::clamp(n, 0, kStealListSize);
    // A success with something to take leaves the centre in the steal phase, which stealResearch
    // ends with a theft and pruneStealList ends when nothing is left. A success with an empty list
    // takes the other branch, since there would be nothing to choose from.
    if (success && n > 0) {
        notifySpy(centre, op, success, n);
        c.set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_STEAL);
        if (isLocalPlayer(s)) stealScroll_[side] = 0;
    } else {
        notifySpy(centre, op, success, n);
        // Statistics of this operation are counted at a theft only.
        reportVictim(t, op, success, false, s, false);
        followUp(centre, op);
    }
    finishMission(centre, op, success, n);
}

void cIntelligence::resolveSight(uint16_t centre, int op, bool success) {
    tObject& c = objectPool[centre];
    const int32_t s = c.player, t = c.get<uint8_t>(OFS_SPY_TARGET);
    if (success) {
        if (sightSpy) sightSpy->grant(s, t, tuning_.sightTicks);
        if (lista) lista->invalidateVisibility(t);
        if (isLocalPlayer(s) && intelligenceHooks.refreshRemembered) intelligenceHooks.refreshRemembered();
    }
    notifySpy(centre, op, success, 0);
    reportVictim(t, op, success, c.get<uint8_t>(OFS_SPY_IDENTIFIED) != 0, s, false);
    countStats(s, t, success);
    followUp(centre, op);
}

void cIntelligence::resolveLock(uint16_t centre, int op, bool success) {
    tObject& c = objectPool[centre];
    const int32_t s = c.player;
    // For LOCK the target byte is a set of players, one bit each, not a player number: 5 means
    // players 0 and 2.
    const uint32_t mask = c.get<uint8_t>(OFS_SPY_TARGET);
    const int x = c.get<uint8_t>(OFS_SPY_X), y = c.get<uint8_t>(OFS_SPY_Y);
    bool locked = false;
    if (success) {
        uint32_t now = 0;
        // What gets locked depends on the buildings standing in the area now, while the players
        // told and counted below come from the mask stored in the centre.
        if (findAreaBuilding(s, x, y, now) == 1) {
            lockAreaBuildings(s, x, y);
            locked = true;
        }
        revealArea(s, x, y, tuning_.areaRadius + 2, tuning_.areaRadius);
    }
    // A mission that succeeded but found nothing to lock still reveals the area, and the spy gets
    // box 4 with text 343 in place of the usual outcome box.
    if (!success || locked) notifySpy(centre, op, success, 0);
    else if (isLocalPlayer(s) && intelligenceHooks.postBox) intelligenceHooks.postBox(4, centre, 0, 343);
    const bool identified = c.get<uint8_t>(OFS_SPY_IDENTIFIED) != 0;
    for (int i = 0; i < kSpyPlayers; ++i) {
        if (!(mask >> i & 1)) continue;
        reportVictim(i, op, success, identified, s, false);
        ping(i, x, y);
        countStats(-1, i, success);
    }
    countStats(s, -1, success);
    followUp(centre, op);
}

// The ICBM: a credit operation destroys the first hostile missile, a virus
// takes it over and sends it to a random cell near the order's cell.
void cIntelligence::resolveIcbm(uint16_t centre, int op, bool success) {
    tObject& c = objectPool[centre];
    const int32_t s = c.player;
    const int slot = hostileMissile(s);
    const uint16_t missile = slot >= 0 ? battleMissiles().ids[slot] : 0;
    // The owner must be read before the missile is touched: destroyMissile frees the object and
    // retargetMissile makes the spy its owner, so a later read could name the wrong victim. It
    // stays -1 when there is no missile, which skips the victim's report and statistics.
    const int32_t owner = missile ? objectPool[missile].player : -1;
    bool taken = false;
    if (success && missile) {
        if (op == SPYOP_ICBM) destroyMissile(slot);
        else retargetMissile(slot, s, c.get<uint8_t>(OFS_SPY_X), c.get<uint8_t>(OFS_SPY_Y));
        taken = true;
    }
    notifySpy(centre, op, success, taken ? 1 : 0);
    if (owner >= 0) reportVictim(owner, op, success, c.get<uint8_t>(OFS_SPY_IDENTIFIED) != 0, s, false);
    countStats(s, owner, success);
    // Set directly and not through followUp, so an identified spy gets no follow-up phase here.
    c.set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_IDLE);
    finishMission(centre, op, success, -1);
}

void cIntelligence::destroyMissile(int slot) {
    // The id is copied first because the slot no longer stands for this missile once it is
    // unlisted. The AI event and the launcher's release need the object while it still exists, so
    // freeFx comes last.
    const uint16_t id = battleMissiles().ids[slot];
    tObject& m = objectPool[id];
    if (hookInstalled(intelligenceHooks.aiEvent, "intelligence.aiEvent"))
        intelligenceHooks.aiEvent(m.player, IAEVENT_MISSILE_LOST, id, 0, 0);
    releaseLauncher(id);
    unlistMissileAt(slot);
    if (objectLists) objectLists->freeFx(id);
}

void cIntelligence::retargetMissile(int slot, int32_t newOwner, int x, int y) {
    const uint16_t id = battleMissiles().ids[slot];
    tObject& m = objectPool[id];
    m.player = uint8_t(newOwner);
    // Told after the owner has changed, so that the sight lists work from the new one.
    if (lista) lista->noteAttackClassChanged(id);
    const int k = typeInfoOrEmpty(12).missileArea;
    // The order's cell is clamped into the interior first, so some draw always
    // lands inside and no cell keeps the machines drawing for ever.
    const int w = battleMapSize.width, h = battleMapSize.height;
    x = std::clamp(x, 1, w - 2);
    y = std::clamp(y, 1, h - 2);
    int tx, ty;
    do {
        // The target lies up to k cells from the order's cell on each axis. On a miss both
        // coordinates are drawn again, x before y; another order or number of draws would shift
        // the results of all later draws. Without a generator the offset is k - k = 0, and the
        // clamped cell is accepted at the first pass.
        tx = x + (rnd ? rnd->nextInt(2 * k + 1) : k) - k;  // draw: taken-over missile x
        ty = y + (rnd ? rnd->nextInt(2 * k + 1) : k) - k;  // draw: taken-over missile y
    } while (tx < 1 || tx > w - 2 || ty < 1 || ty > h - 2);
    // Start and end share the same x and the start is at the top edge, so the missile comes
    // straight down. Cell (20, 30) gives a line from (984, 0) to (984, 732).
    const int16_t sx = int16_t(tx * 48 + 24), ex = sx, ey = int16_t(ty * 24 + 12);
    m.set<int16_t>(OFS_FX_START_X, sx);
    m.set<int16_t>(OFS_FX_START_Y, 0);
    m.set<int16_t>(OFS_FX_END_X, ex);
    m.set<int16_t>(OFS_FX_END_Y, ey);
    m.set<uint8_t>(OFS_FX_TARGET_X, uint8_t(tx));
    m.set<uint8_t>(OFS_FX_TARGET_Y, uint8_t(ty));
    m.xCel = uint8_t(tx);
    m.yCel = uint8_t(ty);
    const tTypeInfo& t = typeInfoOrEmpty(m.tipo);
    // Centres the picture on the start point: a picture 40 wide starting at 984 is placed at 964.
    m.xPix = int16_t(sx - t.picWidth / 2);
    m.yPix = int16_t(0 - t.picHeight / 2);
    // The line is set up only now that its start and end points are stored in the object.
    initFxLine(id);
    battleMissiles().values[slot] = 1;
}

// --- the LOCK area ---------------------------------------------------------------------

// One building of the area: 1 (its owner's bit added) when it can be locked,
// 2 when it would be but its owner is out of the game or hidden.
int cIntelligence::classifyBuilding(uint16_t type, int32_t owner, int32_t spyPlayer, uint32_t& mask,
                                    int result) const {
    const tTypeInfo* t = typeInfo(type);
    // A building that does not count hands back the result so far unchanged, so a caller can pass
    // the result from cell to cell and keep what it has found.
    if (!t || t->kind != TYPEKIND_BUILDING || type == 21 || type == 46 || (type >= 257 && type <= 383)) return result;
    if (owner < 0 || owner >= kSpyPlayers || allied(owner, spyPlayer)) return result;
    const tPlayerInfo* info = players ? players->info(owner) : nullptr;
    if (players && players->battleStatus(owner) == PLSTATUS_PLAYING && info && !info->hidden) {
        mask |= 1u << owner;
        return 1;
    }
    // A lockable building outweighs a hidden one whatever the order: starting from 0, a hidden
    // owner gives 2, a playing one then gives 1, and further hidden ones leave it at 1.
    return result == 1 ? 1 : 2;
}

int cIntelligence::findAreaBuilding(int32_t spyPlayer, int x, int y, uint32_t& mask) const {
    mask = 0;
    int result = 0;
    if (!lista || !cellGrid) return 0;
    // A building covering several cells is classified once per cell. That does no harm, as setting
    // its owner's bit again changes nothing and the result stays the same.
    lista->forEachDiscCell(x, y, cLista::clampRadius(tuning_.areaRadius), [&](int cx, int cy) {
        const uint16_t id = cellGrid->objTer(cx, cy);
        if (id == 0 || !objectLists || !objectLists->isLive(id)) return;
        result = classifyBuilding(objectPool[id].tipo, objectPool[id].player, spyPlayer, mask, result);
    });
    return result;
}

void cIntelligence::lockAreaBuildings(int32_t spyPlayer, int x, int y) {
    if (!lista || !cellGrid) return;
    bool localHit = false;
    std::vector<uint16_t> done;  // a building covers several cells of the disc
    lista->forEachDiscCell(x, y, cLista::clampRadius(tuning_.areaRadius), [&](int cx, int cy) {
        const uint16_t id = cellGrid->objTer(cx, cy);
        if (id == 0 || !objectLists || !objectLists->isLive(id)) return;
        if (std::find(done.begin(), done.end(), id) != done.end()) return;
        tObject& b = objectPool[id];
        uint32_t mask = 0;
        // Starting from 0 each time makes the answer concern this building alone; a result carried
        // over from an earlier one would lock buildings that should be left out.
        if (classifyBuilding(b.tipo, b.player, spyPlayer, mask, 0) != 1) return;
        done.push_back(id);
        // The freeze counter has 16 bits: a lockTicks of 70000 is held at 65535 and does not wrap
        // round to 4464.
        b.freeze = uint16_t(std::clamp(tuning_.lockTicks, 0, 0xFFFF));
        b.flags |= OBJF_REDRAW;
        if (powerGrid) powerGrid->remove(id);
        if (isLocalPlayer(b.player)) localHit = true;
    });
    // Played once after the scan, however many of the local player's buildings were hit.
    if (localHit && intelligenceHooks.playSound) intelligenceHooks.playSound(295);
}

// --- theft -----------------------------------------------------------------------------

int32_t cIntelligence::stealCount(int32_t player, int32_t side) const {
    // A player or side out of range has an empty list. stealEntry depends on this: its index check
    // then fails for every index, and it returns -1 without touching the array.
    if (player < 0 || player >= kSpyPlayers || (side != 0 && side != 1)) return 0;
    return stealCount_[player * 2 + side];
}

int32_t cIntelligence::stealEntry(int32_t player, int32_t side, int32_t index) const {
    if (index < 0 || index >= stealCount(player, side)) return -1;
    return stealList_[(size_t(player) * 2 + size_t(side)) * kStealListSize + size_t(index)];
}

// Only a research on the centre's steal list can be taken: an order naming
// any other id (a modified client) is ignored.
void cIntelligence::stealResearch(uint16_t centre, int32_t research) {
    if (!spy::liveCentre(centre)) return;
    tObject& c = objectPool[centre];
    // The phase check also makes a repeated order harmless: the first theft sets the centre to
    // idle, so a second one finds nothing to do.
    if (c.get<uint8_t>(OFS_SPY_PHASE) != SPYPHASE_STEAL) return;
    const int32_t s = c.player & 7, t = c.get<uint8_t>(OFS_SPY_TARGET), side = spy::sideOf(centre) & 1;
    bool listed = false;
    for (int32_t i = 0; i < stealCount(s, side); ++i) listed = listed || stealEntry(s, side, i) == research;
    if (!listed) return;
    if (researchTree) researchTree->grantResearch(research, s);
    if (isLocalPlayer(s) && intelligenceHooks.withdrawBoxes) intelligenceHooks.withdrawBoxes(2, centre);
    const bool success = c.get<uint8_t>(OFS_SPY_SUCCESS) != 0;
    reportVictim(t, c.get<uint8_t>(OFS_SPY_OP), success, false, s, true);
    // Research statistics are counted here, when something is really taken, and not when the
    // mission resolves. Thefts from allies are left out.
    if (!allied(s, t)) countStats(s, t, success);
    c.set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_IDLE);
    spy::redraw(centre);
}

void cIntelligence::pruneStealList(uint16_t centre) {
    if (!spy::liveCentre(centre)) return;
    tObject& c = objectPool[centre];
    const int32_t s = c.player & 7, side = spy::sideOf(centre) & 1;
    uint8_t* list = &stealList_[(size_t(s) * 2 + size_t(side)) * kStealListSize];
    // A reference into stealCount_, so the assignment further down updates the stored count.
    int32_t& n = stealCount_[s * 2 + side];
    int32_t kept = 0;
    // Packs the list in place, keeping its order. kept never runs ahead of i, so no unread entry
    // is overwritten: 4, 9, 12 with 9 completed becomes 4, 12 and a count of 2. Bytes past the
    // count are left as they were, yet syncChecksum still hashes them.
    for (int32_t i = 0; i < n; ++i)
        if (!(researchTree && researchTree->isCompleted(list[i], s))) list[kept++] = list[i];
    const bool removed = kept != n;
    n = kept;
    if (removed && isLocalPlayer(s)) {
        stealScroll_[side] = 0;
        if (intelligenceHooks.stealListChanged) intelligenceHooks.stealListChanged();
    }
    // Applies whether this call emptied the list or it was empty already: with nothing left to
    // choose, the steal phase could not end by a theft.
    if (n == 0) {
        c.set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_IDLE);
        spy::redraw(centre);
        spy::tellLocal(s, spy::tText(237), spy::tSound(235));
    }
}

// --- cancellation and viruses ----------------------------------------------------------

void cIntelligence::cancelMission(uint16_t centre) {
    if (!spy::liveCentre(centre)) return;
    const tObject& c = objectPool[centre];
    // Only a running mission is refunded, so a cancel order arriving after the mission has
    // resolved pays nothing back.
    if (c.get<uint8_t>(OFS_SPY_PHASE) != SPYPHASE_RUNNING) return;
    const int op = c.get<uint8_t>(OFS_SPY_OP);
    // The refund comes before endMission sets the phase to idle; a second cancel then fails the
    // phase check and cannot pay twice. The test on op keeps the index inside the cost table.
    if (economy && op < kSpyOps) economy->credit(c.player, tuning_.opCost[op], CRED_INTEL);
    endMission(centre);
}

void cIntelligence::endMission(uint16_t centre) {
    if (!spy::liveCentre(centre)) return;
    tObject& c = objectPool[centre];
    // Gives no money back, and leaves the steal and follow-up phases as they are.
    if (c.get<uint8_t>(OFS_SPY_PHASE) == SPYPHASE_RUNNING) c.set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_IDLE);
    spy::redraw(centre);
}

// At or above the type's maximum nothing more is queued (a stock already past
// it, as a changed type could leave, is refused the same way).
void cIntelligence::makeVirus(uint16_t centre, bool) {
    if (!spy::liveCentre(centre)) return;
    tObject& c = objectPool[centre];
    const int32_t s = c.player;
    const int queued = c.get<uint8_t>(OFS_VIRUS_QUEUED), ready = c.get<uint8_t>(OFS_VIRUS_READY);
    const tTypeInfo* t = c.info();
    const int max = t ? t->virusLimit() : 0;
    // Queued and finished viruses share one limit: with a maximum of 5, 2 queued and 3 ready
    // refuse another. A type without information has a maximum of 0, so it can never queue any.
    if (queued + ready >= max) {
        spy::tellLocal(s, spy::tText(238), spy::tSound(232));
        return;
    }
    if (!economy || economy->available(s) < tuning_.virusPrice) {
        spy::tellLocal(s, spy::tText(361), spy::tSound(232));
        return;
    }
    // The price is paid on queueing, not on completion, which is why cancelVirus pays back for
    // each queued virus it removes.
    economy->debit(s, tuning_.virusPrice, CRED_INTEL);
    // Only the first of the queue starts from zero; adding another must not throw away the
    // progress of the one being built.
    if (queued == 0) c.set<uint16_t>(OFS_VIRUS_PROGRESS, 0);
    c.set<uint8_t>(OFS_VIRUS_QUEUED, uint8_t(queued + 1));
    spy::redraw(centre);
}

void cIntelligence::cancelVirus(uint16_t centre, int n) {
    if (!spy::liveCentre(centre)) return;
    tObject& c = objectPool[centre];
    const int queued = c.get<uint8_t>(OFS_VIRUS_QUEUED);
    if (queued == 0) return;
    // -1 empties the queue and refunds all of it: 3 queued at a price of 500 return 1500. Any
    // other n removes a single virus, and 0 also restarts the progress, while the rest leave the
    // current build running.
    if (n == -1) {
        if (economy) economy->credit(c.player, queued * tuning_.virusPrice, CRED_INTEL);
        c.set<uint8_t>(OFS_VIRUS_QUEUED, 0);
        c.set<uint16_t>(OFS_VIRUS_PROGRESS, 0);
        return;
    }
    if (economy) economy->credit(c.player, tuning_.virusPrice, CRED_INTEL);
    c.set<uint8_t>(OFS_VIRUS_QUEUED, uint8_t(queued - 1));
    if (n == 0) c.set<uint16_t>(OFS_VIRUS_PROGRESS, 0);
    spy::redraw(centre);
}

// Starts the current virus over without touching the queue or the money.
void cIntelligence::resetVirusBuild(uint16_t centre) {
    if (!spy::liveCentre(centre)) return;
    tObject& c = objectPool[centre];
    if (c.get<uint8_t>(OFS_VIRUS_QUEUED) > 0) c.set<uint16_t>(OFS_VIRUS_PROGRESS, 0);
}
