// The battle loop: the passes of one battle from set-up to close.
#include "battle/battle_loop.h"

#include "base/app_state.h"
#include "base/pump_messages.h"
#include "base/timer_lib.h"
#include "battle/commands/battle_clock.h"
#include "battle/screen/battle_screen.h"
#include "battle/commands/running_battle.h"
#include "battle/panels/chat_text.h"
#include "battle/frame/display_switch.h"
#include "battle/commands/multi.h"
#include "battle/panels/side_panel.h"
#include "net/protocol.h"
#include "platform/frame_pacer.h"
#include "world/economy/economy.h"
#include "world/life/object_actions.h"
#include "world/life/object_timers.h"
#include "world/orders/order_start.h"
#include "world/sync/world_checksum.h"

tBattleLoopHooks battleLoopHooks;

namespace {

// Frames while the machine falls behind: one per this many ticks.
constexpr int32_t kCatchUpFrameGap = 30;
constexpr int32_t kFpsWindow = 120;

void call(void (*hook)()) {
    if (hook) hook();
}

int32_t now() {
    cTimerLib* timer = battleTimer();
    return timer ? timer->getTicks() : 0;
}

void runJob(int32_t job) {
    const bool panelShown = true;
    switch (job) {
    case JOB_GHOSTS: call(battleLoopHooks.refreshGhosts); break;
    case JOB_MINIMAP_DOTS: if (panelShown) call(battleLoopHooks.collectMinimapDots); break;
    case JOB_MINIMAP_IMAGE: if (panelShown) call(battleLoopHooks.composeMinimap); break;
    case JOB_AI: if (worldMayAdvance()) call(battleLoopHooks.computerPlayerStep); break;
    case JOB_TRIGGERS: if (worldMayAdvance()) call(battleLoopHooks.evaluateTriggers); break;
    default: break;
    }
}

void newTurn(int32_t turn) {
    call(battleLoopHooks.syncCheckTurn);
    // The whole-world hash costs about as much as the rest of a quiet turn;
    // where no other machine compares it, 0 stands for "not measured".
    protocol->setTurnChecksum(turn, protocol->checksumsCompared() ? turnSyncChecksum() : 0);
    multi->executeTurn(turn);
    if (battleLoopHooks.turnScript) battleLoopHooks.turnScript(turn);
    startQueuedOrders();
    if (worldMayAdvance()) {
        updateObjectTimers(turn);
        call(battleLoopHooks.tickTriggerTimers);
    }
}

void gameStep() {
    ++batInfo->stepCount;
    if (economy) economy->countUp();
    runJob(multi->nextJob());
    if (worldMayAdvance()) {
        if (battleClock) battleClock->advance();
        updateObjectActions();
    }
}

void countFrame(int32_t t) {
    tBatInfo& i = *batInfo;
    ++i.fpsFrames;
    ++i.frameCount;
    if (t - i.fpsWindowStart < kFpsWindow) return;
    i.fpsSum += i.fpsFrames;
    ++i.fpsWindows;
    if (i.fpsFrames < i.fpsMin) i.fpsMin = i.fpsFrames;
    if (i.fpsFrames > i.fpsMax) i.fpsMax = i.fpsFrames;
    i.fps = i.fpsFrames;
    i.fpsFrames = 0;
    i.fpsWindowStart += kFpsWindow;
}

// Frames at the display's refresh rate; set anew for each battle.
plat::FramePacer framePacer{plat::FramePacer::kDefaultRate};

// The battle's own clock when headless: time moves on only when nothing is due.
uint32_t virtualMs = 0;
uint32_t virtualClock() { return virtualMs; }

// The window is gone: the battle ends and the program with it (the game menu
// that would otherwise close it belongs to the battle interface).
void pumpWindow() {
    if (pumpMessages() == 0) {
        batInfo->quit = 1;
        appState.appMode = APP_MODE_EXIT;
    }
}

}  // namespace

