#include "frontend/menu.h"

#include <cstdint>

#include "base/app_state.h"
#include "base/pump_messages.h"
#include "engine/graphics_lib.h"
#include "engine/input_lib.h"
#include "platform/clock.h"
#include "platform/key_codes.h"
#include "platform/window.h"

namespace {

// Keeps the idle screen from taking a whole core.
constexpr uint32_t kPassSleepMs = 10;

// One frame's input; true when it pressed Escape.
bool escapePressed() {
    if (!inputLib || !inputLib->initialised()) return false;
    tInputState input;
    inputLib->poll(input);
    return input.key == plat::DIK_ESCAPE;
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
