// The local selection and the partner selection: the set operations, the pick
// priority of clicked lists and the category scans.
#include "battle/input/selection.h"

#include "battle/commands/bat_info.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection_objects.h"
#include "battle/commands/local_player.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/looks/sprite_parts.h"

// Keeps the local player's selection and the partner's list in `interf`, and mirrors membership in
// object flags so that the two have to change together. The local selection has a single form,
// with the id in selectionSingle and a count of 0, and a list form; currentList reads either and
// storeList picks the form to write. Adding and removing go through that pair, while
// pickSelectable cuts a clicked list down beforehand. The partner functions use a plain list with
// its own flag, and adding, removing and telling do nothing unless the side is shared.
tSelectionHooks selectionHooks;

namespace {

using namespace selection_objects;

bool isMobile(const tObject& o) { return !isBuildingLike(o); }

// Indexes the pool unchecked, so callers test the range first. The redraw flag goes along because
// the object's look changes with its selection.
void markSelected(uint16_t id) { objectPool[id].flags |= OBJF_SELECTED | OBJF_REDRAW; }
void markUnselected(uint16_t id) {
    objectPool[id].flags = (objectPool[id].flags & ~uint32_t(OBJF_SELECTED)) | OBJF_REDRAW;
}

bool routeEditorOpen() {
    // The value 255 stands for no route being edited, and a hook that is not set counts as closed.
    return screenInterfaceHooks.editedRoute && screenInterfaceHooks.editedRoute() != 255;
}

void leaveToNormalMode(bool leaveMode) {
    if (leaveMode && selectionHooks.returnToNormalMode) selectionHooks.returnToNormalMode();
}

// The selection as a list, whatever its kind.
int32_t currentList(uint16_t* out) {
    // The single form keeps selectionCount at 0, so the kind has to be asked before the count.
    // `out` needs room for kMaxSelection ids.
    if (interf->selectionKind == SELKIND_SINGLE) {
        out[0] = interf->selectionSingle;
        return 1;
    }
    if (interf->selectionKind == SELKIND_NONE) return 0;
    const int32_t n = interf->selectionCount < kMaxSelection ? interf->selectionCount : kMaxSelection;
    for (int32_t i = 0; i < n; ++i) out[i] = interf->selectionIds[i];
    return n;
}

// Stores `ids` as the selection's list form (or single form for one id).
void storeList(const uint16_t* ids, int32_t n) {
    if (n > kMaxSelection) n = kMaxSelection;
    // One id always takes the single form, so a list that shrinks to one changes form here. An
    // empty list falls through and gets its kind from selectionKindOf.
    if (n == 1) {
        interf->selectionKind = SELKIND_SINGLE;
        interf->selectionSingle = ids[0];
        interf->selectionCount = 0;
        return;
    }
    for (int32_t i = 0; i < n; ++i) interf->selectionIds[i] = ids[i];
    interf->selectionCount = n;
    interf->selectionKind = selectionKindOf(ids, n);
    interf->selectionSingle = 0;
}

bool contains(const uint16_t* ids, int32_t n, uint16_t id) {
    for (int32_t i = 0; i < n; ++i)
        if (ids[i] == id) return true;
    return false;
}

void removeSelected(uint16_t id) {
    if (interf->selectionKind == SELKIND_SINGLE) {
        if (interf->selectionSingle != id) return;
        interf->selectionKind = SELKIND_NONE;
        interf->selectionSingle = 0;
        // With the last object gone no order can wait for a target, so the order mode is reset;
        // box selection returns unless a route is being edited.
        interf->orderMode = kNoOrderMode;
        if (!routeEditorOpen()) interf->boxSelectEnabled = 1;
        markUnselected(id);
        return;
    }
    uint16_t list[kMaxSelection];
    const int32_t n = currentList(list);
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i)
        if (list[i] != id) list[kept++] = list[i];
    // The id was not in the list, so its flag and the stored form stay as they are.
    if (kept == n) return;
    markUnselected(id);
    // Removing 9 from {5, 9} leaves one id, which is stored as the single form. The order mode is
    // kept, since something is still selected.
    storeList(list, kept);
}

