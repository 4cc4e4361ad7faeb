// The connection panel's and the diplomacy page's hooks of the running game.
#include "app/connection_hooks.h"

#include "base/timer_lib.h"
#include "battle/connection_panel.h"
#include "battle/interface_frame.h"
#include "battle/multi.h"
#include "battle/screen_composition.h"

namespace {

int32_t panelClock() { return timerLib ? timerLib->getTicks() : 0; }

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
