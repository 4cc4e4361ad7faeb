// The four modes of the side panel's lower part (unit panel, route editor,
// messages, diplomacy), their tabs and the message toggle, and small order
// helpers the interface's order code shares: the attack voice of a unit, its
// maximum hit points and the route reference of a clicked waypoint.
// Everything here is the local player's view.
#pragma once
#include <cstdint>

struct tObject;

constexpr int32_t IMODE_UNIT_PANEL = 13;
constexpr int32_t IMODE_ROUTES = 14;
constexpr int32_t IMODE_MESSAGES = 15;
constexpr int32_t IMODE_DIPLOMACY = 16;
// The toggle that opens the messages from anywhere (and closes them again
// when the player had the panel hidden).
constexpr int32_t kMessageToggle = 277;

// The mode panels live in modules of their own; an empty
// hook leaves that panel alone (nothing of the battle depends on it).
struct tInterfaceModeHooks {
    void (*enterMode)(int32_t mode) = nullptr;  // 13..16
    void (*leaveMode)(int32_t mode) = nullptr;
};
extern tInterfaceModeHooks interfaceModeHooks;

// The frame's tab check: 1 when the mode switched this frame (the frame then
// takes no other panel input).
int checkModeTabClick();
// A tab 13..16 or the toggle 277. The toggle pressed while the messages show
// and the panel cannot slide out returns to the previous mode without a
// slide, so no frame is left without a mode.
void enterInterfaceMode(int32_t mode);
// Back to the unit panel from any other mode; nothing in mode 13.
void returnToNormalMode();
// From the messages back to the previous mode: 1, or 0 when that is the
// messages themselves.
int leaveMessageMode();

// The unit's next attack voice is `nextAttackAckSound` (battle/input/unit_voices.h).
// The hero record's maximum when the unit is a hero with one, else the type's.
uint16_t unitMaxHp(const tObject& unit);
// The route reference byte of a waypoint: route 0..11 in bits 0..3, the
// route's change counter in bits 4..6, bit 7 for the route's last point.
uint8_t routeRefByte(int32_t route, int32_t version, bool lastPoint);
// The byte for the waypoint under the cursor (the mouse state's), of the
// local player's route.
uint8_t waypointRouteRef();
