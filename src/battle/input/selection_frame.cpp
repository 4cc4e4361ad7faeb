// The selection's share of the interface frame: what this frame's input does
// to it, and what a change tells the partner, the power overlay and the voice.
#include <algorithm>

#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/running_battle.h"
#include "battle/input/mouse_input.h"
#include "battle/input/selection.h"
#include "battle/input/selection_objects.h"
#include "battle/input/unit_groups.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/economy/power_grid.h"

namespace {

// Category buttons: the plain press and the shifted one.
int categoryOfHotspot(int32_t hotspot, bool shift) {
    int category = -1;
    // Plain presses give even categories and shift the odd one after it, so 309 gives 2, or 3 with
    // shift; `addsToSelection` relies on that parity.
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

// Hotspots 287..296 store groups 0..9, 297..306 recall them.
constexpr int32_t kFirstStoreKey = 287, kFirstRecallKey = 297;

// The group keys that fired: 1 when the selection changed.
int groupKey(int32_t hotspot, bool shift, int32_t now) {
    if (hotspot >= kFirstStoreKey && hotspot < kFirstStoreKey + kUnitGroupCount) {
        // Hotspot 290 stores group 3. Storing leaves the selection alone, hence the 0.
        storeUnitGroup(hotspot - kFirstStoreKey);
        return 0;
    }
    if (hotspot >= kFirstRecallKey && hotspot < kFirstRecallKey + kUnitGroupCount)
        return recallUnitGroup(hotspot - kFirstRecallKey, shift, now);
    return 0;
}

// Shift on a group key: the members join a selection of own units, or take
// the place of another player's object or (when they are the local
// player's) of an own building.
void addRecalled(uint16_t* members, int32_t n) {
    using namespace selection_objects;
    if (interf->selectionKind == SELKIND_NONE) return setSelection(members, n, true);
    if (interf->selectionKind == SELKIND_SINGLE) {
        const tObject& single = objectPool[interf->selectionSingle];
        // `members[0]` exists because `recallUnitGroup` returns before this call when the filtered
        // list is empty. An own building facing members of another player is not replaced.
        const bool replaces = !isOwn(single) || (isBuildingLike(single) && isOwn(objectPool[members[0]]));
        if (replaces) {
            clearSelection();
            setSelection(members, n, true);
        }
        // The reference was bound before the clear, so this still tests the object that was
        // selected. Only an own mobile unit goes on to the toggle below.
        if (!isOwnMobile(single)) return;
    }
    toggleSelection(members, n, true);
}

// A snapshot for noticing changes made by steps that return nothing. The ids of a larger selection
// are not part of it, so steps that swap those must report the change themselves.
struct tSelectionShape {
    int32_t kind, count;
    uint16_t single;
    bool operator==(const tSelectionShape&) const = default;
};
tSelectionShape selectionShape() { return {interf->selectionKind, interf->selectionCount, interf->selectionSingle}; }

}  // namespace

void storeUnitGroup(int32_t group) {
    if (!interf || !unitGroups || interf->selectionKind == SELKIND_NONE) return;
    const bool single = interf->selectionKind == SELKIND_SINGLE;
    // A single selection lives in `selectionSingle`, not in `selectionIds`, so its address serves
    // as a list of one.
    const uint16_t* ids = single ? &interf->selectionSingle : interf->selectionIds;
    const int32_t n = single ? 1 : std::min(interf->selectionCount, kMaxSelection);
    unitGroups->assign(ids, n, uint8_t(interf->selectionKind), group);
}

int recallUnitGroup(int32_t group, bool shift, int32_t now) {
    if (!interf || !unitGroups || group < 0 || group >= kUnitGroupCount) return 0;
    const tKeyGroup& g = unitGroups->group(group);
    // `pickSelectable` filters in place; working on a copy keeps the stored group whole.
    uint16_t members[kUnitGroupSlots];
    int32_t n = std::min<int32_t>(g.count, kUnitGroupSlots);
    std::copy(g.objects, g.objects + n, members);
    // Done before the filter, so members it drops are redrawn as well.
    for (int32_t i = 0; i < n; ++i) objectPool[members[i]].flags |= OBJF_REDRAW;
    n = pickSelectable(members, n);
    // A group with nothing selectable leaves the selection alone and does not reach the
    // double-press test.
    if (n == 0) return 0;
    if (shift) {
        addRecalled(members, n);
    } else if (unitGroups->isDoublePress(group, now)) {
        // The id just centred is stored for the next press, so repeated presses step through the
        // selection. Returning 0 keeps the partner notice and the voice quiet.
        unitGroups->setLastCentred(centreOnNextSelected(unitGroups->lastCentred()));
        return 0;
    } else {
        clearSelection();
        setSelection(members, n, true);
    }
    interf->orderMode = selection_objects::kNoOrderMode;
    interf->boxSelectEnabled = 1;
    return 1;
}

void updatePowerDisplay() {
    if (!interf || !powerGrid) return;
    // A building being placed takes precedence over the selected one.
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
    // Taken before any step runs, so that the comparison further down sees what they did.
    const tSelectionShape before = selectionShape();
    bool changed = false;
    if (frame.clickKind == SELCLICK_HOTSPOT) {
        const int category = categoryOfHotspot(frame.hotspot, frame.mods.shift);
        if (category >= 0) changed = selectByCategory(category, 0) != 0;
        // `groupKey` stands left of the `||` so that it runs even when `changed` is already true.
        changed = groupKey(frame.hotspot, frame.mods.shift, frame.now) != 0 || changed;
    }
    // Must come before the click is handled: `noteClick` compares the ticks elapsed up to this
    // frame with the double-click limit.
    advanceClickTimer(frame.now);
    dropUnseenSingle(frame.fogOff);
    // `dropUnseenSingle` returns nothing, so its clearing shows only as a changed shape.
    changed = changed || !(selectionShape() == before);
    const bool picking = frame.clickKind == SELCLICK_OBJECT || frame.clickKind == SELCLICK_BOX;
    // While a command waits for its target, a click or box does not touch the selection and only
    // the power overlay is refreshed.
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

int runSelectionFrame() {
    if (!interf) return 0;
    const tMouseState& m = mouseState;
    tSelectionFrame frame;
    switch (m.clickKind) {
    case CLICK_OBJECT: frame.clickKind = SELCLICK_OBJECT; break;
    case CLICK_BOX: frame.clickKind = SELCLICK_BOX; break;
    case CLICK_HOTSPOT: frame.clickKind = SELCLICK_HOTSPOT; break;
    // Other click kinds stay SELCLICK_NONE, yet `updateSelection` still runs the click timer and
    // the unseen check.
    default: break;
    }
    frame.hotspot = m.event.hotspot;
    // The selection filters the list in place; the mouse record keeps its own.
    static uint16_t ids[kClickListSize];
    // Clamped before the copy, so the count can neither be negative nor run past `ids`.
    frame.n = std::clamp(m.clickCount, 0, kClickListSize);
    std::copy(m.clickList, m.clickList + frame.n, ids);
    frame.ids = ids;
    frame.mods = {m.input.shift != 0, m.input.ctrl != 0, m.input.alt != 0};
    // With no battle timer the clock reads 0.
    frame.now = battleTimer() ? int32_t(battleTimer()->getTicks()) : 0;
    frame.commandWaiting = interf->orderMode != int32_t(selection_objects::kNoOrderMode);
    frame.fogOff = interf->revealMap != 0;
    return updateSelection(frame);
}
