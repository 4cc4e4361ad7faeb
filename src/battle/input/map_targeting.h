// Clicks on the battle map that become orders: the target click of a waiting
// order mode (on ground, an object, a remembered building or a route
// waypoint) and the right click's cancel or default order. They write only
// `interf`'s pending order and its marker kind.
#pragma once
#include <cstdint>

// The left click of this frame (a CLICK_* kind) while an order mode waits.
void handleTargetClick(int32_t clickKind);
// The right click of this frame, in every interface mode.
void handleMapTargeting();

// A waiting order mode pressed on the minimap at cell (x, y), over what the
// minimap's hit test found there (its class 0..4 and the object). False for
// the modes the minimap gives as plain ground orders (move, patrol, attack of
// all but the artillery, airstrike, and the like), which its own step gives.
bool applyMinimapTarget(int32_t mode, int32_t minimapClass, uint16_t object, int32_t x, int32_t y);
