// What the front end asks of the application: the player's settings file,
// the registry's "LastID", player folders, the map editor command, the
// campaign tracks and progress, and packed and file maps.
#include "app/menu_hooks.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/application.h"
#include "app/configuration.h"
#include "app/join_hooks.h"
#include "app/load_lib.h"
#include "base/app_state.h"
#include "engine/sound_manager.h"
#include "frontend/menu.h"
#include "frontend/screens.h"
#include "platform/system.h"
#include "platform/window.h"
#include "frontend/text_widgets.h"
#include "net/ravix_client_lib.h"
#include "world/map/map_info_reader.h"

namespace {

// What the start-up's load of the last player found damaged, until the
// menu's first load of that player says it: that load finds the defaults
// the start-up wrote in place of the damaged file.
std::string startupDamage, startupDamagePlayer;
std::string loadedDamage;

const char* loadPlayerSettings(const char* name) {
    if (!configuration) return nullptr;
    configuration->loadPlayerSettings(name);
    loadedDamage = configuration->settingsDamage();
    if (loadedDamage.empty() && !startupDamage.empty() && startupDamagePlayer == name) loadedDamage = startupDamage;
    startupDamage.clear();
    return loadedDamage.empty() ? nullptr : loadedDamage.c_str();
}

int32_t playerDifficulty(const char* name) { return configuration ? configuration->readPlayerProfile(name) : 0; }

void readLastPlayer(char* name, size_t size) {
    readUserSetting(USER_SETTING_LAST_ID);
    std::string folder;
    std::snprintf(name, size, "%s", playerFolder(appState.lastId, folder) ? appState.lastId : "");
}

void writeLastPlayer(const char* name) {
    std::snprintf(appState.lastId, sizeof appState.lastId, "%s", name);
    writeUserSetting(USER_SETTING_LAST_ID);
}

int32_t settingsDifficulty() { return configuration ? configuration->settings().difficulty : 0; }

void storeDifficulty(int32_t difficulty) {
    if (!configuration) return;
    configuration->settings().difficulty = difficulty;
    configuration->savePlayerSettings(0);
}

int deletePlayerFolder(const char* name) {
    std::string folder;
    return playerFolder(name, folder) ? deleteFolder(folder) : 0;
}

// The editor is a program of its own: the setting VESKARN_MAP_EDITOR names
// the command, which starts detached with no arguments of ours.
bool startMapEditor(std::string& why) {
    const char* command = std::getenv("VESKARN_MAP_EDITOR");
    if (!command || !*command) {
        why = "no map editor is set up (VESKARN_MAP_EDITOR)";
        return false;
    }
    if (!plat::startDetached(command)) {
        why = std::string("the command ") + command + " cannot be started";
        return false;
    }
    return true;
}

// Reading a map's summary with its voices (the map browser, the skirmish
// defaults) loads the map's voice clips into the sound manager.
int loadVoiceClips(const char* path, int32_t tableOffset, int64_t mapStart) {
    if (!soundManager || tableOffset < 0 || mapStart < 0 || mapStart > INT32_MAX) return 0;
    return soundManager->loadVoiceClips(path, uint32_t(tableOffset), uint32_t(mapStart));
}

const tCampaignLists* campaignLists() { return configuration ? &configuration->campaigns() : nullptr; }
tPlayerSettings* playerSettings() { return configuration ? &configuration->settings() : nullptr; }
int savePlayerSettings() { return configuration ? configuration->savePlayerSettings(0) : 0; }

void setCampaignFlag(int32_t track, const char* name, int32_t kind, uint8_t flag) {
    if (configuration) configuration->setCampaignFlag(track, name, kind, flag);
}

int openPackedMap(const char* name, tMapInfo* info) { return configuration ? configuration->openMap(name, info, 1) : 0; }

int findMapFile(std::string& name) { return findFile(name, "Maps"); }

// The menu's loading screen is always the 640 x 480 one.
void showLoadingScreen(int32_t setCode, int32_t progress) {
    if (!loadLib || !loadLib->show(cLoadLib::MODE_640, setCode)) return;
    loadLib->begin();
    loadLib->step(progress);
}

void setLoadingPictureSet(int32_t setCode) {
    if (loadLib) loadLib->setPictureSet(setCode);
}

void releaseLoadingScreen() {
    if (loadLib) loadLib->release();
}

}  // namespace

void keepStartupSettingsDamage(const char* playerName) {
    startupDamage = configuration ? configuration->settingsDamage() : std::string();
    startupDamagePlayer = playerName;
}

void installMenuHooks() {
    installJoinHooks();
    mapReaderHooks.loadVoiceClips = loadVoiceClips;
    mapReaderHooks.titleFits = mapTitleFits;
    menuHooks.loadPlayerSettings = loadPlayerSettings;
    menuHooks.playerDifficulty = playerDifficulty;
    menuHooks.readLastPlayer = readLastPlayer;
    menuHooks.writeLastPlayer = writeLastPlayer;
    menuHooks.settingsDifficulty = settingsDifficulty;
    menuHooks.storeDifficulty = storeDifficulty;
    menuHooks.deletePlayerFolder = deletePlayerFolder;
    menuHooks.startMapEditor = startMapEditor;
    menuHooks.campaignLists = campaignLists;
    menuHooks.playerSettings = playerSettings;
    menuHooks.savePlayerSettings = savePlayerSettings;
    menuHooks.setCampaignFlag = setCampaignFlag;
    menuHooks.openPackedMap = openPackedMap;
    menuHooks.findMapFile = findMapFile;
    menuHooks.showLoadingScreen = showLoadingScreen;
    menuHooks.setLoadingPictureSet = setLoadingPictureSet;
    menuHooks.releaseLoadingScreen = releaseLoadingScreen;
    menuHooks.minimiseWindow = plat::minimiseWindow;
    menuHooks.hostGameRoom = hostCoopRoom;
}
