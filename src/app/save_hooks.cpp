// Saved games as the battle and the menu reach them.
#include "app/save_hooks.h"

#include <cstring>

#include "app/configuration.h"
#include "base/app_state.h"
#include "battle/battle_setup.h"
#include "battle/frame/game_menu.h"
#include "battle/commands/multi.h"
#include "frontend/menu.h"
#include "frontend/profiles.h"
#include "frontend/saved_games.h"
#include "save/save_control.h"
#include "save/save_game_feature.h"

namespace {

// Texts and the sounds (constants entries) of the save's message lines.
constexpr int32_t kTextSaveFailed = 537;
constexpr int32_t kTextNoSpace = 538;
constexpr int32_t kTextSaved = 541;
constexpr int32_t kTextBadName = 543;
constexpr int32_t kSoundFailure = 232;
constexpr int32_t kSoundDone = 235;

void tell(int32_t text, int32_t sound) {
    if (multiHooks.messageLine) multiHooks.messageLine(text, sound);
}

// The current player's folder, when a player is current (the headless
// tools set the folder themselves).
cSaveControl& controlOfPlayer() {
    cSaveControl& c = currentSaveControl();
    const std::string folder = playerFolderOf(appState.playerName);
    if (!folder.empty()) c.setPlayerFolder(folder);
    return c;
}

// The battle's save dialog, made with each battle.
cSaveGameFeature dialog;

void openDialog() {
    dialog.init(controlOfPlayer(), appState.gameSetup.singlePlayer);
    saveGameFeature = &dialog;
}

void closeDialog() {
    dialog.release();
    saveGameFeature = nullptr;
}

// Command 113 on every machine: each checks the name again, so a name one
// machine refuses is refused by all.
void saveGame(const char* name) {
    if (saveGameFeature) return saveGameFeature->saveGame(name);
    if (!cSaveGameFeature::isValidCommandName(name)) return tell(kTextBadName, kSoundFailure);
    const int result = controlOfPlayer().save(name);
    if (result == cSaveControl::SAVE_DONE) tell(kTextSaved, kSoundDone);
    else tell(result == cSaveControl::SAVE_NO_SPACE ? kTextNoSpace : kTextSaveFailed, kSoundFailure);
}

int loadAtStart(const char* name) { return controlOfPlayer().load(name, 1); }

// The battle of a save chosen on the battle's own load page, set up as the
// menu's load page does; a save that cannot start leaves the set-up as it was.
int setUpFromSave(const char* fileName, std::string& why) {
    const tGameSetup setup = appState.gameSetup;
    const tMapInfo map = appState.mapInfo;
    const int32_t isHost = appState.isHost, carrySwitches = appState.carrySwitches;
    char clock[sizeof appState.battleTimeText];
    std::memcpy(clock, appState.battleTimeText, sizeof clock);
    appState.carrySwitches = 0;
    if (setupFromSave(fileName) && adaptSaveToSinglePlayer(&why)) {
        appState.startScreen = SCREEN_RESULTS;  // after the battle, as after the menu's load
        return 1;
    }
    appState.gameSetup = setup, appState.mapInfo = map;
    appState.isHost = isHost, appState.carrySwitches = carrySwitches;
    std::memcpy(appState.battleTimeText, clock, sizeof clock);
    return 0;
}

}  // namespace

cSaveControl& currentSaveControl() {
    static cSaveControl own;
    return saveControl ? *saveControl : own;
}

void installSaveHooks() {
    multiHooks.saveGame = saveGame;
    savedBattleHooks.loadAtStart = loadAtStart;
    savedBattleHooks.loadProblem = [] { return controlOfPlayer().lastError().c_str(); };
    savedBattleHooks.setUpFromSave = setUpFromSave;
    saveListHooks.packedMapExists = [](const uint8_t id[16]) {
        char name[64];
        return configuration ? configuration->openMapById(id, name, nullptr) : 0;
    };
    savedBattleHooks.openDialog = openDialog;
    savedBattleHooks.closeDialog = closeDialog;
    gameMenuHooks.saveDialogInput = [](int32_t hotspot) {
        if (saveGameFeature) saveGameFeature->handleInput(hotspot);
    };
    gameMenuHooks.saveRowsInUse = [] { return saveGameFeature ? int32_t(saveGameFeature->rowsInUse()) : 0; };
    gameMenuHooks.saveListOpened = [] {
        if (saveGameFeature) saveGameFeature->refresh();
    };
    gameMenuHooks.drawSaveList = [](int32_t page) {
        if (saveGameFeature) saveGameFeature->drawList(page);
    };
    gameMenuHooks.quickSave = [] {
        if (saveGameFeature) saveGameFeature->quickSave();
    };
    gameMenuHooks.quickLoad = [] {
        if (saveGameFeature) saveGameFeature->quickLoad();
    };
    menuHooks.battleResumesSaves = [] { return true; };
}
