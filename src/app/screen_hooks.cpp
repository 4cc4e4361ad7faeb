// Installs the local view's visibility test where sound, the screen's marking
// and the power grid ask for it.
#include "app/screen_hooks.h"

#include "battle/dirty_cells.h"
#include "engine/sound_manager.h"
#include "world/power_grid.h"
#include "world/sprite_parts.h"

void installScreenHooks() {
    soundManagerHooks().isHidden = [](int32_t id) { return isObjectHidden(id); };
    dirtyCellHooks.isHidden = [](uint16_t id) { return isObjectHidden(id); };
    powerGridHooks.isHidden = [](uint16_t id) { return isObjectHidden(id); };
}
