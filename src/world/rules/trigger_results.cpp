// Countdown timer texts, switches carried between maps, flag areas and the
// resolution of battle results.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/game_setup.h"
#include "base/string_table.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/map/battle_map.h"
#include "world/map/locations.h"
#include "world/player_table.h"
#include "world/rules/trigger_evaluation.h"

namespace {

constexpr int32_t kResultPicture = 52;
constexpr int32_t kTextDefeated = 436, kTextDefeatedPair = 437, kTextOtherWon = 446, kTextFlagTaken = 447;
constexpr int32_t kTextAlliesLeft = 448;
constexpr uint16_t kFlagType = 62, kCarriedFlagType = 186;
constexpr int32_t kCauseEliminated = 3;
// The largest time "mm:ss" can show in the 9-byte text: 99999:59.
constexpr int32_t kLongestShownTimer = 99999 * 300 + 59 * 5;

const char* text(int32_t k) { return strings ? (*strings)[k] : ""; }
int32_t playerCount() { return players ? std::min<int32_t>(players->count(), kTriggerPlayers) : 0; }
int32_t gameType() { return battleMap ? battleMap->gameType : 0; }

void setResultText(int32_t p, const char* t) {
    tPlayerState* s = players->state(p);
    if (!s) return;
    std::snprintf(s->resultText, sizeof s->resultText, "%s", t);
    s->resultCode = kResultPicture;
}

// Whether a human player is still in the battle.
bool humanPlaying() {
    for (int32_t p = 0; p < playerCount(); ++p)
        if (players->kind(p) == PLKIND_HUMAN && players->battleStatus(p) == PLSTATUS_PLAYING) return true;
    return false;
}

// Every pair of players still in the battle is allied (true with one left).
bool onlyAlliesPlaying() {
    for (int32_t a = 0; a < playerCount(); ++a) {
        if (players->battleStatus(a) != PLSTATUS_PLAYING) continue;
        for (int32_t b = a + 1; b < playerCount(); ++b)
            if (players->battleStatus(b) == PLSTATUS_PLAYING && players->relation(a, b) != STATUS_ALLY) return false;
    }
    return true;
}

// A player has left the battle (both humans of a shared one).
bool someoneLeft() {
    for (int32_t p = 0; p < playerCount(); ++p)
        if (players->hasQuit(p)) return true;
    return false;
}

// The battle's end: 25 turns on, the simulation stands still.
void endBattleSoon() {
    const int32_t turn = triggerResultHooks.currentTurn ? triggerResultHooks.currentTurn() : 0;
    if (triggerResultHooks.setEndTick) triggerResultHooks.setEndTick(turn + 25);
}

void decide(int32_t p, int32_t status) {
    players->setBattleStatus(status, p);
    tPlayerState* s = players->state(p);
    s->controlMode = 2;
    s->finished = 1;
    s->outcome = status == PLSTATUS_LOST ? 1 : 0;
    const int32_t turn = triggerResultHooks.currentTurn ? triggerResultHooks.currentTurn() : 0;
    if (triggerResultHooks.resultDecided) triggerResultHooks.resultDecided(p, status == PLSTATUS_WON, turn);
}

// Every object of the player on the map stands.
void standDown(int32_t p) {
    if (!objectLists || !triggerResultHooks.queueGuard || !objectLists->beginNestedUnitWalk()) return;
    for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit())
        if (objectPool[id].player == p && objectPool[id].state != ST_DYING) triggerResultHooks.queueGuard(id);
    objectLists->endNestedUnitWalk();
}

void announceDefeat(int32_t p) {
    const tPlayerInfo* i = players->info(p);
    if (!i || i->hidden || !triggerResultHooks.announce) return;
    char line[160];
    if (i->shared) std::snprintf(line, sizeof line, "%.32s & %.32s %s", i->name, i->secondName, text(kTextDefeatedPair));
    else std::snprintf(line, sizeof line, "%.32s %s", i->name, text(kTextDefeated));
    triggerResultHooks.announce(line);
}

void endLocal(int32_t p, int32_t defeat) {
    const tPlayerState* s = players->state(p);
    appState.battleResult[0] = defeat;
    if (triggerResultHooks.endLocalBattle) triggerResultHooks.endLocalBattle(s->resultCode, s->resultText, defeat);
}

}  // namespace

const char* cTriggers::formatTimer(int32_t timer, char* dest) {
    const int32_t t = timerIndex(timer) ? cdTimer[timer] : -1;
    if (t < 0) std::memcpy(timerText, "00:00", 6);
    // A value restored from a saved game may be anything: the text stays within its 9 bytes.
    else {
        const int32_t shown = std::min(t, kLongestShownTimer);
        std::snprintf(timerText, sizeof timerText, "%02u:%02u", unsigned(shown / 300) % 100000u,
                      unsigned(shown / 5) % 60u);
    }
    if (dest) std::memcpy(dest, timerText, sizeof timerText);
    return timerText;
}

uint16_t cTriggers::packCampaignSwitches() const {
    uint16_t word = 0;
    for (int i = 0; i < 16; ++i)
        if (sw[kCarriedSwitchFirst + i]) word = uint16_t(word | (1u << i));
    return word;
}

void cTriggers::unpackCampaignSwitches(uint16_t word) {
    for (int i = 0; i < 16; ++i) sw[kCarriedSwitchFirst + i] = uint8_t((word >> i) & 1);
}

void cTriggers::flagAreaCentre(int32_t player, int32_t& x, int32_t& y) const {
    const int32_t id = player >= 0 && player < kTriggerPlayers ? flagArea[player].location : 0;
    if (locations) locations->centre(id, x, y);
    else x = y = 0;
}

