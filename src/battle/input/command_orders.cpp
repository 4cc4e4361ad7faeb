// The pieces every order road of the interface shares, and the small
// questions the command panel and the targeting ask of objects and cells.
#include "battle/input/command_orders.h"

#include <algorithm>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/message_lines.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/order_effects.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "engine/graphics_lib.h"
#include "engine/sound_manager.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/map/hero_records.h"

// Gives the command buttons, map targeting and minimap commands one way to read the selection,
// fill interf's pending order, and start or end an order mode. An order with a target begins with
// enterOrderMode, which turns box selection off; setOrder stores the target found, and
// finishTargeting restores the map and lets the side panel follow the selection. The helpers that
// write to interf don't check it, so it must exist before they are called. The rest answers
// questions about objects, weapons and sight, and reports refusals by text and sound.
tCommandLinks commandLinks;

namespace {

// An index into the constant table, not a sound number; the sound is looked up at each use.
constexpr int32_t kRefusalSound = 232;
constexpr int32_t kCellWidth = 48, kCellHeight = 24;
constexpr int32_t kRouteEditorMode = 14;
constexpr uint8_t kUnexplored = 255, kFogged = 0;
// These are bits, tested against a type's weaponMask, so one weapon can reach several layers.
constexpr uint8_t LAYER_BUILDING = 4, LAYER_GROUND = 1, LAYER_AIR = 2;

// Asks for the research of the technology's owner, not of the player who holds the unit, which
// differ for a unit taken over.
bool researched(const tObject& o, int32_t research) {
    return researchTree && researchTree->isCompleted(research, o.techOwner);
}

uint8_t layerOfType(int32_t type) {
    const tTypeInfo& t = typeInfoOrEmpty(type);
    // The kind is tested first, so a building is on its own layer whatever its ground value.
    if (t.kind == TYPEKIND_BUILDING) return LAYER_BUILDING;
    return t.ground ? LAYER_GROUND : LAYER_AIR;
}

// Units, and the towers while they stand complete, fire with their first weapon.
bool firesFirstWeapon(const tObject& a) {
    const int32_t t = a.tipo;
    if (t <= 11 || (t >= 25 && t <= 35) || (t >= 49 && t <= 51)) return true;
    return (t == 18 || t == 42 || t == 43) && a.state != ST_INCOMPLETE && a.state != ST_DEMOLISHED;
}

// The second weapon of four types needs its research (type 10's none).
bool firesSecondWeapon(const tObject& a) {
    switch (a.tipo) {
        case 9: return researched(a, 41);
        case 28: return researched(a, 114);
        case 33: return researched(a, 116);
        case 10: return true;
        default: return false;
    }
}

// One weapon that both fires and reaches the layer is enough. A first weapon with mask 3 reaches
// ground (1) and air (2) but not buildings (4). Objects of a player who has lost attack nothing.
bool attacksLayer(const tObject& a, uint8_t layer) {
    if (players && players->battleStatus(a.player) == PLSTATUS_LOST) return false;
    const tTypeInfo& t = command_orders::typeOf(a);
    if (firesFirstWeapon(a) && (t.weaponMask[0] & layer)) return true;
    return firesSecondWeapon(a) && (t.weaponMask[1] & layer);
}

}  // namespace

