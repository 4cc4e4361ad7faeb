// The procedure of the game's one window. The screen belongs to the graphics
// library, so the procedure only tracks activation, the cursor, the key
// queue of the widgets, the online client's socket notices, a close request
// and the system's request to end the game.
#include "app/application.h"
#include "base/app_state.h"
#include "base/memory_heap.h"
#include "base/pump_messages.h"
#include "battle/commands/bat_info.h"
#include "battle/battle.h"
#include "battle/frame/game_menu.h"
#include "engine/hotspot_lib.h"
#include "frontend/menu.h"
#include "net/ravix_client_lib.h"

namespace {

constexpr uint32_t kMegabyte = 1024 * 1024;
constexpr uint32_t kActiveWorkingSetMin = 16 * kMegabyte;
constexpr uint32_t kInactiveWorkingSetMin = 4 * kMegabyte;
constexpr uint32_t kWorkingSetMax = 24 * kMegabyte;

void onActivate(bool active) {
    appActive = active ? 1 : 0;
    if (active) {
        if (systemCursorShown) {
            plat::showCursor(false);
            systemCursorShown = 0;
        }
        plat::setFocus();
        memoryHeap.setWorkingSet(kActiveWorkingSetMin, kWorkingSetMax);
    } else {
        // The player is elsewhere and needs a cursor there.
        if (!systemCursorShown) {
            plat::showCursor(true);
            systemCursorShown = 1;
        }
        memoryHeap.setWorkingSet(kInactiveWorkingSetMin, kWorkingSetMax);
    }
}

// Moving the cursor a pixel back and forth keeps the machine from thinking
// nobody is there (screen saver, power saving) during a long game.
void nudgeCursor() {
    if (!appActive) return;
    int x = 0, y = 0;
    plat::getCursorPos(x, y);
    plat::setCursorPos(cursorNudgeLeft ? x - 1 : x + 1, y);
    cursorNudgeLeft = !cursorNudgeLeft;
}

}  // namespace

intptr_t windowProc(const plat::Message& msg) {
    switch (msg.kind) {
    case plat::MSG_DESTROY:
        plat::postQuitMessage(0);
        break;
    case plat::MSG_PAINT:
        return 0;  // the graphics library owns the screen
    case plat::MSG_CLOSE:
        // Alt+F4 and the window manager must not pull the window from under a
        // running game; only the end of the program lets it close. The
        // player is asked instead: in a battle by the game menu's "Leave the
        // game?" page, whose Yes ends the program; in the menus as Escape on
        // the main menu asks.
        if (allowClose) break;
        if (appState.appMode == APP_MODE_BATTLE) {
            requestLeaveQuestion();
        } else if (appState.appMode == APP_MODE_MENU) {
            requestMenuLeave();
        }
        return 0;
    case plat::MSG_ENDSESSION:
        // The system ends the game (a signal): nothing is asked, every screen
        // leaves by its quit road, a battle as its player leaving.
        if (appState.appMode == APP_MODE_BATTLE) leaveRunningBattle();
        appState.appMode = APP_MODE_EXIT;
        requestQuit();
        return 0;
    case plat::MSG_ERASEBKGND:
        return 1;
    case plat::MSG_ACTIVATEAPP:
        onActivate(msg.wParam != 0);
        break;
    case plat::MSG_KEYDOWN:
        // F12 photographs the battle as it does the menus; the battle's frame
        // takes the shot once the view is whole.
        if (msg.wParam == plat::VK_F12 && appState.appMode == APP_MODE_BATTLE && interf) {
            interf->screenshotRequested = 1;
            return 0;
        }
        [[fallthrough]];
    case plat::MSG_CHAR:
        if (hotspotLib && hotspotLib->onKeyMessage(msg.kind, msg.wParam)) return 0;
        break;
    case plat::MSG_SYSCOMMAND:
        if ((msg.wParam & 0xFFF0) == plat::SC_SCREENSAVE) return 0;
        break;
    case plat::MSG_TIMER:
        nudgeCursor();
        return 0;
    case plat::MSG_USER:
        if (ravixClientLib) ravixClientLib->onSocketMessage();
        break;
    default:
        break;
    }
    return plat::defaultWindowProc(msg);
}
