// The hooks through which the battle loop and the debug command reach the
// save control's synchronisation check and dumps.
#pragma once

// Installs battleLoopHooks.{syncCheckReset, syncCheckTurn},
// multiHooks.writeSyncDump and syncCheckHooks.showFailure; the first three do
// nothing while there is no save control.
void installSyncHooks();
