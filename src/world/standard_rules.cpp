// The built-in trigger sets of the skirmish and multiplayer game types.
#include "world/trigger_data.h"

// Not built yet: the rule sets of game types 1..4 come with the trigger
// rules. Until then a standard game has no trigger and never ends by rule.
void cTriggers::buildStandardRules(int32_t gameType) { (void)gameType; }
