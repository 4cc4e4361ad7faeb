// Until the action codes land: every action does nothing.
#include "world/trigger_data.h"

int cTriggers::runAction(uint16_t item, int32_t player) { (void)item; (void)player; return 0; }
