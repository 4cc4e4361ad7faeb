// The front end's hooks into the application: player settings, the
// registry's last player, player folders and the map editor.
#pragma once

void installMenuHooks();
// The start-up loaded `playerName`'s settings: damage it found is handed to
// the menu, which says it.
void keepStartupSettingsDamage(const char* playerName);
