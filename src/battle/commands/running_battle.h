// The running battle as every room of the battle interface sees it: whether a
// battle runs, its timer, whether it draws frames, its idle. The battle's
// set-up points it at the battle's environment while the battle lives.
#pragma once
#include <cstdint>

class cProtocolTransport;
class cTimerLib;

// Where a battle runs: the installation (its data file and maps), the
// transport and timer of the session, and whether frames are drawn. The
// application fills it from its globals; the headless runner and the
// multi-machine simulation fill their own.
struct tBattleEnvironment {
    const char* installFolder = nullptr;  // null: the application's pathApp
    // Null: single player over a loop transport of its own; a networked game
    // without a transport cannot start ("Synchronization failed...").
    cProtocolTransport* transport = nullptr;
    cTimerLib* timer = nullptr;           // null: the application's timer
    bool headless = false;                // no screen, no input, no sound, no pacing
    int32_t gameSpeed = 2;                // the player's speed setting (single player)
    // Headless: called on a pass with nothing due, to let time pass. Null: the
    // battle's own clock moves on by one tick (full speed).
    void (*idle)() = nullptr;
    // Called as the battle closes, while its player table is still open, for
    // what the screens after it show (the results table's rows).
    void (*keepResults)() = nullptr;
};

// The environment of the battle that runs from now on; null as it closes.
void setRunningBattle(const tBattleEnvironment* env);
// The running battle's timer and mode; null / false outside a battle.
cTimerLib* battleTimer();
bool battleHeadless();
bool battleRunning();
// The headless idle of the running battle's environment (null: own clock).
using tIdleFn = void (*)();
tIdleFn battleIdle();
