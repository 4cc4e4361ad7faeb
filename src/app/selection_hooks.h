// The local selection where the world and the scenario triggers change it:
// objects that die, change owner, retreat, hide or teleport, and scripted
// selections.
#pragma once

void installSelectionHooks();
