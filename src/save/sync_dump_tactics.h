// The synchronisation dump's lines of the attack module's tactic records.
#pragma once
#include "ai/ia_records.h"
#include "save/sync_dump.h"

// The records that the current strategy keeps in its two tactic slots
// (nothing for a strategy outside 0..5).
void writeDumpAttackTactics(cSyncText& t, const tIaAttackData& a);
