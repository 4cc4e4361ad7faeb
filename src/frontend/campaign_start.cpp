// Campaign start, packed and file maps of a campaign, and the next map after
// a won mission.
#include "frontend/campaign_start.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/app_state.h"
#include "base/empty_hook.h"
#include "base/random.h"
#include "frontend/menu.h"
#include "frontend/profiles.h"
#include "frontend/screens.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "world/map/map_info_reader.h"

namespace {

bool isMission(int32_t kind) { return kind == CAMPAIGN_ENTRY_MAP || kind == CAMPAIGN_ENTRY_MAP_B; }
int32_t entryCount(const tCampaignTrack& t) { return t.count < 0 ? 0 : t.count > kCampaignEntries ? kCampaignEntries : t.count; }

bool hasProgress(const tCampaignTrack& t, const tCampaignProgress* p) {
    for (int32_t i = 0; i < entryCount(t); ++i)
        if (p[i].flag != CAMPAIGN_LOCKED) return true;
    return false;
}

// The last map entry of the track has been passed.
bool isFinished(const tCampaignTrack& t, const tCampaignProgress* p) {
    for (int32_t i = entryCount(t) - 1; i >= 0; --i)
        if (t.entries[i].kind == CAMPAIGN_ENTRY_MAP) return p[i].flag == CAMPAIGN_DONE;
    return false;
}

// Marks entries from `from` passed while they are no map, and the first map
// after them current; its index, or -1 when the track holds none.
int32_t openFirstMission(const tCampaignTrack& t, tCampaignProgress* p, int32_t from) {
    int32_t i = from;
    for (; i < entryCount(t) && t.entries[i].kind != CAMPAIGN_ENTRY_MAP; ++i) p[i].flag = CAMPAIGN_DONE;
    if (i >= entryCount(t)) return -1;
    p[i].flag = CAMPAIGN_OPEN;
    return i;
}

int32_t newSeed() { return cRandom::seedFromClock(uint32_t(plat::tickCount())); }

// The side of map player `player` among the map's records, -1 when it has none.
int32_t sideOfRecord(const tMapInfo& map, uint8_t player) {
    for (int i = 0; i < map.allCount && i < kMapInfoSlots; ++i)
        if (map.allSlots[i].player == player) return map.allSlots[i].side;
    return -1;
}

bool isHumanRecord(const tMapInfo& map, uint8_t player) {
    for (int i = 0; i < map.humanCount && i < kMapInfoSlots; ++i)
        if (map.humanSlots[i].player == player) return true;
    return false;
}

void setSlot(tPlayerSlot& slot, int32_t netId, const char* name, uint8_t mapPlayer, uint8_t side, uint8_t kind) {
    std::memset(&slot, 0, sizeof slot);
    slot.netId = netId;
    std::snprintf(slot.name, sizeof slot.name, "%s", name);
    slot.mapPlayer = mapPlayer, slot.side = side, slot.kind = kind;
}

// The packed map into mapInfo and the fields every packed map sets.
bool openPacked(const char* name) {
    if (!menuHooks.openPackedMap) {
        reportEmptyHook("menu.openPackedMap");
        return false;
    }
    if (!menuHooks.openPackedMap(name, &appState.mapInfo) || appState.mapInfo.humanCount == 0) return false;
    tGameSetup& s = appState.gameSetup;
    std::snprintf(s.mapFile, sizeof s.mapFile, "%s", name);
    s.packedMapFlag = 1, s.fromSave = 0, s.gameType = 0, s.pauseRule = 4;
    return true;
}

// Single player: the player alone on the map's first human record.
void seatSinglePlayer() {
    tGameSetup& s = appState.gameSetup;
    s.randomSeed = newSeed();
    s.hostId = s.localId = 0;
    const tMapSlot first = appState.mapInfo.humanSlots[0];
    setSlot(s.slots[0], 0, appState.playerName, first.player, first.side, PLKIND_HUMAN);
    s.slotCount = 1;
}

}  // namespace

int32_t campaignStartEntry(const tCampaignTrack tracks[kCampaignTracks],
                           tCampaignProgress progress[kCampaignTracks][kCampaignEntries], int32_t track,
                           bool (*ask)(int question)) {
    if (track < 1 || track > kCampaignTracks) return CAMPAIGN_STOP;
    const tCampaignTrack& t = tracks[track - 1];
    tCampaignProgress* p = progress[track - 1];
    if (hasProgress(t, p)) return CAMPAIGN_TO_LIST;
    if (track == 1) {
        if (entryCount(t) == 0) return CAMPAIGN_NO_MISSION;
        p[0].flag = CAMPAIGN_DONE;
        const int32_t first = openFirstMission(t, p, 1);
        // The opening entry is offered only when it is a mission itself: a
        // text or video there cannot be played as a battle.
        if (isMission(t.entries[0].kind) && ask(131)) return 0;
        return first >= 0 ? first : CAMPAIGN_NO_MISSION;
    }
    const bool firstDone = isFinished(tracks[0], progress[0]);
    if (track == 2 && !firstDone && !ask(132)) return CAMPAIGN_STOP;
    if (track == 3 && !(firstDone && isFinished(tracks[1], progress[1])) && !ask(133)) return CAMPAIGN_STOP;
    const int32_t first = openFirstMission(t, p, 0);
    return first >= 0 ? first : CAMPAIGN_NO_MISSION;
}

