// Joining reaches the configuration and the online client through these.
#include "app/join_hooks.h"

#include <cstdint>
#include <string>

#include "app/application.h"
#include "app/configuration.h"
#include "base/app_state.h"
#include "frontend/connections.h"
#include "frontend/join.h"
#include "frontend/menu.h"
#include "net/ravix_client_lib.h"
#include "world/map/map_info_reader.h"

namespace {

// A missing client counts as no request pending, so callers need no check of their own.
bool onlineRequestPending() { return ravixClientLib && ravixClientLib->pendingType() != 0; }

int openMapById(const uint8_t id[16], char name[64], tMapInfo* info) {
    return configuration ? configuration->openMapById(id, name, info) : 0;
}

uint16_t campaignSwitches(int32_t track, const char* name) {
    return configuration ? configuration->campaignSwitches(track, name) : 0;
}

// The entry is changed before the save, so the settings written include the new switches; in the
// other order they would wait for a later save.
void setCampaignEntry(int32_t track, const char* name, uint16_t switches) {
    if (!configuration) return;
    configuration->setCampaignEntry(track, name, switches);
    configuration->savePlayerSettings(0);
}

// joinHooks.files holds this function, not its result, so each call looks up the folder of whoever
// appState.playerName names at that moment.
tJoinFiles joinFiles() {
    tJoinFiles files;
    // A failed lookup ends as an empty string, whatever it had put there.
    if (!playerFolder(appState.playerName, files.playerFolder)) files.playerFolder.clear();
    files.mapsFolder = installedMapsFolder();
    files.openMapById = openMapById;
    files.campaignSwitches = campaignSwitches;
    files.setCampaignEntry = setCampaignEntry;
    return files;
}

}  // namespace

void installJoinHooks() {
    menuHooks.onlineRequestPending = onlineRequestPending;
    joinHooks.files = joinFiles;
    // The session screens join, close and wait through the menu's room.
    roomLink = joinRoomLink();
}
