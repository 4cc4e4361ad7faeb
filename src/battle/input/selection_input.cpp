// What the player's clicks, boxes and category buttons do to the selection,
// which object speaks for it, and centring the view on it.
#include <algorithm>

#include "base/const_table.h"
#include "base/empty_hook.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/minimap.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "battle/input/selection_objects.h"
#include "battle/screen/view_scroll.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"

namespace {

using namespace selection_objects;

constexpr uint32_t kOwnerChangedBits = 3u << 26;
constexpr uint32_t kNoTargetBits = 3u << 28;
constexpr int kNearRadius = 6;
constexpr uint8_t kFoggedSight = 0;  // explored, out of sight now

// --- category scans ------------------------------------------------------------------

// The local player's units that a category may take.
bool isCandidate(uint16_t id) {
    // Being own is not enough: buildings, dying units, units off the map and those with any bit of
    // the two masks set are left out. Every category scan passes through this test.
    const tObject& o = objectPool[id];
    return isOwn(o) && typeInfoOrEmpty(o.tipo).kind != TYPEKIND_BUILDING && o.state != ST_DYING &&
           !(o.flags & (OBJF_OFF_MAP | kOwnerChangedBits | kNoTargetBits));
}

bool isWorker(int32_t type) { return type == 0 || type == 1 || type == 25 || type == 31; }

bool matchesListCategory(int32_t category, const tObject& o) {
    const uint8_t ground = typeInfoOrEmpty(o.tipo).ground;
    // Halving pairs each plain category with its shifted twin: 4 and 5 both give case 2. Only 0..7
    // arrive here, so the default stands for 6 and 7.
    switch (category / 2) {
    case 0: return !isWorker(o.tipo) && o.tipo != kFlagType;
    case 1: return !isWorker(o.tipo) && o.tipo != kFlagType && ground == 1;
    case 2: return !isWorker(o.tipo) && o.tipo != kFlagType && ground == 0;
    default: return isWorker(o.tipo);
    }
}

// A bounded result list; only the first `n` ids are set.
struct tFound {
    uint16_t ids[kMaxSelection];
    int32_t n = 0;
    void add(uint16_t id) {
        // An id met again, for instance in another cell, is stored once, and ids beyond
        // kMaxSelection are dropped, so what is scanned first wins.
        if (n < kMaxSelection && std::find(ids, ids + n, id) == ids + n) ids[n++] = id;
    }
};

void scanUnitList(int32_t category, tFound& found) {
    if (!objectLists) return;
    // Follows the linked unit list until id 0, and stops early once the result is full.
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0 && found.n < kMaxSelection; id = objectLists->link(id))
        if (isCandidate(id) && matchesListCategory(category, objectPool[id])) found.add(id);
}

// Per cell the air object before the ground object; rows from the top.
template <class Want>
void scanCells(int x0, int y0, int x1, int y1, Want want, tFound& found) {
    // The bounds are inclusive and are not checked against the map here, so callers must clamp
    // them. An end below its start scans nothing.
    if (!cellGrid) return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (const uint16_t id : {cellGrid->objAer(x, y), cellGrid->objTer(x, y)})
                if (id != 0 && isCandidate(id) && want(id, x, y)) found.add(id);
}

