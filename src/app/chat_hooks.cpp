// The chat, console, message page and debug overlay hooks of the running game.
#include "app/chat_hooks.h"

#include "app/configuration.h"
#include "base/error_reporter.h"
#include "base/string_table.h"
#include "battle/panels/chat_text.h"
#include "battle/panels/connection_panel.h"
#include "battle/frame/console.h"
#include "battle/screen/debug_overlay.h"
#include "battle/frame/frame_buttons.h"
#include "battle/input/mouse_input.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "engine/hotspot_lib.h"
#include "net/ravix_client_lib.h"
#include "world/sync/unit_dump.h"

namespace {

// The campaign maps open in this player's own settings file, which is written at once.
void unlockCampaignMaps() {
    if (configuration) configuration->unlockAllCampaignMaps();
}

[[noreturn]] void sessionFatal(int32_t text) {
    errorReporter->fatal(strings ? (*strings)[text] : "", "the game was closed by its host");
}

}  // namespace

void installChatHooks() {
    multiHooks.echoChat = echoChatLine;
    multiHooks.unlockCampaignMaps = unlockCampaignMaps;
    multiHooks.writeUnitDump = writeUnitDump;
    multiHooks.fatal = sessionFatal;
    frameButtonHooks.sendChatMacro = [](int32_t index) { sendChatMacro(index + 1); };
    // "#PING ON" keeps the connection panel up until "#PING OFF".
    consoleHooks.pinConnectionPanel = [](int32_t pinned) {
        if (!connectionPanel) return;
        if (pinned) connectionPanel->pin();
        else connectionPanel->unpin();
    };
    consoleHooks.settings = [] { return configuration ? &configuration->settings() : nullptr; };
    consoleHooks.settingsChanged = [] {
        if (configuration) configuration->savePlayerSettings(0);
    };
    // Until the online client exists nobody is ever logged in.
    onlineChatLink.loggedIn = [] { return ravixClientLib && ravixClientLib->isLoggedIn() != 0; };
    screenInterfaceHooks.drawDebugOverlay = drawDebugOverlay;
    // While the message line (or another field) takes the typing, the arrow keys do not scroll.
    mouseInputHooks.keyboardFocused = [] { return hotspotLib && hotspotLib->focus() != NO_HOTSPOT; };
}
