// Installs the battle interface's frame in the battle loop. The interface is
// the local player's: nothing here moves the world checksum.
#include "app/interface_hooks.h"

#include "app/chat_hooks.h"
#include "app/command_hooks.h"
#include "app/configuration.h"
#include "app/game_menu_hooks.h"
#include "base/player_settings.h"
#include "battle/battle_loop.h"
#include "battle/frame/interface_frame.h"

int scrollSpeedSetting() {
    if (configuration) return configuration->settings().scrollSpeed;
    tPlayerSettings defaults{};
    defaultPlayerSettings(defaults);
    return defaults.scrollSpeed;
}

void installInterfaceHooks() {
    battleLoopHooks.runInterfaceFrame = runInterfaceFrame;
    interfaceFrameHooks.scrollSpeed = [] { return int32_t(scrollSpeedSetting()); };
    installCommandHooks();
    installGameMenuHooks();
    installChatHooks();
}
