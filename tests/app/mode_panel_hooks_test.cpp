// The panel pass draws the panel of the mode shown, whichever of the screen's
// and the route editor's hooks the game installs last.
#include <gtest/gtest.h>

#include "app/route_hooks.h"
#include "app/screen_hooks.h"
#include "battle/screen/screen_composition.h"

namespace {

TEST(ModePanelHooks, TheUnitPanelAndTheRouteEditorShareOneDrawingHookInEitherOrder) {
    const tScreenInterfaceHooks saved = screenInterfaceHooks;
    for (bool screenFirst : {true, false}) {
        screenInterfaceHooks.drawModePanel = nullptr;
        if (screenFirst) installScreenHooks(), installRouteHooks();
        else installRouteHooks(), installScreenHooks();
        EXPECT_EQ(screenInterfaceHooks.drawModePanel, &drawModePanel) << (screenFirst ? "screen first" : "routes first");
    }
    // Outside a battle neither panel exists: nothing is drawn.
    for (int32_t mode : {12, 13, 14, 15}) drawModePanel(mode);
    screenInterfaceHooks = saved;
}

}  // namespace
