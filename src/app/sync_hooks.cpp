// The synchronisation check's hooks: the battle loop's reset and per-turn
// step, and the mismatch dump of the debug command.
#include "app/sync_hooks.h"

#include "ai/ia.h"
#include "app/message_hooks.h"
#include "battle/battle_loop.h"
#include "battle/commands/multi.h"
#include "save/save_control.h"
#include "save/sync_dump.h"

namespace {

// The debug mode checks the whole-world dump and writes it now and then;
// otherwise the short state text is checked.
void syncCheckTurn() {
    if (!saveControl) return;
    if (saveControl->syncDumpMode()) {
        saveControl->buildSyncDump();
        saveControl->writeSyncDump(0);
    } else {
        saveControl->updateSyncChecksum();
    }
}

}  // namespace

void installSyncHooks() {
    battleLoopHooks.syncCheckReset = [] {
        if (saveControl) saveControl->resetSyncCheck();
    };
    battleLoopHooks.syncCheckTurn = syncCheckTurn;
    battleLoopHooks.computerPlayersChecksum = computerPlayerChecksum;
    syncCheckHooks.showFailure = [](int32_t text, int32_t soundEntry) { showMessageText(text, soundEntry, true, true); };
    multiHooks.writeSyncDump = [](int32_t mismatch) {
        if (saveControl) saveControl->writeSyncDump(mismatch);
    };
}
