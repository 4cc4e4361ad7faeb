// Installs the local selection's operations where the world reports objects
// leaving, re-entering or changing in the selections, and where a scenario
// selects units.
#include "app/selection_hooks.h"

#include <algorithm>

#include "battle/commands/bat_info.h"
#include "battle/input/interface_modes.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "battle/input/unit_groups.h"
#include "objects/object.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/life/object_removal.h"
#include "world/player_table.h"
#include "world/rules/trigger_actions.h"

namespace {

// The world's single-object form: a selected object leaves, an own unit enters.
void toggleOne(uint16_t id) { toggleSelection(&id, 1, false); }

int localSelectionKind() { return interf ? interf->selectionKind : 0; }
int partnerCount() { return interf ? interf->partnerCount : 0; }

// A script's list is taken as a click would be; the partner of a shared side
// is shown the same list.
void selectScripted(const uint16_t* ids, int count) {
    if (!interf || count < 0) return;
    uint16_t list[kMaxSelection];
    int32_t n = 0;
    for (int i = 0; i < count && n < kMaxSelection; ++i)
        if (isObjectIdInRange(ids[i])) list[n++] = ids[i];
    clearSelection();
    n = pickSelectable(list, n);
    setSelection(list, n, true);
    const tPlayerInfo* local = players ? players->info(players->localPlayer()) : nullptr;
    if (local && local->shared) receivePartnerSelection(*interf, list, n);
    if (selectionHooks.chooseSidePanel) selectionHooks.chooseSidePanel();
    if (selectionHooks.redrawUnitPanel) selectionHooks.redrawUnitPanel();
}

// Taking the object off the map dropped it from both selections.
void reselect(uint16_t id, bool selected, bool partnerSelected) {
    if (!isObjectIdInRange(id)) return;
    if (selected && !(objectPool[id].flags & OBJF_SELECTED)) {
        toggleOne(id);
        if (selectionHooks.chooseSidePanel) selectionHooks.chooseSidePanel();
    }
    if (partnerSelected) addPartnerSelection(id);
}

// A group key's members, in the order the group keeps them.
int32_t groupMembers(int32_t group, uint16_t* out, int32_t capacity) {
    if (!unitGroups || group < 0 || group >= kUnitGroupCount || capacity <= 0) return 0;
    const tKeyGroup& g = unitGroups->group(group);
    const int32_t n = std::min<int32_t>(g.count, capacity);
    std::copy(g.objects, g.objects + n, out);
    return n;
}

}  // namespace

void installSelectionHooks() {
    selectionHooks.groupMembers = groupMembers;
    selectionHooks.returnToNormalMode = returnToNormalMode;
    selectionHooks.chooseSidePanel = chooseSidePanelForSelection;
    removalHooks.chooseForSelection = chooseSidePanelForSelection;
    removalHooks.toggleSelection = toggleOne;
    removalHooks.removePartnerSelection = removePartnerSelection;
    removalHooks.addPartnerSelection = addPartnerSelection;
    damageHooks.selectionKind = localSelectionKind;
    damageHooks.toggleSelection = toggleOne;
    damageHooks.partnerSelectionCount = partnerCount;
    damageHooks.removePartnerSelection = removePartnerSelection;
    behaviourHooks.toggleSelection = toggleOne;
    behaviourHooks.removePartnerSelection = removePartnerSelection;
    behaviourHooks.addPartnerSelection = addPartnerSelection;
    triggerShowHooks.selectUnits = selectScripted;
    triggerShowHooks.reselect = reselect;
}
