// The per-type part of effect creation, shared by createFx only.
#pragma once
#include <cstdint>

#include "objects/object.h"
#include "objects/type_info.h"
#include "world/life/object_creation.h"

// Fills the effect's fields and state from the spawn by effect type; true
// when the effect got a cell for its creation sound. A bound marker that its
// object refuses is freed here (the caller checks the id is still live).
bool setUpEffect(uint16_t id, tObject& o, const tTypeInfo& t, const tFxSpawn& s);
