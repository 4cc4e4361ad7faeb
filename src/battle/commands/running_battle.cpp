// The running battle's environment, as the battle's set-up left it.
#include "battle/commands/running_battle.h"

namespace {
const tBattleEnvironment* running = nullptr;
}  // namespace

void setRunningBattle(const tBattleEnvironment* env) { running = env; }

cTimerLib* battleTimer() { return running ? running->timer : nullptr; }
bool battleHeadless() { return running && running->headless; }
bool battleRunning() { return running != nullptr; }
tIdleFn battleIdle() { return running ? running->idle : nullptr; }
