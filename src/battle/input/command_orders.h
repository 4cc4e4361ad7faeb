// What the command buttons, the map targeting and the minimap's commands
// share: the selection as a list, the pending order, entering and ending an
// order mode, refusals and the cursor cell, the links to the panels above,
// and the small questions they ask of objects and cells. Local to one machine.
#pragma once
#include <cstdint>

#include "battle/commands/command_messages.h"  // kMaxSelection
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"

namespace command_orders {

constexpr int32_t kNoMode = 0xFFFF;
constexpr uint8_t kNoPath = 0xFF;
// Feedback marker kinds of the pending order.
constexpr int32_t MARK_OBJECT = 1, MARK_GHOST = 2, MARK_GROUND = 3, MARK_WAYPOINT = 4;
constexpr int32_t kFull = 100 << 16;  // a one-shot charge is ready at 100.0

// The selected objects that are still in the pool; their count.
int32_t selected(uint16_t* out);
uint16_t firstSelected();
bool anySelected(bool (*test)(const tObject&));
const tTypeInfo& typeOf(const tObject& o);
bool isBuilding(const tObject& o);
// Not a building, and of a type that is not in the air (ground not 0),
// whatever its kind: how the pointer's orders tell ground from air. Not the
// world's isGroundUnit, which asks for the unit kind and ground 1 only.
bool standsOnGround(const tObject& o);
bool isHero(const tObject& o);
bool isOwn(const tObject& o);
// A unit the local player may recycle: his own, built with his technology (a
// unit of his taken over by another player is not, nor one he took over).
bool isOwnWithOwnTechnology(const tObject& o);
// Types no order may take as a target: the flag and types 54..61.
bool isInvalidTargetType(int32_t type);
bool isRangeType(int32_t type);
bool isSpecialHostileType(int32_t type);
// The selection is one range unit.
bool singleRangeUnit();
uint16_t maxHpOf(const tObject& o);
int32_t credits(int32_t player);

void setOrder(uint8_t code, int32_t x, int32_t y, uint16_t obj, uint8_t path, int32_t marker);
// An order of the selection itself: x and y stay as they were.
void giveImmediate(uint8_t code);
// An on/off switch: x 1 on, 0 off.
void giveSwitch(uint8_t code, bool on);
// The button's target is awaited on the map; `page` is the side panel shown meanwhile.
void enterOrderMode(int32_t mode, int32_t page = 1);
// The waiting order got its target or was cancelled.
void finishTargeting();
// A right click or a leave button: no order waits, the map selects again.
void leaveOrderMode();
void requestPanel(int32_t page);
// The page the side panel shows, 0 without a battle's panel.
int32_t panelPage();
// The feedback marker of an order given outside the pending order (an exit
// point), and a blinking marker on an object.
void markOrder(const tOrder& order, int32_t kind);
void markObject(uint16_t id);
void chooseForSelection();
void refuse(int32_t text);
// The map cell under the cursor.
void cursorCell(int32_t& x, int32_t& y);

}  // namespace command_orders

// What the command input reaches in the panels of the unit panel, the route
// editor, the messages and diplomacy, which live in rooms above this one.
// An empty link is a panel that is not there: nothing happens, and no order
// changes because of it.
struct tCommandLinks {
    // Per-frame work of every mode: route lines, message recipients, diplomacy list.
    void (*everyFrame)() = nullptr;
    // The panel input of mode 14, 15 or 16; for 13 the unit information refresh.
    void (*modeInput)(int32_t mode) = nullptr;
    // Unit panel and advanced settings controls (28, 312..317, 342..348, 350, 407..410).
    void (*unitPanelControl)(int32_t button) = nullptr;
    void (*setExit)(int32_t x, int32_t y, uint8_t route) = nullptr;
};
extern tCommandLinks commandLinks;

// The unit type a factory button makes; 0 for any other id.
int32_t productionTypeForButton(int32_t hotspot);
// A refusal on the message line with the refusal sound, for the local
// player's object or for none (0); another player's object shows nothing.
void showCommandRefusal(int32_t text, uint16_t object);
// Living units of the player that count against the unit limit.
int32_t unitCountForLimit(int32_t player);
void playRefusalClick();
// The sound that a constant names, at the interface volume.
void playConstSound(int32_t constant);
// Marks dirty the rectangle of two packed constants (x, y) and (w, h).
void markConstRect(int32_t position, int32_t size);
// Whether the attacker's weapons reach the target's layer (4 building,
// 1 ground unit, 2 air unit), or a type's.
bool canObjectAttack(uint16_t attacker, uint16_t target);
bool canObjectAttackType(uint16_t attacker, int32_t targetType);
// 2 not explored by the local player, 1 explored but out of sight, 0 in sight.
int32_t cellSightState(int32_t x, int32_t y);

// Order modes that place a building or a mine.
bool isPlacementMode(int32_t mode);
