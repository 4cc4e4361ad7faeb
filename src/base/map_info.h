// The summary of a map built from its header and player records. It is kept
// unchanged in the saved-game header, so its size is fixed; the map work
// gives it its fields.
#pragma once
#include <cstdint>

constexpr int kMapInfoSize = 5515;

struct tMapInfo {
    uint8_t raw[kMapInfoSize];
};
static_assert(sizeof(tMapInfo) == kMapInfoSize, "tMapInfo is stored byte for byte in saved games");
