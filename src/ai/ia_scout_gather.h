// Shared pieces of the computer player's reconnaissance and resource
// gathering modules: the unit types they name by side and the one helper
// that keeps 16-bit rates and priorities in their field width.
#pragma once
#include <cstdint>

#include "world/player_table.h"

namespace iascout {

// A value stored in a 16-bit field wraps as the field does; every such
// rate and priority of both modules goes through here.
inline int32_t wrap16(int32_t v) { return int32_t(uint16_t(uint32_t(v))); }

inline int32_t sideOf(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return info ? info->side : 0;
}

// Unit types of the gathering module by side (0 human, 1 robot).
struct tGatherTypes {
    uint16_t siteProcessing;   // M: site building with its own processing
    uint16_t siteStandalone;   // S: needs the site research
    uint16_t processing;       // P: processing building, a drop-off
    uint16_t gatherer;
    uint16_t mainBuilding;     // also a drop-off
    int32_t siteResearch;      // what S needs
};
constexpr tGatherTypes kGatherTypes[2] = {{16, 17, 15, 1, 12, 10}, {40, 41, 39, 31, 36, 91}};
inline const tGatherTypes& gatherTypesOf(int32_t player) { return kGatherTypes[sideOf(player) == 1 ? 1 : 0]; }

constexpr uint16_t kFreeSiteType = 255;
constexpr uint16_t kWreckType = 256;
constexpr int32_t kGatherWorks = 48;

}  // namespace iascout
