// The battle map: reading a map file's body into the cell grid, the hero
// records, the objects, markers, locations and triggers, and the critter
// settings the battle keeps with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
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

// Where the set-up's map is looked for: a file map in the maps folder, a
// packed campaign map in the data file (whose path its voice clips need).
struct tMapPlace {
    std::string mapsFolder;
    std::string dataFile;
};

// A reveal marker the local player saw when the map was read: the area was in
// sight once and fell back to fog. Kept for the local view only (the screen,
// opened after the map, remembers the buildings the area showed).
struct tLoadReveal {
    int x = 0, y = 0, radius = 0;
};

class cBattleMap {
public:
    // Reads the body of a map file held in memory (header, skipped player
    // records, terrain, heroes, objects and markers, then locations and
    // triggers for game type 0). Every field is checked before anything is
    // changed: a refused map returns false with `error` naming what failed and
    // leaves the grid, players and objects as they were.
    bool readBody(const uint8_t* bytes, size_t size, std::string& error);
    // Opens the map file and reads its body as readBody does; a file that
    // cannot be opened or read to its end is refused (false) like a bad one.
    bool load(const std::string& path, std::string& error);
    // Battle set-up's first read of the map the game set-up names (a plain
    // file name of the maps folder, or a campaign map packed in the data
    // file): the header's magic, size and terrain set, then the player records
    // into the player table with the set-up's slots applied (a set-up without
    // slots keeps the map's records as they are); also takes the set-up's
    // game type and save flag. 1, or 0 with `error` naming what failed.
    int readPlayerInformation(const tMapPlace& place, std::string& error);
    // Battle set-up's second read: the same map's body (readBody), then its
    // voice clips. 1, or 0 with `error` naming what failed.
    int loadFromSetup(const tMapPlace& place, std::string& error);
    // The checks alone (the battle's second read is checked the same way).
    bool checkBody(const uint8_t* bytes, size_t size, std::string& error) const;
    void placeScenery();
    // The standard start of game types 1..4 (after the map's sites and
    // starts are read and the starts shuffled).
    void setupStandardStart();
    bool isStartAreaClear(int x, int y) const;
    int placeDepot(int& x, int& y) const;
    int placeMainBuilding(int& x, int& y) const;
    int placeAnnex(int& x, int& y) const;

    int32_t gameType = 0;
    bool fromSave = false;
    int32_t terrainSet = 1;
    int32_t width = 0, height = 0;
    int32_t voiceTableOffset = 0;
    int32_t maxAbo = 0, numAbo = 0, perAbo = 0, revoltAbo = 0;
    int32_t xAbo = 0, yAbo = 0, wAbo = 0, hAbo = 0;
    char introVideo[64] = {}, outroVideo[64] = {};
    // Not synchronised: what the local player saw of this map's reveal markers.
    std::vector<tLoadReveal> loadReveals;

private:
    void createMapObject(const tMapObject& rec);
    void placeMarker(const tMapObject& rec, int pass);
    void createStandardObject(const tMapObject& rec);
};

extern cBattleMap* battleMap;

// Statistics of an object the map made: made, and its price booked as a
// building or a unit and in the total.
void bookCreatedObject(uint16_t id, int32_t player, bool building);

// Decodes one 18-byte record.
tMapObject decodeMapObject(const uint8_t* at);