plat::TickSource headlessClock() { return virtualClock; }
void advanceHeadlessClock() { virtualMs += 9; }

bool worldMayAdvance() { return batInfo && !batInfo->paused && multi->tickObjAtual <= batInfo->tickLimit; }

namespace {

// The game speed and the pause are decided by commands on every machine alike;
// the frame counters beside them in the block are this machine's own.
uint64_t speedAndPauseChecksum(uint64_t h) {
    if (!batInfo) return h;
    const tBatInfo& i = *batInfo;
    const int32_t fields[] = {i.effectiveSpeed, i.paused,   i.pausingPlayer, i.pausingController,
                              i.pauseTick,      i.tickLimit, multi ? multi->tickObjAtual : 0};
    h = checksumBytes(h, i.speedRequests, sizeof i.speedRequests);
    return checksumBytes(h, fields, sizeof fields);
}

// The scenario rules read the clock, so every machine's must agree.
uint64_t clockChecksum(uint64_t h) {
    if (!battleClock) return h;
    const cBattleClock& c = *battleClock;
    const int32_t fields[] = {c.hours(), c.minutes(), c.seconds(), c.stepCount()};
    return checksumBytes(h, fields, sizeof fields);
}

// Every machine runs the same computer players: a split in their plans or
// their difficulty shows before it reaches the world.
uint64_t computerPlayersChecksum(uint64_t h) {
    if (!battleLoopHooks.computerPlayersChecksum) return h;
    const uint64_t sum = battleLoopHooks.computerPlayersChecksum();
    return checksumBytes(h, &sum, sizeof sum);
}

}  // namespace

int32_t worldSyncHash() {
    const uint64_t sum = computerPlayersChecksum(clockChecksum(speedAndPauseChecksum(worldChecksum())));
    return int32_t(uint32_t(sum) ^ uint32_t(sum >> 32));
}

// Measured on every turn: a split found 50 turns late has already spread
// through everything that the two worlds touch, and can no longer be traced.
int32_t turnSyncChecksum() { return worldSyncHash(); }

void beginBattleLoop() {
    call(battleLoopHooks.syncCheckReset);
    call(battleLoopHooks.evaluateTriggers);
    batInfo->fpsWindowStart = now();
    batInfo->lastFrameTime = now();
    batInfo->frameCount = 0;
    batInfo->stepCount = 0;
    batInfo->filmStep = 0;
    framePacer = plat::FramePacer();
}

int32_t runBattlePass() {
    const bool headless = battleHeadless();
    if (!headless) pumpWindow();
    pumpSession();
    multi->executeImmediate();
    pollOnlineMessages();
    int32_t turn = 0;
    const int32_t c = protocol->nextTick(turn);
    if (c == 2) newTurn(turn);
    if (c == 1 || c == 2) gameStep();
    multi->pollEvents();
    batInfo->netStats = protocol->loopStats();
    if (!headless) {
        call(battleLoopHooks.readMouseInput);
        call(battleLoopHooks.runInterfaceFrame);
    }
    multi->sendLocalCommands();
    // The buttons follow what was just sent (the local prediction's view).
    if (!headless && sidePanel) sidePanel->update();
    if (headless) {
        if (c == 0) {
            if (tIdleFn idle = battleIdle()) idle();
            else advanceHeadlessClock();
        }
        return c;
    }
    const int32_t t = now();
    if (c != 0 && t - batInfo->lastFrameTime < kCatchUpFrameGap) return c;
    countFrame(t);
    multi->adaptSpeed();
    if (appActive) {
        pumpWindow();
        drawBattleScreen();
    }
    batInfo->lastFrameTime = t;
    // With nothing due, the next pass waits for the next frame's slot rather
    // than drawing frames the display cannot show. The steps keep their
    // times: the step clock is anchored, so a step that falls due during the
    // wait runs at the next pass, on its own schedule.
    if (c == 0) framePacer.waitForFrame();
    return c;
}
