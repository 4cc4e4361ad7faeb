// The battle set-up's reader of the map it plays: a map file's body into the
// cell grid, the hero records, the objects, markers, locations and triggers,
// and the set-up's two reads of the map that the game set-up names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "world/map/battle_map.h"

class ByteReader;
struct tMapHeader;

// Where the set-up's map is looked for: a file map in the maps folder, a
// packed campaign map in the data file (whose path its voice clips need).
struct tMapPlace {
    std::string mapsFolder;
    std::string dataFile;
};

// Reads into `map` the map file's size, game type and critter settings, and
// into the other services of the battle world what the map places there.
class cBattleMapReader {
public:
    explicit cBattleMapReader(cBattleMap& map) : map_(map) {}

    // Reads the body of a map file held in memory (header, skipped player
    // records, terrain, heroes, objects and markers, then locations and
    // triggers for game type 0). Every field is checked before anything is
    // changed: a refused map returns false with `error` naming what failed and
    // leaves the grid, players and objects as they were. One refusal comes
    // after the objects are placed: a map whose records fit the object pool
    // but not with the standard start and the scenery added (the battle must
    // not start from such a world).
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

private:
    // readBody's parts: the terrain plane and the hero block (the offset
    // after them), the objects and markers of a new battle with the
    // standard start, the scenario's spawns, videos, locations and
    // triggers (game type 0) or the built-in games' spawns.
    size_t readTerrainAndHeroes(const uint8_t* bytes, const tMapHeader& header);
    void createOpeningObjects(const uint8_t* bytes, const tMapHeader& header, size_t objectStart, size_t markerStart);
    void readScenario(const ByteReader& in, size_t at, const tMapHeader& header, std::string& error);
    void useStandardSpawns();
    void createMapObject(const tMapObject& rec);
    void placeMarker(const tMapObject& rec, int pass);
    void createStandardObject(const tMapObject& rec);
    void placeScenery();

    cBattleMap& map_;
};
