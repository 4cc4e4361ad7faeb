// The battle information block: defaults and its saved form.
#include "battle/bat_info.h"

tInterf* interf = nullptr;
tBatInfo* batInfo = nullptr;

// filled below
void resetBatInfo(tBatInfo&) {}
void writeBatInfo(const tBatInfo&, uint8_t*) {}
int readBatInfo(const uint8_t*, int32_t, tBatInfo&) { return 0; }
tPendingCommands pendingCommandsOf(tInterf&) { return {}; }
