// Installs the command step in the interface frame and lets the market and
// the espionage pages write the local player's pending order. Everything
// here is the local interface: orders reach the world only through the
// command layer.
#include "app/command_hooks.h"

#include "battle/commands/bat_info.h"
#include "battle/frame/command_input.h"
#include "battle/input/command_orders.h"
#include "battle/frame/interface_frame.h"
#include "world/works/market.h"
#include "world/intel/intelligence.h"

namespace {

void setPendingOrder(const tOrder& order) {
    if (interf) interf->pendingOrder = order;
}

// A spy order at a cell gets the ground marker there; one on a player none.
void sendSpyOrder(uint16_t, int code, int x, int y, uint16_t obj) {
    if (!interf) return;
    const int32_t marker = (x || y) ? command_orders::MARK_GROUND : 0;
    command_orders::setOrder(uint8_t(code), x, y, obj, command_orders::kNoPath, marker);
}

}  // namespace

void installCommandHooks() {
    interfaceFrameHooks.commandInput = processCommandInput;
    marketHooks.setPendingOrder = setPendingOrder;
    marketHooks.playSound = playConstSound;
    intelligenceHooks.sendOrder = sendSpyOrder;
}
