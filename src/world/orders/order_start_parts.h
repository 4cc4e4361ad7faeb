// The common rules of the order start, shared by its per-code parts.
#pragma once
#include <cstdint>

#include "objects/object.h"

// Clears OBJF_GUARD, OBJF_ASSIST and OBJF_READY.
void pursuitOff(tObject& o);
// refCont + 1 of a live object; nothing for 0 or a free id.
void takeRef(tObject& holder, uint16_t id);
// The order becomes the object's current order (its code without bit 7).
void storeOrder(tObject& o, const tOrder& order);
void playAt(const tObject& o, int sound);
void lookChanged(tObject& o);
void setCell(tOrder& order, int x, int y);
// Keeps a row inside 1 .. map height - 2.
int clampRow(int y);
// Route start; false (the order then names the unit's next cell without a
// route) when the path byte names no current route.
bool routeOrStay(uint16_t id, tOrder& order);
void idleFrames(tObject& o);
void showProduction(tObject& o);
bool isCritter(const tObject& o);
void critterGuard(tObject& o, tOrder& order);
// The per-code starts: true when the common tail (movement stopped, blocked
// and stepping flags cleared) is to run.
bool startLowCode(uint16_t id, tOrder& order);   // codes 0..41
bool startHighCode(uint16_t id, tOrder& order);  // codes 42..92
