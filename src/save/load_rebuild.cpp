// What a load inside a running battle rebuilds once every block is read: the
// view, the panels, the pause, the timer and the lockstep session, the sounds
// and the music. The simulation is already the saved one; nothing here moves it.
#include "save/load_rebuild.h"

#include "base/app_state.h"
#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/battle_setup.h"
#include "battle/panels/diplomacy_panel.h"
#include "battle/frame/display_switch.h"
#include "battle/panels/message_panel.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/status_box.h"
#include "battle/panels/unit_panel.h"
#include "battle/commands/running_battle.h"
#include "engine/hotspot_lib.h"
#include "engine/sound_manager.h"
#include "world/player_table.h"

namespace {

constexpr uint16_t kNoTargeting = 0xFFFF;
constexpr int32_t kPauseRuleFree = 4;
constexpr int32_t kAdvisoryDelay = 300;
constexpr int kMusicHuman = 1, kMusicRobot = 4;

void centreTheView() {
    if (!videoControl) return;
    const cVideoControl& v = *videoControl;
    centreViewOn(v.scrollCellX + v.cols / 2, v.scrollCellY + v.rows / 2);
}

void refreshPanels() {
    if (messagePanel) messagePanel->refreshNames();
    if (diplomacyPanel) diplomacyPanel->init(), diplomacyPanel->refreshNames();
    // Only a shared side keeps the partner's selection.
    const tPlayerInfo* local = players ? players->info(PLAYER_LOCAL) : nullptr;
    if (interf && (!local || !local->shared)) receivePartnerSelection(*interf, nullptr, 0);
    if (interf) interf->orderMode = kNoTargeting, interf->boxSelectEnabled = 1;
    if (sidePanel) sidePanel->reset(), sidePanel->chooseForSelection();
    if (unitPanel) unitPanel->reset(), unitPanel->refresh();
}

// A pause a computer player made ends with the load; the single player's
// pauses cost nothing from here on.
void settlePause() {
    if (batInfo && batInfo->paused && players && batInfo->pausingPlayer >= 0 && batInfo->pausingPlayer < 8 &&
        players->kind(batInfo->pausingPlayer) == PLKIND_COMPUTER) {
        batInfo->paused = 0;
        if (statusBox) statusBox->hidePaused();
    }
    if (appState.gameSetup.singlePlayer) {
        appState.gameSetup.pauseRule = kPauseRuleFree;
        if (statusBox) statusBox->layout();
    }
}

void restartClocks() {
    if (soundManager) soundManager->resetChannels();
    if (hotspotLib) hotspotLib->resetTimers();
    cTimerLib* timer = battleTimer();
    const int32_t now = timer ? timer->getTicks() : 0;
    if (batInfo) batInfo->fpsWindowStart = batInfo->lastFrameTime = now, batInfo->frameCount = 0;
    if (interf && multi) interf->advisoryTick = multi->tickSyncAtual + kAdvisoryDelay;
    // The timer starts again from 0: the interface's own clocks follow it, so
    // no slide or blink waits for the old time to come round again.
    if (interf) interf->menuSlideTime = interf->panelSlideTime = interf->pauseBlinkTime = now;
}

void resumeMusic() {
    if (!soundManager || battleHeadless() || !players) return;
    if (players->battleStatus(players->localPlayer()) != PLSTATUS_PLAYING) return soundManager->stopMusic();
    const tPlayerInfo* local = players->info(PLAYER_LOCAL);
    soundManager->playMusic(local && local->side == 1 ? kMusicRobot : kMusicHuman);
}

}  // namespace

int resumeBattleAfterLoad(int32_t savedSide, int32_t sideChanged) {
    // The interface of the loaded side, in the same display mode.
    if (sideChanged && !battleHeadless()) reloadAfterLoad(savedSide, appState.displayMode);
    centreTheView();
    refreshPanels();
    settlePause();
    const int result = restartBattleSession();
    restartClocks();
    resumeMusic();
    return result;
}