namespace command_orders {


// `out` needs room for kMaxSelection ids. Ids out of range are dropped and the others move up in
// order, so the result can be shorter than selectionCount and its positions need not match
// selectionIds.
int32_t selected(uint16_t* out) {
    if (!interf) return 0;
    if (interf->selectionKind == SELKIND_SINGLE) {
        if (!isObjectIdInRange(interf->selectionSingle)) return 0;
        out[0] = interf->selectionSingle;
        return 1;
    }
    if (interf->selectionKind == SELKIND_NONE) return 0;
    int32_t n = 0;
    // The stored count is held to the array's size before it serves as a loop limit.
    const int32_t count = std::clamp(interf->selectionCount, 0, kMaxSelection);
    for (int32_t i = 0; i < count; ++i)
        if (isObjectIdInRange(interf->selectionIds[i])) out[n++] = interf->selectionIds[i];
    return n;
}

// Returns 0 for no selection, so callers must treat 0 as no object.
uint16_t firstSelected() {
    uint16_t ids[kMaxSelection];
    return selected(ids) > 0 ? ids[0] : 0;
}

bool anySelected(bool (*test)(const tObject&)) {
    uint16_t ids[kMaxSelection];
    const int32_t n = selected(ids);
    for (int32_t i = 0; i < n; ++i)
        if (test(objectPool[ids[i]])) return true;
    return false;
}

const tTypeInfo& typeOf(const tObject& o) { return typeInfoOrEmpty(o.tipo); }
bool isBuilding(const tObject& o) { return typeOf(o).kind == TYPEKIND_BUILDING; }
bool standsOnGround(const tObject& o) { return !isBuilding(o) && typeOf(o).ground != 0; }
bool isHero(const tObject& o) { return o.variant != kNoHero; }
bool isOwn(const tObject& o) { return isLocalPlayer(o.player); }
bool isOwnWithOwnTechnology(const tObject& o) { return isOwn(o) && isLocalPlayer(o.techOwner); }
bool isInvalidTargetType(int32_t type) { return type == 62 || (type >= 54 && type <= 61); }
bool isRangeType(int32_t type) { return type == 18 || type == 42 || type == 43; }
bool isSpecialHostileType(int32_t type) { return (type >= 224 && type <= 254) || (type >= 299 && type <= 304); }

// Asks for the single kind of selection: a list that holds just one such unit does not count.
bool singleRangeUnit() {
    return interf && interf->selectionKind == SELKIND_SINGLE && isObjectIdInRange(interf->selectionSingle) &&
           isRangeType(objectPool[interf->selectionSingle].tipo);
}

uint16_t maxHpOf(const tObject& o) {
    if (isHero(o)) {
        // A hero record without hit points (0) falls back to the value of the type.
        const uint16_t hp = heroMaxHp(o.variant);
        if (hp) return hp;
    }
    return typeOf(o).maxHp;
}

int32_t credits(int32_t player) { return economy ? economy->available(player) : 0; }

// Cells are stored in one byte each, so x and y must lie in 0..255. The marker kind is kept beside
// the order, not in it.
void setOrder(uint8_t code, int32_t x, int32_t y, uint16_t obj, uint8_t path, int32_t marker) {
    interf->pendingOrder.order = code;
    interf->pendingOrder.x = uint8_t(x);
    interf->pendingOrder.y = uint8_t(y);
    interf->pendingOrder.obj = obj;
    interf->pendingOrder.path = path;
    interf->pendingMarkerKind = marker;
}

void giveImmediate(uint8_t code) {
    interf->pendingOrder.order = code;
    // Clears the target object and path a former order may have left; the marker kind stays as it
    // was.
    interf->pendingOrder.obj = 0;
    interf->pendingOrder.path = kNoPath;
}

void giveSwitch(uint8_t code, bool on) {
    // Replaces the whole order, so nothing of an earlier target remains in it.
    interf->pendingOrder = tOrder{code, uint8_t(on ? 1 : 0), 0, 0, kNoPath};
}

void requestPanel(int32_t page) {
    if (sidePanel) sidePanel->request(page);
}

int32_t panelPage() { return sidePanel ? sidePanel->page() : 0; }

void markOrder(const tOrder& order, int32_t kind) {
    if (orderEffects) orderEffects->add(order.order, kind, order.x, order.y, order.obj, nullptr);
}

void markObject(uint16_t id) {
    if (orderEffects) orderEffects->addObject(id);
}

void chooseForSelection() {
    if (selectionHooks.chooseSidePanel) selectionHooks.chooseSidePanel();
}

void enterOrderMode(int32_t mode, int32_t page) {
    interf->orderMode = mode;
    // While a target is awaited, the mouse must not draw a selection box.
    interf->boxSelectEnabled = 0;
    interf->placementActive = isPlacementMode(mode) ? 1 : 0;
    requestPanel(page);
}

void leaveOrderMode() {
    interf->orderMode = kNoMode;
    interf->boxSelectEnabled = 1;
    interf->placementActive = 0;
}

void finishTargeting() {
    leaveOrderMode();
    // The route editor keeps the map for its waypoints.
    if (interf->interfaceMode == kRouteEditorMode) interf->boxSelectEnabled = 0;
    chooseForSelection();
}

// Object 0 skips the owner test in showCommandRefusal, so the text is shown whatever is selected.
void refuse(int32_t text) { showCommandRefusal(text, 0); }

// Adds the cursor's cell within the view to the scroll position: scroll 10 and cursor x 100 give
// 10 + 100 / 48 = 12. Negative positions count as 0, but there is no upper limit, so the cell can
// lie beyond the map.
void cursorCell(int32_t& x, int32_t& y) {
    const int32_t sx = videoControl ? videoControl->scrollCellX : 0, sy = videoControl ? videoControl->scrollCellY : 0;
    x = sx + std::max(mouseState.input.x, 0) / kCellWidth;
    y = sy + std::max(mouseState.input.y, 0) / kCellHeight;
}

}  // namespace command_orders

