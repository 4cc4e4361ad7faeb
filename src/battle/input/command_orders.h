// What the command buttons, the map targeting and the minimap's commands
// share: the selection as a list, the pending order, entering and ending an
// order mode, refusals and the cursor cell. Local to one machine.
#pragma once
#include <cstdint>

#include "battle/commands/command_messages.h"  // kMaxSelection
#include "objects/object.h"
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
bool isGroundUnit(const tObject& o);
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
