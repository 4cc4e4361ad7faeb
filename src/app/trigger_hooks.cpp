// The trigger hooks of the running game: evaluation and timers in the battle
// loop, switches for the map objects and the configuration, results.
#include "app/trigger_hooks.h"

#include "app/configuration.h"
#include "app/message_hooks.h"
#include "app/trigger_action_hooks.h"
#include "base/app_state.h"
#include "base/empty_hook.h"
#include "base/log_file.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/message_boxes.h"
#include "battle/commands/battle_clock.h"
#include "battle/battle_loop.h"
#include "battle/commands/multi.h"
#include "battle/screen/message_lines.h"
#include "objects/object.h"
#include "objects/order.h"
#include "world/life/map_presence.h"
#include "world/life/object_timers.h"
#include "world/rules/trigger_evaluation.h"
#include "world/sight/sight_spy.h"
#include "world/looks/visual_state.h"

bool resultBoxEndsBattle = true;

tPostedResult& postedResult() {
    static tPostedResult box;
    return box;
}

std::vector<std::string>& postedAnnouncements() {
    static std::vector<std::string> lines;
    return lines;
}

namespace {

void setSwitch(int index, int value) {
    if (triggers && tTriggerState::switchIndex(index)) triggers->sw[index] = uint8_t(value);
}

bool switchSet(int32_t n) { return triggers && tTriggerState::switchIndex(n) && triggers->sw[n] != 0; }

void announce(const char* line) {
    postedAnnouncements().emplace_back(line);
    if (logFile) logFile->writef("%s\n", line);
    showAnnouncement(line);
}

// The result box: the battle ends when the player leaves it. Without a box
// queue (no battle interface) it ends at once.
void endLocalBattle(int32_t code, const char* text, int32_t defeat) {
    tPostedResult& box = postedResult();
    box.posted = 1;
    box.code = code;
    box.defeat = defeat;
    box.text = text;
    if (!resultBoxEndsBattle) return;
    if (!messageBoxes) {
        if (batInfo) batInfo->quit = 1;
        return;
    }
    messageBoxes->postResult(0, text, defeat ? 1 : 0);
    // The lines that told what ended the battle (who left, who was defeated)
    // fade after a few seconds, before the player has read the box: they
    // stay beside it until the player leaves the battle.
    if (messageLines) messageLines->hold();
}

void queueGuard(uint16_t unit) {
    if (!multi) return;
    const tObject& o = objectPool[unit];
    multi->queueOrder(unit, tOrder{ORDEM_GUARD, o.xCel, o.yCel, 0, PATH_NONE});
}

// Campaign progress of a won mission, then the settings file (which hands the
// switches 240..255 on when a next map is named).
void recordVictory(const char* nextMap) {
    if (!configuration) return;
    const int32_t track = appState.gameSetup.campaignTrack;
    if (track != 0) {
        configuration->setCampaignFlag(track, appState.mapInfo.fileName, 0, 2);
        if (nextMap[0]) {
            configuration->setCampaignFlag(track, nextMap, 0, 1);
            configuration->storeCampaignSwitches(track, nextMap);
        }
    }
    configuration->savePlayerSettings(1);
}

uint16_t campaignSwitches(int32_t track, const char* map) {
    return configuration ? configuration->campaignSwitches(track, map) : 0;
}

}  // namespace

void installTriggerHooks() {
    battleLoopHooks.evaluateTriggers = evaluateBattleTriggers;
    battleLoopHooks.tickTriggerTimers = tickBattleTriggerTimers;
    presenceHooks.setTriggerSwitch = setSwitch;
    timerHooks.switchSet = switchSet;
    configurationHooks.battleSwitches = [] { return uint16_t(triggers ? triggers->packCampaignSwitches() : 0); };
    tTriggerResultHooks& h = triggerResultHooks;
    h.currentTurn = [] { return multi ? multi->tickSyncAtual : 0; };
    h.clockSeconds = [] { return battleClock ? battleClock->totalSeconds() : int64_t(0); };
    h.setEndTick = [](int32_t tick) {
        if (batInfo) batInfo->tickLimit = tick;
    };
    h.announce = announce;
    h.endLocalBattle = endLocalBattle;
    h.forgetPlayer = [](int32_t p) {
        if (hookInstalled(sightSpyHooks.forgetGhostBuildings, "sightSpy.forgetGhostBuildings"))
            sightSpyHooks.forgetGhostBuildings(p);
    };
    h.queueGuard = queueGuard;
    h.recordVictory = recordVictory;
    h.campaignSwitches = campaignSwitches;
    installTriggerActionHooks();
    // The barrier's post stands still while its switch holds it open.
    visualStateHooks.triggerSwitch = [](int n) { return switchSet(n) ? 1 : 0; };
}
