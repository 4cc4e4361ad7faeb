// The status box and message box hooks of the running game.
#include "app/box_hooks.h"

#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/running_battle.h"
#include "battle/frame/interface_frame.h"
#include "battle/panels/message_boxes.h"
#include "battle/input/mouse_input.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "battle/panels/status_box.h"
#include "world/intel/intelligence.h"
#include "world/life/object_timers.h"
#include "world/rules/trigger_actions.h"
#include "world/rules/trigger_data.h"
#include "world/rules/trigger_state.h"

namespace {

// Every frame: the pause line follows the battle's pause, timers and counters stay current.
void layoutStatusBox() {
    if (!statusBox) return;
    // Without a batInfo the battle counts as not paused, so a pause line still showing is taken
    // down rather than left standing.
    const bool paused = batInfo && batInfo->paused;
    if (paused != statusBox->pauseShown()) {
        if (paused) statusBox->showPaused();
        else statusBox->hidePaused();
        // A frame that switches the pause line does only that and skips layout(), which runs again
        // once pauseShown() agrees with the battle.
        return;
    }
    statusBox->layout();
}

// The hooks capture nothing and look statusBox up on each call, so they may be installed before
// the box exists and do nothing while the pointer is null.
void installStatusBoxHooks() {
    tTriggerShowHooks& h = triggerShowHooks;
    h.statusObjective = [](const char* text) {
        if (statusBox) statusBox->setObjective(text);
    };
    h.statusTimer = [](int timer) {
        if (statusBox) statusBox->setObjectiveTimer(timer);
    };
    // flagged arrives as a plain pointer: the compiler does not enforce the 8, so the caller must
    // supply that many entries.
    h.statusCounter = [](const char* text, int index, int perPlayer, const bool flagged[8]) {
        if (statusBox) statusBox->setCounter(text, index, perPlayer, flagged);
    };
    h.statusClear = [] {
        if (statusBox) statusBox->clear();
    };
    interfaceFrameHooks.layoutStatusBox = layoutStatusBox;
    screenInterfaceHooks.drawStatusBox = [] {
        if (statusBox) statusBox->draw();
    };
}

// Fills other fields of the hook tables that installStatusBoxHooks also writes to, so neither
// installer overwrites the other.
void installMessageBoxHooks() {
    tTriggerShowHooks& h = triggerShowHooks;
    h.postScriptBox = [](int picture, const char* text, int32_t turns, int switchA, int switchB) {
        if (messageBoxes) messageBoxes->postScript(picture, text, turns, switchA, switchB);
    };
    h.setScriptTitle = [](const char* text, int keep) {
        if (messageBoxes) messageBoxes->setScriptTitle(text, keep != 0);
    };
    h.postUnmutedBox = [] {
        if (messageBoxes) messageBoxes->post(BOX_IDLE_LAB, 0, 0);
    };
    // This countdown moves one tick() per call of the hook, apart from the timer ticks that
    // update() is given below.
    timerHooks.messageBoxCountdown = [] {
        if (messageBoxes) messageBoxes->tick();
    };
    intelligenceHooks.postBox = [](int32_t kind, uint16_t centre, int32_t value, int32_t text) {
        if (messageBoxes) messageBoxes->post(kind, centre, value, text);
    };
    intelligenceHooks.withdrawBoxes = [](int32_t group, uint16_t centre) {
        if (messageBoxes) messageBoxes->withdrawAbout(group, centre);
    };
    // Every machine counts every player's answers: without the queue none is taken.
    multiHooks.acceptAnswer = [](int32_t sequence, int32_t player) {
        return messageBoxes ? messageBoxes->acceptAnswer(sequence, player) : 0;
    };
    multiHooks.closeCurrentBox = [] {
        if (messageBoxes) messageBoxes->closeCurrent();
    };
    multiHooks.setTriggerSwitch = [](int32_t n) {
        // The number indexes sw only after switchIndex accepts it; a refused one is dropped
        // silently. The switch is only ever set here, not cleared, and no message box is needed
        // for it.
        if (triggers && tTriggerState::switchIndex(n)) triggers->sw[n] = 1;
    };
    interfaceFrameHooks.messageBoxes = [] {
        // The program's timer; a battle run without one (a driven test) has its own.
        cTimerLib* clock = timerLib ? timerLib : battleTimer();
        // battleTimer() may also give null; the boxes are then still updated, with a time of 0.
        if (messageBoxes) messageBoxes->update(clock ? clock->getTicks() : 0, mouseState.event.hotspot);
    };
    screenInterfaceHooks.drawMessageBoxes = [] {
        if (messageBoxes) messageBoxes->draw();
    };
}

}  // namespace

// Calling this again merely assigns the same functions once more.
void installBoxHooks() {
    installStatusBoxHooks();
    installMessageBoxHooks();
}