struct tViewCells {
    // The defaults describe an empty rectangle: without a view `scanCells` visits no cell and
    // `has` is false everywhere.
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool has(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
// The map cells the view shows, on the map only.
tViewCells viewCells() {
    tViewCells v;
    if (!videoControl) return v;
    v.x0 = std::max(0, videoControl->scrollCellX);
    v.y0 = std::max(0, videoControl->scrollCellY);
    // The last column is inclusive: scroll 10 with 20 columns ends at 29, or at 24 on a map 25
    // cells wide.
    v.x1 = std::min(battleMapSize.width - 1, videoControl->scrollCellX + videoControl->cols - 1);
    v.y1 = std::min(battleMapSize.height - 1, videoControl->scrollCellY + videoControl->rows - 1);
    return v;
}

// Gathers units of the same type in two passes, first the view and then a square of up to 13 by 13
// cells around the unit, which may lie outside the view. When the list fills up, units in view
// have taken the places.
void scanSameType(uint16_t unit, bool skipSelected, tFound& found) {
    const tObject& u = objectPool[unit];
    const auto want = [&](uint16_t id, int, int) {
        return objectPool[id].tipo == u.tipo && !(skipSelected && (objectPool[id].flags & OBJF_SELECTED));
    };
    const tViewCells v = viewCells();
    scanCells(v.x0, v.y0, v.x1, v.y1, want, found);
    // The near square stays one cell inside the map edge: at width 64 and xCel 60 it covers
    // columns 54..62. The floor of 1 keeps the clamp's bounds in order on tiny maps, where
    // `std::clamp` would otherwise be undefined.
    const int hx = std::max(1, battleMapSize.width - 2), hy = std::max(1, battleMapSize.height - 2);
    const int x0 = std::clamp(u.xCel - kNearRadius, 1, hx), x1 = std::clamp(u.xCel + kNearRadius, 1, hx);
    const int y0 = std::clamp(u.yCel - kNearRadius, 1, hy), y1 = std::clamp(u.yCel + kNearRadius, 1, hy);
    // Cells already covered by the view pass are skipped.
    scanCells(x0, y0, x1, y1, [&](uint16_t id, int x, int y) { return !v.has(x, y) && want(id, x, y); }, found);
}

void collectCategory(int32_t category, uint16_t unit, tFound& found) {
    // Categories 0..7 walk the unit list over the whole map, 8 and 9 look only at the cells in
    // view, and 10 and 11 start from the given unit.
    if (category <= 7) return scanUnitList(category, found);
    if (category <= 9) {
        const tViewCells v = viewCells();
        // Workers are taken here too, unlike in categories 0..5.
        return scanCells(v.x0, v.y0, v.x1, v.y1, [](uint16_t id, int, int) { return objectPool[id].tipo != kFlagType; },
                         found);
    }
    // Category 11 omits units already selected because its result goes to `toggleSelection`, which
    // would remove a lone selected id instead of adding it.
    if (isObjectIdInRange(unit)) scanSameType(unit, category == 11, found);
}

// An odd category adds to a selection of own units, else replaces it.
bool addsToSelection(int32_t category) {
    // Category 11 takes the toggle path whatever is selected, even nothing.
    if (category == 11) return true;
    if (category % 2 == 0 || interf->selectionKind == SELKIND_NONE) return false;
    // Several selected objects are taken to be own units without a look at them; only a single one
    // has to be checked.
    if (interf->selectionKind != SELKIND_SINGLE) return true;
    const tObject& single = objectPool[interf->selectionSingle];
    return isOwnMobile(single);
}

void afterChange() {
    // A changed selection cancels the order that was waiting for a target and allows box selection
    // again.
    interf->orderMode = kNoOrderMode;
    interf->boxSelectEnabled = 1;
    if (selectionHooks.chooseSidePanel) selectionHooks.chooseSidePanel();
    if (selectionHooks.redrawUnitPanel) selectionHooks.redrawUnitPanel();
}

// --- clicks --------------------------------------------------------------------------

// A second click on the same object inside the limit is a double click.
bool noteClick(uint16_t id, int32_t now) {
    if (id == interf->lastClickedId && interf->clickTimer < kDoubleClickTicks) {
        // Setting the timer to its limit uses up the pair. With clicks at ticks 100, 130 and 140,
        // the second is a double click (30 < 60) and the third counts as a new first click.
        interf->clickTimer = kDoubleClickTicks;
        return true;
    }
    interf->lastClickedId = id;
    interf->clickTimer = 0;
    interf->clickTime = now;
    return false;
}

void replaceSelection(const uint16_t* ids, int32_t n) {
    clearSelection();
    setSelection(ids, n, true);
}

// Shift held on a selection of one object.
void shiftOnSingle(const uint16_t* ids, int32_t n) {
    // Copied, so that the comparison after the clear still has the old id.
    const uint16_t single = interf->selectionSingle;
    const tObject& s = objectPool[single];
    if (!isOwn(s)) {
        // Another player's object never shares a selection: shift-clicking it again deselects it,
        // and any other pick takes its place.
        clearSelection();
        if (ids[0] != single) setSelection(ids, n, true);
    } else if (!isBuildingLike(s)) {
        toggleSelection(ids, n, true);
    } else if (ids[0] == single) {
        // An own building does not combine with others either. Clicking it again deselects it,
        // another own object replaces it, and a foreign object leaves it selected.
        clearSelection();
    } else if (isOwn(objectPool[ids[0]])) {
        replaceSelection(ids, n);
    }
}

void shiftClick(const uint16_t* ids, int32_t n) {
    switch (interf->selectionKind) {
    case SELKIND_NONE: setSelection(ids, n, true); break;
    case SELKIND_SINGLE: shiftOnSingle(ids, n); break;
    default: toggleSelection(ids, n, true); break;
    }
}

}  // namespace

// Adds to the selection without clearing it, so a caller that wants the group alone clears first,
// as `applySelectionClick` does.
void selectGroupOf(uint16_t unit) {
    if (!interf || !isObjectIdInRange(unit)) return;
    if (selectionHooks.returnToNormalMode) selectionHooks.returnToNormalMode();
    const uint8_t group = objectPool[unit].group;
    uint16_t members[kMaxSelection];
    int32_t n = 0;
    if (group < 10 && hookInstalled(selectionHooks.groupMembers, "selection.groupMembers"))
        n = selectionHooks.groupMembers(group, members, kMaxSelection);
    // Covers a unit without a group, a missing hook and a group reported empty; in each case the
    // unit stands alone.
    if (n <= 0) {
        members[0] = unit;
        n = 1;
    }
    for (int32_t i = 0; i < n; ++i)
        if (isObjectIdInRange(members[i])) objectPool[members[i]].flags |= OBJF_REDRAW;
    n = pickSelectable(members, std::min(n, kMaxSelection));
    // The mode was already reset at the top, hence `false`.
    setSelection(members, n, false);
}

int selectByCategory(int32_t category, uint16_t unit) {
    if (!interf || category < 0 || category > 11) return 0;
    tFound found;
    collectCategory(category, unit, found);
    // Finding nothing leaves the selection and any waiting order as they were.
    if (found.n == 0) return 0;
    if (addsToSelection(category)) {
        toggleSelection(found.ids, found.n, true);
    } else {
        replaceSelection(found.ids, found.n);
    }
    afterChange();
    return 1;
}

int applySelectionClick(uint16_t* ids, int32_t n, bool box, tSelectModifiers mods, int32_t now) {
    if (!interf || n <= 0) return 0;
    // Kept before the filter rewrites the list, so double clicks are judged by the object under
    // the cursor and not by what the filter put first.
    const uint16_t clicked = ids[0];
    n = pickSelectable(ids, n);
    if (n == 0) return 0;
    // A double click acts as ctrl and selects units of the same type. The `!box` test comes first
    // so that a box never touches the click timer.
    if (!box && noteClick(clicked, now)) mods.ctrl = true;
    const bool ownMobile = isOwnMobile(objectPool[ids[0]]);
    // The order of the branches matters: shift with ctrl must be tested before shift alone, and
    // alt comes before ctrl so that an alt double click still selects the group. Ctrl on anything
    // but an own mobile unit falls through to a plain replacement.
    if (mods.shift && mods.ctrl && ownMobile) {
        selectByCategory(11, ids[0]);
    } else if (mods.shift) {
        shiftClick(ids, n);
    } else if (mods.alt && !box) {
        clearSelection();
        selectGroupOf(ids[0]);
    } else if (mods.ctrl && ownMobile) {
        selectByCategory(10, ids[0]);
    } else {
        replaceSelection(ids, n);
    }
    if (selectionHooks.redrawUnitPanel) selectionHooks.redrawUnitPanel();
    updatePowerDisplay();
    if (selectionHooks.chooseSidePanel) selectionHooks.chooseSidePanel();
    return 1;
}

void advanceClickTimer(int32_t now) {
    if (!interf || interf->clickTimer >= kDoubleClickTicks) return;
    // Adds the ticks since the previous call and moves `clickTime` forward, so no tick counts
    // twice: a click at 100 with frames at 110 and 125 gives 10, then 25. Once the limit is
    // reached the timer rests until the next click.
    interf->clickTimer += now - interf->clickTime;
    interf->clickTime = now;
}

void dropUnseenSingle(bool fogOff) {
    if (!interf || interf->selectionKind != SELKIND_SINGLE || !isObjectIdInRange(interf->selectionSingle)) return;
    tObject& o = objectPool[interf->selectionSingle];
    // Flags and boxes stay drawn where they were once seen, so hiding does
    // not catch them: a cell explored but out of sight does.
    const bool pickup = o.state == ST_FLAG || o.state == ST_BOX;
    // Only flags and boxes are subject to this, and only with fog on and sight data present; other
    // objects leave through `isHidden` alone.
    const bool fogged = pickup && !fogOff && lista && lista->sightAt(o.xCel, o.yCel) == kFoggedSight;
    if (isHidden(o) || fogged) clearSelection();
}

// --- the selection's voice ---------------------------------------------------------------

namespace {

// Ranks a type through one of three tables, each covering a run of type numbers: type 25 reads
// `kSide1[0]` and gets 5. Types outside the runs get 0, below every listed one.
int32_t panelPriority(int32_t type) {
    static constexpr uint8_t kSide0[12] = {4, 6, 8, 11, 16, 13, 20, 24, 14, 18, 22, 3};
    static constexpr uint8_t kSide1[11] = {5, 9, 12, 17, 21, 25, 7, 15, 19, 23, 26};
    static constexpr uint8_t kOthers[3] = {1, 2, 10};
    if (type >= 0 && type <= 11) return kSide0[type];
    if (type >= 25 && type <= 35) return kSide1[type - 25];
    if (type >= 49 && type <= 51) return kOthers[type - 49];
    return 0;
}

// Packs three criteria into one number, with the variant weighing most, then the count, then the
// type's priority. Variants of 15 and above add nothing, and lower ones rank higher. Three of type
// 0 without a variant bonus give 4 + 768 = 772 and beat two of type 7 with 24 + 512 = 536.
// Priorities stop at 26, so they cannot outweigh one step of count.
int64_t kindKey(int32_t count, uint16_t first) {
    const tObject& o = objectPool[first];
    const int32_t variant = o.variant < 15 ? o.variant : 15;
    return panelPriority(o.tipo) + int64_t(count) * 256 + int64_t(15 - variant) * 65536;
}

// Heroes never match, not even two of the same type, so each forms a kind of its own.
bool sameKind(const tObject& a, const tObject& b) {
    return a.variant == kNoHero && b.variant == kNoHero && a.tipo == b.tipo;
}

}  // namespace

void sortPanelKinds(int32_t* counts, uint16_t* firstIds, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        int32_t best = i;
        // Finds the largest remaining key and swaps it into place; both arrays are swapped
        // together so that a count stays with its object.
        for (int32_t j = i + 1; j < n; ++j)
            if (kindKey(counts[j], firstIds[j]) > kindKey(counts[best], firstIds[best])) best = j;
        std::swap(counts[i], counts[best]);
        std::swap(firstIds[i], firstIds[best]);
    }
}

