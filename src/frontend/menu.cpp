#include "frontend/menu.h"

#include <cstdint>

#include "base/app_state.h"
#include "base/pump_messages.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

// Keeps the idle screen from taking a whole core.
constexpr uint32_t kPassSleepMs = 10;

// Empties the key queue; true when Escape was pressed among the keys.
bool escapePressed() {
    if (!hotspotLib) return false;
    bool escape = false;
    cHotspotLib::tKeyEvent key;
    while (hotspotLib->popKey(key))
        if (key.kind == plat::MSG_KEYDOWN && key.key == plat::VK_ESCAPE) escape = true;
    return escape;
}

void showBlackScreen() {
    if (!graphicsLib) return;
    graphicsLib->selectScreenTarget();
    graphicsLib->fill(0);
    graphicsLib->present();
}

}  // namespace

void runMenu() {
    for (;;) {
        if (!pumpMessages() || escapePressed()) {
            appState.appMode = APP_MODE_EXIT;
            return;
        }
        showBlackScreen();
        plat::sleepMs(kPassSleepMs);
    }
}
