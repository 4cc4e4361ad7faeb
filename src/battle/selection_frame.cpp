// The selection's share of the interface frame: what this frame's input does
// to it, and what a change tells the partner, the power overlay and the voice.
#include "battle/bat_info.h"
#include "battle/selection.h"
#include "battle/selection_objects.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/economy/power_grid.h"

namespace {

// Category buttons: the plain press and the shifted one.
int categoryOfHotspot(int32_t hotspot, bool shift) {
    int category = -1;
    switch (hotspot) {
    case 307: category = 0; break;
    case 308: category = 8; break;
    case 309: category = 2; break;
    case 310: category = 4; break;
    case 508: category = 6; break;
    default: return -1;
    }
    return shift ? category + 1 : category;
}

// The two placed buildings that draw no power link.
bool linksToPower(int32_t type) {
    return type != 79 && type != 205 && typeInfoOrEmpty(type).side == 0;
}

struct tSelectionShape {
    int32_t kind, count;
    uint16_t single;
    bool operator==(const tSelectionShape&) const = default;
};
tSelectionShape selectionShape() { return {interf->selectionKind, interf->selectionCount, interf->selectionSingle}; }

}  // namespace

void updatePowerDisplay() {
    if (!interf || !powerGrid) return;
    if (interf->placementActive && linksToPower(interf->buildType)) return powerGrid->showAll();
    const uint16_t single = interf->selectionKind == SELKIND_SINGLE ? interf->selectionSingle : 0;
    const tObject* o = isObjectIdInRange(single) ? &objectPool[single] : nullptr;
    const bool building = o && typeInfoOrEmpty(o->tipo).kind == TYPEKIND_BUILDING && typeInfoOrEmpty(o->tipo).side == 0;
    // A building outside every network hides the overlay there.
    if (building) powerGrid->showNetworkOf(single);
    else powerGrid->hide();
}

int updateSelection(const tSelectionFrame& frame) {
    if (!interf) return 0;
    const tSelectionShape before = selectionShape();
    bool changed = false;
    if (frame.clickKind == SELCLICK_HOTSPOT) {
        const int category = categoryOfHotspot(frame.hotspot, frame.mods.shift);
        if (category >= 0) changed = selectByCategory(category, 0) != 0;
    }
    advanceClickTimer(frame.now);
    dropUnseenSingle(frame.fogOff);
    changed = changed || !(selectionShape() == before);
    const bool picking = frame.clickKind == SELCLICK_OBJECT || frame.clickKind == SELCLICK_BOX;
    if (picking && !frame.commandWaiting && frame.ids)
        changed = applySelectionClick(frame.ids, frame.n, frame.clickKind == SELCLICK_BOX, frame.mods, frame.now) ||
                  changed;
    else
        updatePowerDisplay();
    if (!changed) return 0;
    tellPartnerOfSelection();
    const uint16_t voice = selectionSoundUnit();
    if (voice && selectionHooks.playSelectionSound) selectionHooks.playSelectionSound(voice);
    return 1;
}