uint16_t selectionSoundUnit() {
    if (!interf) return 0;
    if (interf->selectionKind == SELKIND_SINGLE) return interf->selectionSingle;
    if (interf->selectionKind == SELKIND_SAME_TYPE) return interf->selectionIds[0];
    if (interf->selectionKind != SELKIND_MIXED) return 0;
    // There can be no more kinds than selected objects, so arrays of kMaxSelection are enough.
    int32_t counts[kMaxSelection];
    uint16_t firsts[kMaxSelection];
    int32_t kinds = 0;
    const int32_t n = std::min(interf->selectionCount, kMaxSelection);
    // Each object is compared with the first one of every kind found so far. An unmatched object
    // opens a new kind with count 0, which the increment at the end raises to 1.
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t id = interf->selectionIds[i];
        int32_t k = 0;
        while (k < kinds && !sameKind(objectPool[firsts[k]], objectPool[id])) ++k;
        if (k == kinds) {
            firsts[kinds] = id;
            counts[kinds++] = 0;
        }
        ++counts[k];
    }
    sortPanelKinds(counts, firsts, kinds);
    return kinds > 0 ? firsts[0] : 0;
}

// --- centring ---------------------------------------------------------------------------

namespace {

// These two are indices handed to `constant32`, not numbers of rows.
constexpr int32_t kPanelRowsConstant = 6;
constexpr int32_t kPanelSlideConstant = 7;

bool panelShown() {
    const int32_t s = interf ? interf->panelSlideState : 0;
    // The panel counts as shown in states 0, 4 and 5, and also when there is no interface.
    return s == 0 || s == 4 || s == 5;
}

}  // namespace

