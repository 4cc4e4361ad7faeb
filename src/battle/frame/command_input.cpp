// The command step of one interface frame, in the order the frame needs: a
// tab click ends it; the marker sees the plain order before the modifiers.
#include "battle/frame/command_input.h"

#include "battle/commands/bat_info.h"
#include "battle/input/command_orders.h"
#include "battle/panels/command_panel.h"
#include "battle/input/interface_modes.h"
#include "battle/input/map_targeting.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/order_effects.h"

namespace {

constexpr int32_t kUnitPanelMode = 13;

void modePanelInput(int32_t mode) {
    if (mode == kUnitPanelMode) handleCommandPanel();
    if (mode >= kUnitPanelMode && mode <= 16 && commandLinks.modeInput) commandLinks.modeInput(mode);
}

void addOrderMarker() {
    const tOrder& order = interf->pendingOrder;
    if (order.order == 0 || interf->pendingMarkerKind == 0 || !orderEffects) return;
    orderEffects->add(order.order, interf->pendingMarkerKind, order.x, order.y, order.obj, nullptr);
}

void applyModifierKeys() {
    tOrder& order = interf->pendingOrder;
    if (order.order == ORDEM_MOVE && mouseState.input.alt) order.order = ORDEM_MOVE_FORM;
    if (order.order != 0 && mouseState.input.shift) order.order |= ORDER_QUEUE_BEHIND;
}

}  // namespace

void processCommandInput() {
    if (!interf) return;
    // The markers aged in the frame before this step (runInterfaceFrame).
    if (commandLinks.everyFrame) commandLinks.everyFrame();
    if (checkModeTabClick()) return;
    modePanelInput(interf->interfaceMode);
    handleMapTargeting();
    addOrderMarker();
    applyModifierKeys();
    // Whatever ended the order mode this frame (a minimap press, a selection
    // change) ends the placing with it.
    if (!isPlacementMode(interf->orderMode)) interf->placementActive = 0;
}
