// Start-up installs the hooks through which the battle records reach the
// guard map and the shared sight.
#pragma once

// The player table's vision-share counts and the research tree's range
// upgrades go to `lista` while a battle holds one.
void installSpatialHooks();
