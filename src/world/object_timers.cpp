// The per-turn pass over the battle's objects.
#include "world/object_timers.h"

tTimerHooks timerHooks;
int32_t nextAdviceTurn = 0;

void updateObjectTimers(int32_t) {}  // filled below
void adviseSpending(int32_t) {}      // filled below