// Appends the ids not yet selected, up to `limit` objects.
void appendToSelection(const uint16_t* ids, int32_t n, int32_t limit = kMaxSelection) {
    uint16_t list[kMaxSelection];
    int32_t count = currentList(list);
    // `limit` bounds the whole selection, not the number added. Checking against the growing list
    // also drops ids that occur twice in `ids`.
    for (int32_t i = 0; i < n && count < limit; ++i) {
        if (!isObjectIdInRange(ids[i]) || contains(list, count, ids[i])) continue;
        list[count++] = ids[i];
        markSelected(ids[i]);
    }
    storeList(list, count);
}

// A single selected object goes behind the added list, so the list's first
// object leads the new selection; a full list keeps room for it.
void addBeforeSingle(const uint16_t* ids, int32_t n) {
    const uint16_t single = interf->selectionSingle;
    // Emptying the selection first makes the append start from nothing: single 7 and list {3, 4}
    // end as {3, 4, 7}. The object keeps its selected flag throughout, and if `ids` already holds
    // it, the second append skips it.
    interf->selectionKind = SELKIND_NONE;
    interf->selectionSingle = 0;
    appendToSelection(ids, n, kMaxSelection - 1);
    appendToSelection(&single, 1);
}

bool isPickable(uint16_t id) {
    // The range test comes first because the other two read the pool.
    return isObjectIdInRange(id) && !(objectPool[id].flags & OBJF_OFF_MAP) && !isHidden(objectPool[id]);
}

// The first id of `ids` that `test` accepts, or 0.
template <class Test>
uint16_t firstWhere(const uint16_t* ids, int32_t n, Test test) {
    for (int32_t i = 0; i < n; ++i)
        if (test(objectPool[ids[i]])) return ids[i];
    return 0;
}

}  // namespace

int32_t selectionKindOf(const uint16_t* ids, int32_t n) {
    // For no id or one, the count itself serves as the kind; a negative count gives 0.
    if (n <= 1) return n < 0 ? 0 : n;
    const uint16_t type = objectPool[ids[0]].tipo;
    // Starts at the first id so that its variant is tested too: three objects of one type, one of
    // them a hero, are mixed.
    for (int32_t i = 0; i < n; ++i)
        if (objectPool[ids[i]].tipo != type || objectPool[ids[i]].variant != kNoHero) return SELKIND_MIXED;
    return SELKIND_SAME_TYPE;
}

void clearSelection() {
    if (!interf) return;
    uint16_t list[kMaxSelection];
    const int32_t n = currentList(list);
    // Only the selection goes; unlike removing the last object by toggling, this leaves the order
    // mode alone.
    for (int32_t i = 0; i < n; ++i) markUnselected(list[i]);
    interf->selectionKind = SELKIND_NONE;
    interf->selectionSingle = 0;
    interf->selectionCount = 0;
}

// Overwrites the stored selection without unmarking it, so clearSelection must run first or the
// former objects keep their selected flag. If no id is in range the old selection stays, though
// the mode may already have been left.
void setSelection(const uint16_t* ids, int32_t n, bool leaveMode) {
    if (!interf || n <= 0) return;
    leaveToNormalMode(leaveMode);
    // Callers pass lists of live objects; an id outside the pool is skipped
    // rather than read.
    uint16_t list[kMaxSelection];
    int32_t count = 0;
    for (int32_t i = 0; i < n && count < kMaxSelection; ++i)
        if (isObjectIdInRange(ids[i])) list[count++] = ids[i];
    if (count == 0) return;
    storeList(list, count);
    for (int32_t i = 0; i < count; ++i) markSelected(list[i]);
}

void toggleSelection(const uint16_t* ids, int32_t n, bool leaveMode) {
    if (!interf || n <= 0 || !isObjectIdInRange(ids[0])) return;
    const bool selected = (objectPool[ids[0]].flags & OBJF_SELECTED) != 0;
    // Comes before the ownership test so that a selected building or foreign object can be dropped
    // as well. A longer list is added even when its first object is already selected.
    if (n == 1 && selected) return removeSelected(ids[0]);
    // The first id decides for the whole list.
    if (!isOwnMobile(objectPool[ids[0]])) return;
    leaveToNormalMode(leaveMode);
    if (interf->selectionKind == SELKIND_SINGLE) addBeforeSingle(ids, n);
    else appendToSelection(ids, n);
}

