// The named rectangles of a scenario map that triggers refer to by id; id 0
// is the whole map.
#pragma once
#include <cstdint>
#include <string>

#include "world/trigger_data.h"

constexpr int kLocationIds = 128;
constexpr size_t kLocationHeadBytes = 528;
constexpr size_t kLocationEntryBytes = 20;

struct tLocationRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class cLocations {
public:
    cLocations() { reset(); }
    void reset();
    // The locations block at the cursor. Refused (false, nothing changed) when
    // the count, an id, a link or a rectangle leaves the pool or the map.
    bool load(tMapCursor& in, int32_t mapWidth, int32_t mapHeight, std::string& error);
    bool exists(int32_t id) const;
    tLocationRect rect(int32_t id, int32_t mapWidth, int32_t mapHeight) const;
    // Geometry on the battle's map (battleMapSize): the centre cell, a random
    // cell (two rnd draws, x first) and the rectangle moved to a new centre,
    // keeping its size inside the map. Id 0 or one not in use: the whole map.
    void centre(int32_t id, int& x, int& y) const;
    void randomCell(int32_t id, int& x, int& y) const;
    void moveTo(int32_t id, int x, int y);
    // The objects of a location, each once at its own cell (air object first);
    // id 0 walks the unit list, skipping dying objects. One walk at a time.
    void beginObjects(int32_t id);
    uint16_t nextObject(int32_t id);

    tLocationRect loc[kLocationIds];
    int32_t locNext[kLocationIds] = {};
    int32_t firstLocation = 0, freeLocation = 1, locationCount = 0;
    int32_t scanX = 0, scanY = 0, scanPhase = 0;
};

extern cLocations* locations;
