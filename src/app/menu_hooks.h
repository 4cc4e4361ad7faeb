// The front end's hooks into the application: player settings, the
// registry's last player, player folders and the map editor.
#pragma once

void installMenuHooks();