// Buttons 67..76 make types 1..10 and 114..124 make types 25..35; 157 makes type 8, as 74 does.
// Button 66 makes type 0, the same answer as for an unknown id, so the caller must know that the
// button is a factory's.
int32_t productionTypeForButton(int32_t hotspot) {
    if (hotspot == 65) return 50;
    if (hotspot == 66) return 0;
    if (hotspot >= 67 && hotspot <= 76) return hotspot - 66;
    if (hotspot == 157) return 8;
    if (hotspot >= 114 && hotspot <= 124) return hotspot - 89;
    return 0;
}

void showCommandRefusal(int32_t text, uint16_t object) {
    if (object != 0 && (!isObjectIdInRange(object) || !command_orders::isOwn(objectPool[object]))) return;
    if (!messageLines || !strings) return;
    const int32_t sound = constant32(kRefusalSound, -1);
    // A sound constant outside the usable range still shows the text, without a sound.
    messageLines->show((*strings)[text], sound >= 0 && sound < kNoMessageSound ? uint16_t(sound) : kNoMessageSound, true);
}

// Adds the statistic's rows 49, 50 and 0..11; a type outside these rows does not weigh on the
// limit.
int32_t unitCountForLimit(int32_t player) {
    if (!players) return 0;
    int32_t n = players->statistic(STAT_TOTAL, 50, player) + players->statistic(STAT_TOTAL, 49, player);
    for (int32_t row = 0; row <= 11; ++row) n += players->statistic(STAT_TOTAL, row, player);
    return n;
}

void playConstSound(int32_t constant) {
    const int32_t sound = constant32(constant, -1);
    if (soundManager && sound >= 0) soundManager->playSound(sound, -1);
}

void playRefusalClick() { playConstSound(kRefusalSound); }

void markConstRect(int32_t position, int32_t size) {
    if (!graphicsLib || !constants) return;
    // x and width are in the low 16 bits, y and height in the high ones: 0x00200010 is (16, 32).
    // The unsigned type keeps the shift from pulling in sign bits.
    const uint32_t at = uint32_t(constant32(position, 0)), wh = uint32_t(constant32(size, 0));
    graphicsLib->addDirtyRect(int32_t(at & 0xFFFF), int32_t(at >> 16), int32_t(wh & 0xFFFF), int32_t(wh >> 16));
}

// Looks only at weapons and layers; distance, sight and alliance are left to the caller.
bool canObjectAttack(uint16_t attacker, uint16_t target) {
    if (!isObjectIdInRange(attacker) || !isObjectIdInRange(target)) return false;
    return attacksLayer(objectPool[attacker], layerOfType(objectPool[target].tipo));
}

bool canObjectAttackType(uint16_t attacker, int32_t targetType) {
    if (!isObjectIdInRange(attacker) || !isTypeId(targetType)) return false;
    return attacksLayer(objectPool[attacker], layerOfType(targetType));
}

int32_t cellSightState(int32_t x, int32_t y) {
    // Comes before the map limits, so with the map revealed even a cell outside it answers 0.
    if (interf && interf->revealMap) return 0;
    if (x < 0 || y < 0 || x >= battleMapSize.width || y >= battleMapSize.height) return 2;
    if (!lista) return 0;
    const uint8_t s = lista->sightAt(x, y);
    return s == kUnexplored ? 2 : s == kFogged ? 1 : 0;
}

bool isPlacementMode(int32_t mode) {
    return (mode >= 33 && mode <= 46) || (mode >= 79 && mode <= 90) || mode == 96 || mode == 156;
}