int32_t pickSelectable(uint16_t* ids, int32_t n) {
    int32_t kept = 0;
    // Compacts in place, which works because `kept` never passes `i`.
    for (int32_t i = 0; i < n; ++i)
        if (isPickable(ids[i])) ids[kept++] = ids[i];
    int32_t own = 0;
    for (int32_t i = 0; i < kept && own < kMaxSelection; ++i)
        if (isOwnMobile(objectPool[ids[i]])) ids[own++] = ids[i];
    // When no own mobile was found the second pass wrote nothing, so the scans below still see the
    // full pickable list.
    if (own > 0) return own;
    const int32_t me = localPlayerIndex();
    const auto other = [me](const tObject& o) { return o.player != me && o.player != kNeutralPlayer; };
    // Without own mobiles a single object is picked: an own building, then another player's
    // mobile, then his building, then a neutral object. A list of an enemy tank and an own
    // building thus yields the building, whatever their order.
    uint16_t pick = firstWhere(ids, kept, [](const tObject& o) { return isOwn(o) && isBuildingLike(o); });
    if (!pick) pick = firstWhere(ids, kept, [&](const tObject& o) { return other(o) && isMobile(o); });
    if (!pick) pick = firstWhere(ids, kept, [&](const tObject& o) { return other(o) && isBuildingLike(o); });
    if (!pick) pick = firstWhere(ids, kept, [](const tObject& o) { return o.player == kNeutralPlayer; });
    if (!pick) return 0;
    ids[0] = pick;
    return 1;
}

// --- the partner selection -------------------------------------------------------

namespace {

bool sideShared() {
    const tPlayerInfo* info = players ? players->info(localPlayerIndex()) : nullptr;
    return info && info->shared;
}

// The record is packed: the flags are read and written by value.
void markPartner(uint16_t id, bool on) {
    const uint32_t f = objectPool[id].flags;
    objectPool[id].flags = (on ? f | OBJF_PARTNER_SELECTED : f & ~uint32_t(OBJF_PARTNER_SELECTED)) | OBJF_REDRAW;
}

// The notice names objects as the partner saw them a turn ago: some may be
// gone or out of this machine's sight since.
bool partnerMayShow(uint16_t id) {
    // Evaluated left to right, so the pool is read only for ids the lists accept as units.
    return objectLists && objectLists->isUnit(id) && objectPool[id].state != ST_DYING && !isHidden(objectPool[id]);
}

}  // namespace

void addPartnerSelection(uint16_t id) {
    if (!interf || !sideShared() || !isObjectIdInRange(id)) return;
    if (contains(interf->partnerIds, interf->partnerCount, id)) return;
    if (interf->partnerCount >= kMaxSelection) return;
    interf->partnerIds[interf->partnerCount++] = id;
    markPartner(id, true);
}

void removePartnerSelection(uint16_t id) {
    if (!interf || !sideShared()) return;
    for (int32_t i = 0; i < interf->partnerCount && i < kMaxSelection; ++i) {
        if (interf->partnerIds[i] != id) continue;
        // The last id fills the gap, so order is not kept: removing 4 from {4, 8, 15} leaves {15,
        // 8}.
        interf->partnerIds[i] = interf->partnerIds[--interf->partnerCount];
        markPartner(id, false);
        return;
    }
}

void receivePartnerSelection(tInterf& view, const uint16_t* ids, int32_t n) {
    const int32_t old = view.partnerCount < kMaxSelection ? view.partnerCount : kMaxSelection;
    // All old marks go before new ones are set, so an object in both lists ends up marked and the
    // array can be refilled in place.
    for (int32_t i = 0; i < old; ++i)
        if (isObjectIdInRange(view.partnerIds[i])) markPartner(view.partnerIds[i], false);
    int32_t count = 0;
    for (int32_t i = 0; i < n && count < kMaxSelection; ++i) {
        const uint16_t id = ids[i];
        // Duplicates are sought only among the `count` ids written so far; what lies behind them
        // is still the old list.
        if (!partnerMayShow(id) || contains(view.partnerIds, count, id)) continue;
        view.partnerIds[count++] = id;
        markPartner(id, true);
    }
    view.partnerCount = count;
}

void tellPartnerOfSelection() {
    if (!interf || !sideShared()) return;
    // The order carries no ids, only the code and the controller, and replaces whatever was
    // pending. sideShared has already established that `players` exists.
    interf->pendingOrder = tOrder{kPartnerSelectionCode, 0, 0, uint16_t(players->localController()), 255};
}