void centreViewOn(int32_t x, int32_t y) {
    if (!videoControl) return;
    cVideoControl& v = *videoControl;
    // Rows and columns under the panel are left out, so the cell is centred in the part of the
    // view that stays uncovered.
    const int32_t visibleRows = panelShown() ? v.rows - constant32(kPanelRowsConstant, 0) : v.rows;
    const int32_t slide = constant32(kPanelSlideConstant, 0);
    const int32_t panelRows = v.panel.panelRows;
    // The panel's slide expressed in rows: an offset halfway to `slide` with 6 panel rows gives 3.
    // The test on `slide` also prevents a division by zero.
    const int32_t slideRows = slide > 0 && interf ? interf->panelOffset * panelRows / slide : 0;
    const int32_t visibleCols = panelShown() ? v.cols - v.panelColumns() : v.cols;
    int32_t x0 = std::max(x - visibleCols / 2, 1);
    x0 = std::min(x0, viewScroll().limitX());
    int32_t y0 = std::max(y - (visibleRows >> 1), 1);
    // The origin may go lower while the panel covers the bottom rows. With height 100, 30 rows and
    // 6 panel rows the limit is 75 at slide 0 and 69 when fully slid; row 98 is the last uncovered
    // one either way.
    y0 = std::min(y0, battleMapSize.height - slideRows - v.rows + panelRows - 1);
    // On a map smaller than the view the limits above go below the map's first
    // row; scrollTo keeps the origin on the map.
    v.scrollTo(x0, y0);
    // Reads the origin back from the view, since `scrollTo` may have adjusted the requested one.
    if (cMinimap* minimap = battleMinimap()) minimap->setView(v.scrollCellX, v.scrollCellY, v.cols, v.rows);
    v.markWholeView();
    viewScroll().refreshScrollHotspots();
}

uint16_t centreOnNextSelected(uint16_t lastCentred) {
    if (!interf || interf->selectionKind == SELKIND_NONE) return lastCentred;
    uint16_t pick = interf->selectionSingle;
    if (interf->selectionKind != SELKIND_SINGLE) {
        // 0xFFFF means none found. One pass finds both the smallest id overall and the smallest
        // above `lastCentred`.
        uint16_t smallest = 0xFFFF, above = 0xFFFF;
        for (int32_t i = 0; i < std::min(interf->selectionCount, kMaxSelection); ++i) {
            const uint16_t id = interf->selectionIds[i];
            smallest = std::min(smallest, id);
            if (id > lastCentred) above = std::min(above, id);
        }
        // With ids 4, 9 and 12 selected, 9 leads to 12, and 12 wraps round to 4. The selection
        // need not be sorted.
        pick = above != 0xFFFF ? above : smallest;
    }
    if (!isObjectIdInRange(pick)) return lastCentred;
    centreViewOn(objectPool[pick].xNext, objectPool[pick].yNext);
    return pick;
}
