// The connection panel's and the diplomacy page's hooks of the running game.
#include "app/connection_hooks.h"

#include "base/timer_lib.h"
#include "battle/commands/running_battle.h"
#include "battle/panels/connection_panel.h"
#include "battle/frame/interface_frame.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"

namespace {

// The program's timer; a battle run without one (a driven test) has its own.
int32_t panelClock() {
    cTimerLib* clock = timerLib ? timerLib : battleTimer();
    return clock ? clock->getTicks() : 0;
}

}  // namespace

void installConnectionHooks() {
    interfaceFrameHooks.connectionPanel = [] {
        if (connectionPanel) connectionPanel->update(panelClock());
    };
    screenInterfaceHooks.drawConnectionPanel = [] {
        if (connectionPanel) connectionPanel->draw(panelClock());
    };
    multiHooks.lagEvent = [](int32_t, int32_t) {
        if (connectionPanel) connectionPanel->lagEvent(panelClock());
    };
}
