// The battle interface's frame where the battle loop runs it, with the
// player's scroll speed.
#pragma once

void installInterfaceHooks();
// The player's scroll speed setting (0..5), the default when no settings.
int scrollSpeedSetting();
