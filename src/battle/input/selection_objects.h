// How the selection sees an object: whose it is and whether it moves. Shared
// by the selection's set operations and its input handling.
#pragma once
#include <cstdint>

#include "objects/object.h"
#include "objects/type_info.h"
#include "world/player_table.h"

namespace selection_objects {

constexpr uint16_t kNoOrderMode = 0xFFFF;
constexpr int32_t kFlagType = 62;

// Buildings and the flag: one of them at most is picked from a list.
inline bool isBuildingLike(const tObject& o) {
    return typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING || o.tipo == kFlagType;
}
inline bool isOwn(const tObject& o) { return isLocalPlayer(o.player); }
inline bool isOwnMobile(const tObject& o) { return isOwn(o) && !isBuildingLike(o); }

}  // namespace selection_objects
