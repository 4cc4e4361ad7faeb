// The battle map: its size, terrain set and game type, the critter settings
// the battle keeps with it, and the object and marker records of its file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kMapObjectBytes = 18;
// The critter chances per million that a map header and scenario actions
// choose by index: spawning, and a critter turning hostile.
constexpr int kCritterRateCount = 7;
constexpr int32_t kSpawnRates[kCritterRateCount] = {0, 667, 1667, 3333, 10000, 20000, 1000000};
constexpr int32_t kRevoltRates[kCritterRateCount] = {0, 37, 56, 111, 556, 1667, 1000000};

// One object or marker record of the map file.
struct tMapObject {
    uint8_t player = 0;
    uint16_t type = 0;
    uint8_t x = 0, y = 0;
    uint16_t hp = 0, energy = 0;
    int32_t value = 0, index = 0;
    uint8_t groups = 0xFF;  // low nibble trigger group, high nibble hero record; 15 none
};

// A reveal marker the local player saw when the map was read: the area was in
// sight once and fell back to fog. Kept for the local view only (the screen,
// opened after the map, remembers the buildings the area showed).
struct tLoadReveal {
    int x = 0, y = 0, radius = 0;
};

// What the battle keeps of the map it plays; the battle set-up's reader fills
// it from the map file.
class cBattleMap {
public:
    int32_t gameType = 0;
    bool fromSave = false;
    int32_t terrainSet = 1;
    int32_t width = 0, height = 0;
    int32_t voiceTableOffset = 0;
    int32_t maxAbo = 0, numAbo = 0, perAbo = 0, revoltAbo = 0;
    int32_t xAbo = 0, yAbo = 0, wAbo = 0, hAbo = 0;
    char introVideo[64] = {}, outroVideo[64] = {};
    // The id of the map file read: a save is loaded only into its own map.
    uint8_t mapId[16] = {};
    // Not synchronised: what the local player saw of this map's reveal markers.
    std::vector<tLoadReveal> loadReveals;
};

extern cBattleMap* battleMap;

// Decodes one 18-byte record.
tMapObject decodeMapObject(const uint8_t* at);
