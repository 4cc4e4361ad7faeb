// The saved-game lists of the load screens, and the set-up of a battle that
// resumes a save.
#include "frontend/saved_games.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/app_state.h"
#include "base/log_file.h"
#include "frontend/list_box.h"
#include "frontend/profiles.h"
#include "platform/files.h"
#include "platform/text.h"
#include "save/save_control.h"
#include "save/save_header.h"
#include "save/save_rows.h"
#include "world/map/map_info_reader.h"

namespace {

// The path of one of the player's saves. The name must be a plain file name
// with the save suffix: a name read from a header or typed never reaches
// another folder or another kind of file.
std::string savePath(const char* fileName) {
    const std::string folder = playerFolderOf(appState.playerName);
    if (folder.empty() || !plat::isPlainName(fileName) || !isSaveFileName(fileName)) return {};
    return plat::joinPath(folder, fileName);
}

}  // namespace

int listSavedGames(int kind, std::vector<tListedSave>& out, cListBox* box) {
    out.clear();
    if (box) box->clear();
    const std::string folder = playerFolderOf(appState.playerName);
    if (folder.empty()) return 0;
    for (const tSaveRow& save : saveRows(folder, kind == 1 ? 1 : 0)) {
        out.push_back({save.text, save.fileName});
        if (box) box->add(out.back().shownName.c_str(), int32_t(out.size() - 1));
    }
    return int(out.size());
}

int deleteSavedGame(const char* fileName) {
    const std::string path = savePath(fileName);
    return !path.empty() && plat::removeFile(path) ? 1 : 0;
}

int setupFromSave(const char* fileName) {
    const std::string path = savePath(fileName);
    tSaveHeader header;
    if (path.empty() || !readSaveHeader(path, header)) return 0;
    tGameSetup& setup = appState.gameSetup;
    setup = header.gameSetup;
    appState.mapInfo = header.mapInfo;
    setup.randomSeed = header.seed;
    setup.savedTick = header.tick;
    setup.fromSave = 1;
    // The battle reaches the save again by the file's own name.
    std::memset(setup.saveName, 0, sizeof setup.saveName);
    std::snprintf(setup.saveName, sizeof setup.saveName, "%s", fileName);
    std::memcpy(appState.battleTimeText, header.clockText, sizeof appState.battleTimeText);
    return 1;
}

namespace {

// The maps folder's file the save names, when it carries the save's map id.
bool namedMapHasId(const std::string& folder, const uint8_t* id) {
    const std::string name(plat::fieldText(appState.gameSetup.mapFile, sizeof appState.gameSetup.mapFile));
    if (!plat::isPlainName(name.c_str())) return false;
    auto info = std::make_unique<tMapInfo>();
    return readMapInfo(plat::joinPath(folder, name).c_str(), info.get(), 0) &&
           std::memcmp(info->mapId, id, sizeof info->mapId) == 0;
}

// A file map is looked for by its id: the save may have been made before
// the map moved to another folder. Maps may share an id (made without one):
// the file the save names is taken first when its id matches.
bool findSavedMap() {
    if (appState.gameSetup.packedMapFlag) return true;
    std::string path;
    uint8_t id[16];
    std::memcpy(id, appState.mapInfo.mapId, sizeof id);
    const std::string folder = plat::joinPath(pathApp, "Maps");
    if (namedMapHasId(folder, id)) return true;
    if (!findMapById(path, folder, id) || path.size() >= sizeof appState.gameSetup.mapFile) return false;
    // The battle opens only a plain file name of the maps folder itself.
    char name[sizeof appState.gameSetup.mapFile];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    stripPath(name);
    if (plat::joinPath(folder, name) != path) return false;
    std::snprintf(appState.gameSetup.mapFile, sizeof appState.gameSetup.mapFile, "%s", name);
    return true;
}

}  // namespace

namespace {

// The slot the loading player takes over: the human slot of the player's
// name; else, for a save written without it (a headless run, a battle
// started before a player was chosen), the human slot of the saved game's
// own local player; -1 when there is none.
int playersSlot(const tGameSetup& setup, int count) {
    int local = -1;
    for (int i = 0; i < count; ++i) {
        const tPlayerSlot& slot = setup.slots[i];
        if (slot.kind != PLKIND_HUMAN || slot.mapPlayer >= kMapInfoSlots) continue;
        if (plat::equalsIgnoringCase(plat::fieldText(slot.name, sizeof slot.name),
                                     plat::fieldText(appState.playerName, sizeof slot.name)))
            return i;
        if (local < 0 && slot.netId == setup.localId) local = i;
    }
    return local;
}

}  // namespace

int adaptSaveToSinglePlayer(std::string* why) {
    if (!findSavedMap()) {
        logLine("Saved games: the map %s of the save is not in the Maps folder\n",
                std::string(plat::fieldText(appState.gameSetup.mapFile, sizeof appState.gameSetup.mapFile)).c_str());
        if (why) *why = kSaveMapMissingReason;
        return 0;
    }
    tGameSetup& setup = appState.gameSetup;
    const int count = std::min<int>(setup.slotCount, kPlayerSlots);
    const int own = playersSlot(setup, count);
    setup.fromSave = 1, setup.singlePlayer = 1;
    appState.isHost = 1;
    setup.hostId = setup.localId = 0;
    tPlayerSlot places[kMapInfoSlots];
    bool taken[kMapInfoSlots] = {};
    for (int i = 0; i < count; ++i) {
        tPlayerSlot slot = setup.slots[i];
        if (slot.mapPlayer >= kMapInfoSlots) continue;  // no record of the map plays it
        if (slot.kind == PLKIND_HUMAN) {
            slot.netId = 0;
            if (i == own) {
                places[slot.mapPlayer] = slot, taken[slot.mapPlayer] = true;
                continue;
            }
            slot.kind = PLKIND_COMPUTER;  // another human of the saved game
        }
        if (!taken[slot.mapPlayer]) places[slot.mapPlayer] = slot, taken[slot.mapPlayer] = true;
    }
    setup.slotCount = 0;
    for (int p = 0; p < kMapInfoSlots; ++p)
        if (taken[p]) setup.slots[setup.slotCount++] = places[p];
    // A battle seated by its map alone (no slot at all) seats the player as
    // it did when it was saved.
    if (own >= 0 || count == 0) return 1;
    const std::string player(plat::fieldText(appState.playerName, sizeof appState.playerName));
    logLine("Saved games: the save has neither a human player named %s nor one of its own machine\n", player.c_str());
    if (why) *why = "it has no player named " + player;
    return 0;
}
