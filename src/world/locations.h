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

    tLocationRect loc[kLocationIds];
    int32_t locNext[kLocationIds] = {};
    int32_t firstLocation = 0, freeLocation = 1, locationCount = 0;
};

extern cLocations* locations;
