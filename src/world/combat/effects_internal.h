// Helpers the effect files share; not for use outside the effects.
#pragma once
#include <cstdint>

#include "objects/object.h"
#include "objects/type_info.h"
#include "world/life/object_creation.h"

// Type values of effects, by our placement inside the effect bytes 360..372
// and the free bytes after them.
inline int fxPeriod(const tTypeInfo& t) { return t.fxDuration; }
inline int fxTrailDistance(const tTypeInfo& t) { return t.fxValue365; }
inline uint16_t fxFollowUpType(const tTypeInfo& t) { return t.fxFollowUp[0]; }
inline uint16_t fxTrailType(const tTypeInfo& t) { return t.fxFollowUp[1]; }
// The domination marker's active value (a marker has no follow-up impact).
inline uint16_t fxActiveValue(const tTypeInfo& t) { return t.fxFollowUp[0]; }
// A building type's four "always shown" bytes, one per attached-effect slot.
constexpr size_t kAlwaysShownOffset = 375;
inline bool slotAlwaysShown(const tTypeInfo& t, int slot) { return t.u8At(kAlwaysShownOffset + size_t(slot)) != 0; }

// The effect's target fails the common test (gone, dying, off the map).
bool effectTargetFails(uint16_t fx);
// Gives the target's reference back and forgets it.
void releaseFxTarget(uint16_t fx);
int headingOf16(int32_t dx, int32_t dy);
int headingOf32(int32_t dx, int32_t dy);
// Plays a sound at a cell through the creation hooks (the draw, when there is
// one, is made by the caller).
void effectSound(int32_t sound, int x, int y, uint16_t id);
