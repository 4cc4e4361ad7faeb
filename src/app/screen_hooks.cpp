// Installs the local view's visibility test where sound, the screen's marking
// and the power grid ask for it, and the screen's marking where the world
// changes or removes objects.
#include "app/screen_hooks.h"

#include "battle/dirty_cells.h"
#include "engine/sound_manager.h"
#include "world/damage.h"
#include "world/effects.h"
#include "world/object_removal.h"
#include "world/power_grid.h"
#include "world/sprite_parts.h"

namespace {

// The cells under an object that changes or goes away are composed again.
void markObjectCells(uint16_t id) {
    if (dirtyCells) dirtyCells->markObjectCells(id);
}

}  // namespace

void installScreenHooks() {
    soundManagerHooks().isHidden = [](int32_t id) { return isObjectHidden(id); };
    dirtyCellHooks.isHidden = [](uint16_t id) { return isObjectHidden(id); };
    powerGridHooks.isHidden = [](uint16_t id) { return isObjectHidden(id); };
    damageHooks.markObjectCells = markObjectCells;
    effectHooks.markObjectCells = markObjectCells;
    removalHooks.markObjectCells = markObjectCells;
}