// A captured flag: the switch of the area, or the flag owner's defeat.
void cTriggers::flagTaken(int32_t taker, int32_t owner, uint16_t flag, bool carried) {
    const uint8_t s = flagArea[taker].sw;
    if (s != 0) {
        sw[s] = 1;
        return;
    }
    result[owner] = BAT_DERROTA;
    capturer[owner] = uint8_t(taker);
    setResultText(owner, text(kTextFlagTaken));
    if (carried) dropCarriedObject(flag, gameType() == 0);
    else destroyObject(flag, taker, kCauseEliminated);
}

void cTriggers::checkFlagAreas() {
    if (!players || !locations) return;
    for (int32_t p = 0; p < playerCount(); ++p) {
        if (players->battleStatus(p) != PLSTATUS_PLAYING || flagArea[p].location == 0) continue;
        locations->beginObjects(flagArea[p].location);
        for (uint16_t id = locations->nextObject(flagArea[p].location); id != 0;
             id = locations->nextObject(flagArea[p].location)) {
            const tObject& o = objectPool[id];
            const int32_t q = o.player;
            if (o.tipo == kFlagType && q != p && q < playerCount() && players->relation(p, q) == STATUS_ENEMY) {
                flagTaken(p, q, id, false);
                continue;
            }
            if ((o.tipo != 1 && o.tipo != 31) || q != p || o.state == ST_DYING) continue;
            const uint16_t c = o.get<uint16_t>(OFS_CARRIED_OBJECT);
            if (!isObjectIdInRange(c) || objectPool[c].tipo != kCarriedFlagType) continue;
            const int32_t owner = objectPool[c].player;
            if (owner != p && owner < playerCount()) flagTaken(p, owner, c, true);
        }
    }
    if (gameType() == 4) destroyCapturedPlayers();
}

// Game type 4: a player whose flag was taken loses every object at once.
void cTriggers::destroyCapturedPlayers() {
    for (int32_t i = 0; i < playerCount(); ++i) {
        if (players->battleStatus(i) != PLSTATUS_PLAYING || result[i] != BAT_DERROTA) continue;
        if (objectLists && objectLists->beginNestedUnitWalk()) {
            for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit())
                if (objectPool[id].player == i && objectPool[id].state != ST_DYING)
                    destroyObject(id, capturer[i], kCauseEliminated);
            objectLists->endNestedUnitWalk();
        }
        players->setObjectiveStatus(3, 0, i);
    }
}

void cTriggers::resolveResults() {
    if (!players) return;
    const int32_t n = playerCount();
    bool winner = false;
    for (int32_t p = 0; p < n; ++p) winner = winner || result[p] == BAT_VITORIA;
    if (winner)
        for (int32_t p = 0; p < n; ++p)
            if (result[p] == BAT_CONTINUE) {
                result[p] = BAT_DERROTA;
                setResultText(p, text(kTextOtherWon));
            }
    for (int32_t j = 0; j < n; ++j) {
        if (players->battleStatus(j) != PLSTATUS_PLAYING) continue;
        if (result[j] == BAT_DERROTA) loses(j, !winner);
        else if (result[j] == BAT_VITORIA) wins(j);
    }
    for (auto& r : result) r = BAT_CONTINUE;
}

// The built-in rule sets end a game that every enemy has left through their
// all-allied victory rule. A scenario map decides with its own triggers, and
// one without such a rule would keep the players who stay in a battle nobody
// can win: a player leaving is outside the scenario's hands, so the game
// decides it as the built-in sets do. It runs after the map's own rules, so a
// map that has such a rule decides with its own texts and objective states.
// Only a leaving counts (the quit flags, kept in saved games too): a defeat
// that the scenario's triggers dealt leaves the rest of its story to them. A
// campaign mission is won only by its own rules (a win records progress),
// and a battle with no human left playing is decided by its triggers alone.
void cTriggers::winForThoseWhoStay() {
    if (!players || gameType() != 0 || appState.gameSetup.campaignTrack != 0) return;
    if (!someoneLeft() || !humanPlaying() || !onlyAlliesPlaying()) return;
    for (int32_t p = 0; p < playerCount(); ++p) {
        if (players->battleStatus(p) != PLSTATUS_PLAYING) continue;
        result[p] = BAT_VITORIA;
        setResultText(p, text(kTextAlliesLeft));
    }
    resolveResults();
}

void cTriggers::loses(int32_t j, bool announced) {
    if (triggerResultHooks.forgetPlayer) triggerResultHooks.forgetPlayer(j);
    decide(j, PLSTATUS_LOST);
    // With the last human out the battle has nobody left to play it: it
    // stops as after a win, and does not run on behind the defeat box.
    if (players->kind(j) == PLKIND_HUMAN && !humanPlaying()) endBattleSoon();
    if (gameType() >= 1 && gameType() <= 4) standDown(j);
    if (announced) announceDefeat(j);
    if (isLocalPlayer(j)) endLocal(j, 1);
}

void cTriggers::wins(int32_t j) {
    decide(j, PLSTATUS_WON);
    endBattleSoon();
    if (!isLocalPlayer(j)) return;
    endLocal(j, 0);
    if (triggerResultHooks.recordVictory) triggerResultHooks.recordVictory(appState.nextMapName);
}

void presetCarriedSwitches(cTriggers& t, int32_t campaignTrack, const char* mapName) {
    const auto word = triggerResultHooks.campaignSwitches;
    if (campaignTrack != 0) t.unpackCampaignSwitches(word ? word(campaignTrack, mapName) : 0);
    else if (appState.carrySwitches) t.unpackCampaignSwitches(appState.carriedSwitches);
    appState.carrySwitches = 0;
}