int setupPackedMap(const char* name) {
    if (!openPacked(name)) return 0;
    tGameSetup& s = appState.gameSetup;
    s.aiDifficulty = uint8_t(menuHooks.settingsDifficulty ? menuHooks.settingsDifficulty() : 0);
    if (s.singlePlayer) {
        seatSinglePlayer();
        return 1;
    }
    // A co-op game: the partner's slot shares the record; the game room
    // fills its id and name when the partner joins.
    const tMapSlot first = appState.mapInfo.humanSlots[0];
    setSlot(s.slots[0], s.localId, appState.playerName, first.player, first.side, PLKIND_HUMAN);
    setSlot(s.slots[1], 0, "", first.player, first.side, PLKIND_HUMAN);
    s.slotCount = 2;
    return 1;
}

int32_t continueWithNextMap(const char* name) {
    return appState.gameSetup.campaignTrack ? setupNextPackedMap(name) : setupNextFileMap(name);
}

int32_t setupNextPackedMap(const char* name) {
    if (!openPacked(name)) return NEXT_MAP_UNREADABLE;
    tGameSetup& s = appState.gameSetup;
    if (s.singlePlayer) {
        seatSinglePlayer();
        return NEXT_MAP_OK;
    }
    // Both machines hold the same seed and ids already: only the seats move.
    const tMapSlot first = appState.mapInfo.humanSlots[0];
    for (int k = 0; k < 2; ++k) s.slots[k].mapPlayer = first.player, s.slots[k].side = first.side;
    s.slotCount = 2;
    return NEXT_MAP_OK;
}

namespace {

// Multiplayer: the slots whose records the new map offers to humans stay,
// in order, with the record's side. A computer slot stays a computer.
int32_t keepSeatedSlots() {
    tGameSetup& s = appState.gameSetup;
    const int count = s.slotCount < kPlayerSlots ? s.slotCount : kPlayerSlots;
    int kept = 0;
    bool local = false, host = false;
    for (int k = 0; k < count; ++k) {
        tPlayerSlot slot = s.slots[k];
        if (!isHumanRecord(appState.mapInfo, slot.mapPlayer)) continue;
        slot.side = uint8_t(sideOfRecord(appState.mapInfo, slot.mapPlayer) == 1 ? 1 : 0);
        local = local || slot.netId == s.localId;
        host = host || slot.netId == s.hostId;
        s.slots[kept++] = slot;
    }
    s.slotCount = uint8_t(kept);
    return local && host ? NEXT_MAP_OK : NEXT_MAP_NO_SEAT;
}

}  // namespace

int32_t setupNextFileMap(const char* name) {
    char plain[256];
    std::snprintf(plain, sizeof plain, "%s", name);
    stripPath(plain);
    std::string path = plain;
    if (!menuHooks.findMapFile) reportEmptyHook("menu.findMapFile");
    if (!plain[0] || !menuHooks.findMapFile || !menuHooks.findMapFile(path)) return NEXT_MAP_UNREADABLE;
    if (path.size() >= sizeof appState.gameSetup.mapFile || !readMapInfo(path.c_str(), &appState.mapInfo, 1))
        return NEXT_MAP_UNREADABLE;
    tGameSetup& s = appState.gameSetup;
    // The file found (its case as the disk spells it) by its plain name.
    std::snprintf(plain, sizeof plain, "%s", path.c_str());
    stripPath(plain);
    std::snprintf(s.mapFile, sizeof s.mapFile, "%s", plain);
    s.packedMapFlag = 0, s.fromSave = 0, s.gameType = 0, s.pauseRule = 4;
    if (!s.singlePlayer) return keepSeatedSlots();
    const uint8_t player = s.slots[0].mapPlayer;
    if (s.slotCount == 0 || !isHumanRecord(appState.mapInfo, player)) return NEXT_MAP_NO_SEAT;
    s.randomSeed = newSeed();
    const int32_t side = sideOfRecord(appState.mapInfo, player);
    setSlot(s.slots[0], 0, appState.playerName, player, uint8_t(side == 1 ? 1 : 0), PLKIND_HUMAN);
    // The computer slots of the last map named records of that map.
    s.slotCount = 1;
    return NEXT_MAP_OK;
}

void findCampaignEntry(const char* name, int32_t kind, uint8_t* entry) {
    const int32_t track = appState.gameSetup.campaignTrack;
    const tCampaignLists* lists = menuHooks.campaignLists ? menuHooks.campaignLists() : nullptr;
    if (track < 1 || track > kCampaignTracks || !lists) {
        std::memset(entry, 0, sizeof(tCampaignEntry));
        return;
    }
    const tCampaignTrack& t = lists->tracks[track - 1];
    for (int32_t i = 0; i < entryCount(t); ++i) {
        tCampaignEntry e;
        std::memcpy(&e, &t.entries[i], sizeof e);
        const bool kindFits = kind <= 1 ? isMission(e.kind)
                              : kind <= 3 ? (e.kind == CAMPAIGN_ENTRY_TEXT || e.kind == CAMPAIGN_ENTRY_TEXT_B)
                                          : e.kind == kind;
        if (kindFits && plat::equalsIgnoringCase(plat::fieldText(e.name, sizeof e.name), plat::fieldText(name, sizeof e.name))) {
            std::memcpy(entry, &e, sizeof e);
            return;
        }
    }
}

namespace {

cMenu* askingMenu = nullptr;
bool askYesNo(int question) { return askingMenu->messageBox(menuText(question), 1, nullptr) == BOX_YES; }

void saveSettings() {
    if (menuHooks.savePlayerSettings) menuHooks.savePlayerSettings();
    else reportEmptyHook("menu.savePlayerSettings");
}

std::string entryName(const tCampaignTrack& t, int32_t i) {
    char name[kCampaignNameSize + 1] = {};
    std::memcpy(name, t.entries[i].name, kCampaignNameSize);
    return name;
}


}  // namespace

void startCampaign(cMenu& m, int32_t track) {
    tGameSetup& s = appState.gameSetup;
    const tCampaignLists* lists = menuHooks.campaignLists ? menuHooks.campaignLists() : nullptr;
    tPlayerSettings* settings = menuHooks.playerSettings ? menuHooks.playerSettings() : nullptr;
    if (!lists || !settings || track < 1 || track > kCampaignTracks) {
        if (!lists || !settings) reportEmptyHook("menu.campaignLists");
        return;
    }
    s.campaignTrack = uint8_t(track);
    s.packedMapFlag = 1;
    askingMenu = &m;
    const int32_t entry = campaignStartEntry(lists->tracks, settings->progress, track, askYesNo);
    const tCampaignTrack& t = lists->tracks[track - 1];
    if (entry == CAMPAIGN_TO_LIST) return m.changeScreen(SCREEN_MISSIONS);
    if (entry == CAMPAIGN_STOP) return;
    saveSettings();
    const int32_t modeMenu = s.singlePlayer ? SCREEN_SINGLE : SCREEN_MULTI;
    if (entry < 0 || !setupPackedMap(entryName(t, entry).c_str())) {
        // The player has just said Yes to this track: going back without a
        // word would look as if the answer were lost.
        m.messageBox(menuText(142), 3, nullptr);
        return m.changeScreen(modeMenu);
    }
    if (!s.singlePlayer) return hostCoopGame(m, 1);
    s.hostId = s.localId = 0;
    openingSequence(m);
}

void hostCoopGame(cMenu& m, int32_t playIntro) {
    if (menuHooks.onlineRequestPending && menuHooks.onlineRequestPending()) return;
    m.boxMode = 1;
    std::snprintf(m.nameText, sizeof m.nameText, "%s", appState.playerName);
    std::memset(m.passwordText, 0, sizeof m.passwordText);
    if (m.messageBox(menuText(212), 4, nullptr) != BOX_OK) return;
    if (!isSessionNameValid(m.nameText)) return void(m.messageBox(menuText(213), 3, nullptr));
    appState.sessionMaxPlayers = 2;
    // The password leaves the menu's field once the room has it.
    char password[sizeof m.passwordText + 1] = {};
    std::memcpy(password, m.passwordText, sizeof m.passwordText);
    std::memset(m.passwordText, 0, sizeof m.passwordText);
    tGameSetup& s = appState.gameSetup;
    int32_t hostId = 0, localId = 0;
    const bool announced = announceHostedGame(m, m.nameText, password);
    if (announced && !menuHooks.hostGameRoom) reportEmptyHook("menu.hostGameRoom");
    const int hosted = announced && menuHooks.hostGameRoom &&
                       menuHooks.hostGameRoom(m.nameText, password, playIntro, &hostId, &localId);
    std::memset(password, 0, sizeof password);
    if (!announced) return;
    if (!hosted) {
        m.messageBox(menuText(46), 3, nullptr);
        return m.changeScreen(SCREEN_MULTI);
    }
    s.hostId = hostId, s.localId = localId;
    s.slots[0].netId = localId;
    m.changeScreen(SCREEN_COOP_WAIT);
}
